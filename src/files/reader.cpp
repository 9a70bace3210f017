// The checked read and the folder listing.
#include "core/utf8.h"
#include "files/files.h"
#include "listing.h"
#include "platform.h"

namespace nuvel::files {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kChunk = 64 * 1024;

Error too_large() { return Error(error_text(std::make_error_code(std::errc::file_too_large))); }

// Closes the file on every way out of the read, errors included. It keeps its own copy of the
// handle, so the reset that close makes does not reach the caller's variable.
struct Closer {
  std::intptr_t handle;
  ~Closer() { platform::close(handle); }
};

// Nothing when no entry of that name exists and `missing_is_none` holds.
Result<std::optional<std::string>> read_checked(const fs::path& file, std::uint64_t budget, bool missing_is_none) {
  std::intptr_t handle = platform::kNoHandle;
  std::uint64_t size = 0;
  if (auto failure = platform::open_regular(file, handle, size)) {
    if (missing_is_none && failure == std::errc::no_such_file_or_directory) return std::optional<std::string>();
    return Error(error_text(failure));
  }
  const Closer closer{handle};
  // Refuses by the size seen at opening, before memory is reserved. The file may still grow
  // afterwards, so the loop checks again.
  if (size > budget) return too_large();
  std::string content;
  content.reserve(static_cast<std::size_t>(size));
  for (;;) {
    // One byte past the budget is enough to know the file outgrew it.
    const std::uint64_t room = budget - content.size() + 1;
    // With a budget of 10 and a file of 10 bytes, the first round asks for 11 and gets 10, and the
    // next asks for 1 and gets 0, which ends the loop. Had an 11th byte arrived, the check below
    // would refuse it.
    const std::size_t want = room < kChunk ? static_cast<std::size_t>(room) : kChunk;
    const std::size_t at = content.size();
    content.resize(at + want);
    std::size_t got = 0;
    if (auto failure = platform::read_some(handle, content.data() + at, want, got)) return Error(error_text(failure));
    // A read may return less than was asked for, so the unfilled tail is cut off before the next
    // round appends at the end.
    content.resize(at + got);
    if (got == 0) break;
    if (content.size() > budget) return too_large();
  }
  return std::optional<std::string>(std::move(content));
}

}  // namespace

Result<std::string> read_file(const fs::path& file, std::uint64_t budget) {
  auto content = read_checked(file, budget, false);
  if (!content) return content.error();
  // The inner optional holds a value here, because a missing file was asked to be an error.
  return std::move(**content);
}

Result<std::optional<std::string>> read_file_if_present(const fs::path& file, std::uint64_t budget) {
  return read_checked(file, budget, true);
}

Result<std::string> read_text_file(const fs::path& file, std::uint64_t budget) {
  auto content = read_file(file, budget);
  if (!content) return content;
  // The budget bounds the bytes before they are scanned; one fault refuses the whole text.
  if (auto fault = find_utf8_fault(*content)) return Error(fault->message());
  return content;
}

Result<std::vector<FolderEntry>> list_folder(const platform::Folder& folder, std::vector<std::string>* not_utf8) {
  std::vector<FolderEntry> listed;
  if (const std::error_code failure = platform::list_entries(folder, listed)) return Error(error_text(failure));
  std::vector<FolderEntry> entries;
  entries.reserve(listed.size());
  for (FolderEntry& entry : listed) {
    // A name that is not UTF-8 never reaches the returned entries: it goes to the caller's list,
    // or is dropped when that is null.
    if (!find_utf8_fault(entry.name)) {
      entries.push_back(std::move(entry));
    } else if (not_utf8) {
      not_utf8->push_back(std::move(entry.name));
    }
  }
  return entries;
}

Result<std::vector<FolderEntry>> list_folder(const fs::path& folder, std::vector<std::string>* not_utf8) {
  platform::Folder held;
  if (const std::error_code failure = platform::open_folder(folder, held)) return Error(error_text(failure));
  return list_folder(held, not_utf8);
}

}  // namespace nuvel::files
