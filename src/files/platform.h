#pragma once
// What the file module asks of the operating system, one folder per system
// (posix/ today). Each call answers the system's error, empty on success.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "files/files.h"

namespace nuvel::files::platform {

inline constexpr std::intptr_t kNoHandle = -1;

// Closes and forgets the handle, also when closing reports an error.
std::error_code close(std::intptr_t& handle);

// A folder held by the system's handle to it, not by its name: what is done
// through it is done in that folder, whatever is renamed or swapped in its
// place meanwhile. Holding one needs no right to read the folder. Closed when
// it goes.
class Folder {
 public:
  Folder() = default;
  explicit Folder(std::intptr_t handle) : handle_(handle) {}
  Folder(Folder&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}
  Folder& operator=(Folder&& other) noexcept {
    if (this != &other) {
      close(handle_);
      handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { close(handle_); }

  std::intptr_t handle() const { return handle_; }

 private:
  std::intptr_t handle_ = kNoHandle;
};

// The folder of that path, its links followed as the system follows them.
std::error_code open_folder(const std::filesystem::path& path, Folder& folder);
// The folder that holds this one; the root's is the root.
std::error_code open_parent(const Folder& folder, Folder& parent);

// Who a file belongs to and who may use it, as the system keeps them.
struct Ownership {
  std::uint32_t mode;
  std::uint64_t owner;
  std::uint64_t group;
};

// The ownership of the regular file of that name in the folder itself (a
// link is not followed); nothing when the name holds no regular file.
std::optional<Ownership> regular_file_ownership(const Folder& folder, const std::string& name);

// What the system keeps of an entry itself (a link is not followed).
struct EntryStatus {
  bool link;
  bool directory;
  Ownership ownership;
  // When its content last changed, by the clock of whoever changed it, to
  // the second (any time a file system keeps fits).
  std::chrono::sys_seconds modified;
};
std::error_code entry_status(const Folder& folder, const std::string& name, EntryStatus& status);
std::error_code folder_status(const Folder& folder, EntryStatus& status);
// The user this process is to the file system (its effective user).
std::uint64_t effective_user();

// One step of a walk: the entry of that name in the folder, opened itself (a
// link is not followed), so that what is judged of it is what the walk goes
// on with. A folder is held; a link's content, what it names, is read from
// the link that was opened, not from whatever has its name by then.
struct OpenedEntry {
  EntryStatus status{};
  Folder folder;
  std::string link_target;
};
std::error_code open_entry(const Folder& folder, const std::string& name, OpenedEntry& entry);

// The entries of the folder (not "." and ".."), each of its own kind; a
// failed step ends the listing with what was read before it.
std::error_code list_entries(const Folder& folder, std::vector<FolderEntry>& entries);

// A new file in the folder that must not exist yet (a name taken answers
// file_exists), open for writing, and marked as being written for as long as
// the handle stays open (see held_by_a_writer). With `like`, the file takes
// that ownership as far as this process may give it, and never lets more
// people read it than `like` did; otherwise the mode `access` asks for.
std::error_code create_new(const Folder& folder, const std::string& name, Access access,
                           const std::optional<Ownership>& like, std::intptr_t& handle);
std::error_code write_all(std::intptr_t handle, std::string_view bytes);
// The file's content on the disk, not only in the system's cache.
std::error_code flush(std::intptr_t handle);
// Puts `from` in the place of `to` in one step, both in the folder,
// replacing what was there.
std::error_code replace(const Folder& folder, const std::string& from, const std::string& to);
// The folder's own record of its entries on the disk; best effort.
void flush_folder(const Folder& folder);
// Best effort.
void remove_file(const Folder& folder, const std::string& name);
// The longest entry name the folder's file system takes, in bytes.
std::size_t longest_name(const Folder& folder);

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
// Whether a writer still holds the file of that name open from create_new,
// also one whose process number means nothing here (another container's);
// false where the file system cannot tell.
bool held_by_a_writer(const Folder& folder, const std::string& name);

}  // namespace nuvel::files::platform
