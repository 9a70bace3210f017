#pragma once
// The files that transfer writes and reads: local backups in the data folder
// and sync files in a folder that other devices read at any moment.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace nuvel::transfer {

// The file system's own description of a failure.
std::string io_error_text(const std::error_code& ec);

// Writes the whole text to a temporary name beside `file`, flushes it to the
// disk and only then renames it over `file`, so a crash, a full disk or a
// peer reading mid-write never sees half a file: the old content stays until
// the new one is complete. The temporary name starts with a full stop, so it
// is neither a backup name nor a sync-file name.
Result<void> write_file_replacing(const std::filesystem::path& file, std::string_view text);

// The file's whole content, which must be UTF-8. Only a regular file is
// read, and a link is not followed: a FIFO or a device of that name, however
// it got there, would keep the reader waiting for ever.
Result<std::string> read_utf8_file(const std::filesystem::path& file);

// Removes the temporary files that write_file_replacing leaves in `folder`
// when a write is cut short (the process killed halfway), for final names that
// begin with `prefix`; only regular files of exactly that form go. For a
// folder whose writes all run one at a time: a write in progress would lose
// its file.
void remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix);

// A folder entry by name, and whether it is a regular file itself (a link is
// not, whatever it points to).
struct FolderEntry {
  std::string name;
  bool regular_file;
};

// The entries of a folder whose names are UTF-8; other names are passed over.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

}  // namespace nuvel::transfer
