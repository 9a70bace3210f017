#include "transfer/folder_sync.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/sentences.h"
#include "files/files.h"
#include "merge_rows.h"
#include "transfer/commands.h"
#include "transfer/document.h"
#include "transfer/sync_files.h"

namespace nuvel::transfer {

bool is_foreign_sync_file(std::string_view own_name, std::string_view entry) {
  return entry.size() >= kSyncFilePrefix.size() + kSyncFileSuffix.size() &&
         entry.substr(0, kSyncFilePrefix.size()) == kSyncFilePrefix &&
         entry.substr(entry.size() - kSyncFileSuffix.size()) == kSyncFileSuffix && entry != own_name;
}

Result<ResumenFusion> sincronizar_carpeta(EstadoApp& state, std::string carpeta, std::string password,
                                          bool automatico) {
  // A relative path would be taken from wherever the program was started.
  if (!std::filesystem::path(carpeta).is_absolute()) return Error(kRelativeFolderText);
  auto db = state.database.lock();
  if (!db) return db.error();

  // One level only: creating the parents too would turn an unplugged drive
  // into an empty local folder that silently takes this device's data.
  const std::filesystem::path folder(carpeta);
  std::error_code ec;
  std::filesystem::create_directory(folder, ec);
  if (ec) {
    std::error_code kind;
    if (std::filesystem::exists(std::filesystem::status(folder, kind))) return Error(kSyncPathNotFolderText);
    return Error::with_detail(kSyncFolderCreateText, files::error_text(ec));
  }

  const std::string own_name = own_sync_file_name(state.device_id);
  // A sync of this device that was killed halfway left its temporary file
  // here, where a cloud-synced folder carries it to every device. Only this
  // device's own name is looked at, and only a writer that has ended: a
  // second process of this device syncing at this moment keeps its file.
  files::remove_stale_temporaries(folder, [&own_name](std::string_view final_name) { return final_name == own_name; });
  // Written before anything is read, so it carries this device's state from
  // before the merge; the merged result travels with the next run.
  auto own_text = build_export_document(**db, password);
  if (!own_text) return own_text.error();
  if (auto written = files::write_file_atomically(folder / own_name, *own_text); !written)
    return Error::with_detail(kSyncFileWriteText, written.error().text());

  std::vector<std::string> not_utf8;
  auto entries = files::list_folder(folder, &not_utf8);
  if (!entries) return Error::with_detail(kSyncFolderListText, entries.error().text());
  // A name that is not UTF-8 is never opened, but one named like a sync file
  // is another device's data left out all the same.
  std::uint32_t unreadable = 0;
  for (const std::string& name : not_utf8)
    if (is_foreign_sync_file(own_name, name)) ++unreadable;
  std::vector<std::string> names;
  // Only regular files: a link is not followed, and a FIFO or a device of a
  // sync file's name is never opened (the read itself refuses one that takes
  // a file's place after this listing).
  for (const files::FolderEntry& entry : *entries) {
    if (!is_foreign_sync_file(own_name, entry.name)) continue;
    if (entry.regular_file())
      names.push_back(entry.name);
    else
      ++unreadable;
  }
  std::sort(names.begin(), names.end());

  // A file that is gone, locked, too large or not text is passed over, and
  // counted, so the result does not pass for "nothing changed".
  std::vector<std::string> texts;
  for (const std::string& name : names) {
    if (auto text = files::read_text_file(folder / name, kLargestDocumentFile))
      texts.push_back(std::move(*text));
    else
      ++unreadable;
  }

  auto merged = merge_sync_file(**db, texts, password, state.backups_dir, automatico);
  if (merged) merged->ilegibles = add_count(merged->ilegibles, unreadable);
  return merged;
}

}  // namespace nuvel::transfer
