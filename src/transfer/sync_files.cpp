/*
 * Reads the backup texts of other devices, merges those that open into the local database one
 * after another, and adds the outcomes up into one summary. All texts are read before the first
 * merge, so what cannot be opened is known before any row is touched. An automatic run also writes
 * a safety copy first and checks the clock of each document.
 */
#include "transfer/sync_files.h"

#include <cstdint>
#include <optional>

#include "clock_check.h"
#include "core/error_codes.h"
#include "core/sentences.h"
#include "envelope.h"
#include "merge_rows.h"
#include "transfer/local_backups.h"

namespace nuvel::transfer {
namespace {

// The caller counts ilegibles itself and sets modo once, so neither is taken from a part.
void add_counts(ResumenFusion& total, const ResumenFusion& part) {
  total.tareas = add_count(total.tareas, part.tareas);
  total.eventos = add_count(total.eventos, part.eventos);
  total.horarios = add_count(total.horarios, part.horarios);
  total.notas = add_count(total.notas, part.notas);
  total.ajustes = add_count(total.ajustes, part.ajustes);
  total.sesiones = add_count(total.sesiones, part.sesiones);
  total.borradas = add_count(total.borradas, part.borradas);
  total.total = add_count(total.total, part.total);
  total.omitidos_reloj = add_count(total.omitidos_reloj, part.omitidos_reloj);
  total.filas_invalidas = add_count(total.filas_invalidas, part.filas_invalidas);
  // A flag, not a count: one suspicious part marks the whole result.
  total.reloj_sospechoso = total.reloj_sospechoso || part.reloj_sospechoso;
}

}  // namespace

std::string own_sync_file_name(std::string_view device_id) {
  return std::string(kSyncFilePrefix) + std::string(device_id) + std::string(kSyncFileSuffix);
}

bool is_sealed_backup_text(std::string_view text) {
  const auto parsed = parse_backup_rows(text);
  return parsed && is_envelope(*parsed);
}

// Reads the whole text with no password given, so a text that cannot be read that way answers
// false.
bool is_plain_backup_text(const std::string& text) { return read_backup_rows(text, std::nullopt).ok(); }

Result<ResumenFusion> merge_sync_file(Database& db, const std::vector<std::string>& texts, const std::string& password,
                                      const std::filesystem::path& backups_folder, bool automatico) {
  // Even an empty password is passed on as a given one, unlike the nullopt used above.
  const std::optional<std::string> key = password;
  std::vector<BackupRows> documents;
  bool wrong_password = false;
  ResumenFusion total;
  total.modo = kModoFusionar;
  // Every text that does not open is another device's data left out: it is
  // counted, so the result does not pass for "nothing changed".
  for (const std::string& text : texts) {
    auto document = read_backup_rows(text, key);
    if (document) {
      documents.push_back(std::move(*document));
      continue;
    }
    total.ilegibles = add_count(total.ilegibles, 1);
    // The cause is recognised by its exact text, so the reader must keep reporting
    // kWrongPasswordText.
    if (document.error().text() == kWrongPasswordText) wrong_password = true;
  }

  // With three unreadable texts, one of them for a wrong password, the call fails; had one more
  // text opened, it would be merged and ilegibles would be 3.
  if (documents.empty()) {
    if (wrong_password) return Error(kWrongPasswordText);
    return total;
  }

  // A safety copy of what this device had, whatever happens next.
  if (automatico) (void)write_backup_file(db, backups_folder, kLabelPreFusion);

  for (const BackupRows& document : documents) {
    if (automatico) {
      // Checked just before each merge, so the database already holds the documents merged earlier
      // in this loop. One that is ahead is skipped and counted, and the rest go on.
      auto ahead = detect_suspicious_clock(db, document);
      if (!ahead) return Error::with_detail(kSyncMergeText, ahead.error().text());
      if (*ahead) {
        total.omitidos_reloj = add_count(total.omitidos_reloj, 1);
        continue;
      }
    }
    auto merged = merge_import_document(db, document, true);
    if (!merged) return Error::with_detail(kSyncMergeText, merged.error().text());
    add_counts(total, *merged);
  }
  return total;
}

}  // namespace nuvel::transfer
