#include "transfer/local_backups.h"

#include <algorithm>
#include <system_error>

#include "core/sentences.h"
#include "core/settings.h"
#include "credentials/store.h"
#include "envelope.h"
#include "files/files.h"
#include "merge_rows.h"
#include "transfer/commands.h"
#include "transfer/document.h"

namespace nuvel::transfer {
namespace {

// Offsets into a backup name: prefix, date, one separator, time, "-", label.
constexpr std::size_t kDateAt = 15;
constexpr std::size_t kSeparatorAt = 23;
constexpr std::size_t kTimeAt = 24;
constexpr std::size_t kLabelDashAt = 30;
constexpr std::size_t kLabelAt = 31;
constexpr std::size_t kShortestName = kLabelAt + 1 + kBackupSuffix.size();

// A store that cannot be read means a plain backup, never none.
std::optional<std::string> stored_password() {
  auto stored = credentials::read_credential(credentials::kBackupPasswordEntry);
  return stored ? *stored : std::nullopt;
}

bool ascii_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool has_affixes(std::string_view name) {
  return name.size() >= kBackupPrefix.size() + kBackupSuffix.size() &&
         name.substr(0, kBackupPrefix.size()) == kBackupPrefix &&
         name.substr(name.size() - kBackupSuffix.size()) == kBackupSuffix;
}

// Control characters (C0, DEL and, in UTF-8, C1) never belong in a name the
// page hands us, and a NUL would cut the path short below us.
bool has_control_character(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) return true;
    if (byte == 0xC2 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

// Only a plain name of a backup file: nothing that can leave the folder.
bool is_restorable_name(std::string_view name) {
  return has_affixes(name) && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos && !has_control_character(name);
}

// Another process on this data folder (the desktop and a dev host, or two
// imports) may be writing a backup at this moment: only what a write that
// was killed halfway left goes.
void remove_cut_backups(const std::filesystem::path& folder) {
  files::remove_stale_temporaries(
      folder, [](std::string_view final_name) { return final_name.substr(0, kBackupPrefix.size()) == kBackupPrefix; });
}

// Only regular files whose names parse, and only of the label just written:
// nothing the user put there by hand, nor another label's backups, is removed.
// The one just written always stays, among the newest of the others, even
// when names of a later date (a clock that once ran ahead) outrank it.
void keep_newest(const std::filesystem::path& folder, std::string_view label, std::string_view written) {
  auto entries = files::list_folder(folder);
  if (!entries) return;
  std::vector<RespaldoLocal> same_label;
  for (const files::FolderEntry& entry : *entries) {
    if (!entry.regular_file() || entry.name == written) continue;
    auto backup = parse_backup_file_name(entry.name);
    if (backup && backup->etiqueta == label) same_label.push_back(std::move(*backup));
  }
  const std::size_t others_kept = kBackupsKeptPerLabel - 1;
  if (same_label.size() <= others_kept) return;
  std::sort(same_label.begin(), same_label.end(), [](const RespaldoLocal& a, const RespaldoLocal& b) {
    return a.fecha_iso != b.fecha_iso ? a.fecha_iso > b.fecha_iso : a.archivo > b.archivo;
  });
  for (std::size_t i = others_kept; i < same_label.size(); ++i) {
    std::error_code ignored;
    std::filesystem::remove(folder / same_label[i].archivo, ignored);
  }
}

}  // namespace

void to_json(OrderedJson& j, const RespaldoLocal& r) {
  j = OrderedJson::object();
  j["archivo"] = r.archivo;
  j["fecha_iso"] = r.fecha_iso;
  j["etiqueta"] = r.etiqueta;
}

std::optional<RespaldoLocal> parse_backup_file_name(std::string_view name) {
  if (name.size() < kShortestName || !has_affixes(name)) return std::nullopt;
  const std::string_view date = name.substr(kDateAt, 8);
  const std::string_view time = name.substr(kTimeAt, 6);
  if (!ascii_digits(date) || !ascii_digits(time) || static_cast<unsigned char>(name[kSeparatorAt]) >= 0x80 ||
      name[kLabelDashAt] != '-')
    return std::nullopt;
  RespaldoLocal r;
  r.archivo = std::string(name);
  r.fecha_iso = std::string(date.substr(0, 4)) + "-" + std::string(date.substr(4, 2)) + "-" +
                std::string(date.substr(6, 2)) + "T" + std::string(time.substr(0, 2)) + ":" +
                std::string(time.substr(2, 2)) + ":" + std::string(time.substr(4, 2));
  r.etiqueta = std::string(name.substr(kLabelAt, name.size() - kLabelAt - kBackupSuffix.size()));
  return r;
}

Result<void> write_backup_file(Database& db, const std::filesystem::path& folder, std::string_view label) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Error(files::error_text(ec));
  remove_cut_backups(folder);
  auto time = query_text(db, "SELECT strftime('%Y%m%d-%H%M%S','now')");
  if (!time) return time.error();
  auto text = build_export_document(db, stored_password());
  if (!text) return text.error();
  const std::string name = std::string(kBackupPrefix) + *time + "-" + std::string(label) + std::string(kBackupSuffix);
  NUVEL_TRY(files::write_file_atomically(folder / name, *text));
  keep_newest(folder, label, name);
  return success();
}

void daily_local_backup(Database& db, const std::filesystem::path& folder) {
  // A backup cut short (a killed replacing import, a killed sync) left a
  // temporary of the whole database's size; on a day whose backup is made
  // nothing below writes one, and so nothing else would clear it.
  remove_cut_backups(folder);
  auto today = query_text(db, "SELECT date('now','localtime')");
  const std::string day = today ? *today : "";
  if (day == read_setting(db, kLastDailyBackupSetting).value_or("")) return;
  // Recorded only after a backup that worked, so a failed one is tried again.
  if (write_backup_file(db, folder, kLabelDiario)) write_setting(db, kLastDailyBackupSetting, day);
}

Result<std::vector<RespaldoLocal>> listar_respaldos_locales(EstadoApp& state) {
  std::vector<RespaldoLocal> backups;
  auto entries = files::list_folder(state.backups_dir);
  if (!entries) return backups;
  for (const files::FolderEntry& entry : *entries)
    if (auto backup = parse_backup_file_name(entry.name)) backups.push_back(std::move(*backup));
  std::sort(backups.begin(), backups.end(),
            [](const RespaldoLocal& a, const RespaldoLocal& b) { return a.archivo > b.archivo; });
  return backups;
}

Result<ResumenFusion> restaurar_respaldo_local(EstadoApp& state, std::string archivo,
                                               std::optional<std::string> password) {
  auto db = state.database.lock();
  if (!db) return db.error();
  if (!is_restorable_name(archivo)) return Error(kInvalidBackupNameText);
  auto text = files::read_text_file(state.backups_dir / archivo, kLargestDocumentFile);
  if (!text) return Error::with_detail(kLocalBackupNotReadText, text.error().text());
  auto document = read_backup_rows(*text, password);
  if (!document) return document.error();
  return apply_chosen_document(**db, *document, false);
}

}  // namespace nuvel::transfer
