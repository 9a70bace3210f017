#pragma once
// What the file module asks of the operating system, one folder per system
// (posix/ today). Each call answers the system's error, empty on success.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "files/files.h"

namespace nuvel::files::platform {

inline constexpr std::intptr_t kNoHandle = -1;

// Who a file belongs to and who may use it, as the system keeps them.
struct Ownership {
  std::uint32_t mode;
  std::uint64_t owner;
  std::uint64_t group;
};

// The ownership of the regular file of that name itself (a link is not
// followed); nothing when the name holds no regular file.
std::optional<Ownership> regular_file_ownership(const std::filesystem::path& file);

// What the system keeps of an entry itself (a link is not followed).
struct EntryStatus {
  bool link;
  bool directory;
  Ownership ownership;
  // When its content last changed, by the clock of whoever changed it, to
  // the second (any time a file system keeps fits).
  std::chrono::sys_seconds modified;
};
std::error_code entry_status(const std::filesystem::path& entry, EntryStatus& status);
// The user this process is to the file system (its effective user).
std::uint64_t effective_user();

// A new file that must not exist yet (a name taken answers file_exists),
// open for writing, and marked as being written for as long as the handle
// stays open (see held_by_a_writer). With `like`, the file takes that
// ownership as far as this process may give it, and never lets more people
// read it than `like` did; otherwise the mode `access` asks for.
std::error_code create_new(const std::filesystem::path& file, Access access, const std::optional<Ownership>& like,
                           std::intptr_t& handle);
std::error_code write_all(std::intptr_t handle, std::string_view bytes);
// The file's content on the disk, not only in the system's cache.
std::error_code flush(std::intptr_t handle);
// Closes and forgets the handle, also when closing reports an error.
std::error_code close(std::intptr_t& handle);
// Puts `from` in the place of `to` in one step, replacing what was there.
std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to);
// The folder's own record of its entries on the disk; best effort.
void flush_folder(const std::filesystem::path& folder);
// Best effort.
void remove_file(const std::filesystem::path& file);
// The longest entry name the folder's file system takes, in bytes.
std::size_t longest_name(const std::filesystem::path& folder);

// Opens an existing regular file for reading without following a link and
// without waiting on whatever has the name; answers its size. Anything else
// of that name answers an error (no_such_file_or_directory when nothing
// has it).
std::error_code open_regular(const std::filesystem::path& file, std::intptr_t& handle, std::uint64_t& size);
// Up to `room` bytes into `into`; 0 bytes read means the end.
std::error_code read_some(std::intptr_t handle, char* into, std::size_t room, std::size_t& got);

// This process, and whether a process of that number runs on this computer
// (one that exists but is not ours to signal counts as running).
std::uint64_t current_process();
bool process_running(std::uint64_t process);
// Whether a writer still holds the file open from create_new, also one whose
// process number means nothing here (another container's); false where the
// file system cannot tell.
bool held_by_a_writer(const std::filesystem::path& file);

}  // namespace nuvel::files::platform
