// The file module on POSIX systems: the flush and the rename are the
// system's own calls, since the standard library offers no way to flush a
// file to the disk, to refuse a link, to open without blocking, or to work
// in a folder held rather than named. A folder is held by an O_PATH
// descriptor (Linux's), which every *at call takes as its folder.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace nuvel::files::platform {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }
int fd_of(const Folder& folder) { return fd_of(folder.handle()); }

Ownership ownership_of(const struct stat& info) {
  return Ownership{static_cast<std::uint32_t>(info.st_mode & 07777), static_cast<std::uint64_t>(info.st_uid),
                   static_cast<std::uint64_t>(info.st_gid)};
}

EntryStatus status_of(const struct stat& info) {
  return EntryStatus{S_ISLNK(info.st_mode), S_ISDIR(info.st_mode), ownership_of(info),
                     std::chrono::sys_seconds(std::chrono::seconds(info.st_mtim.tv_sec))};
}

std::error_code hold(int fd, Folder& folder) {
  if (fd < 0) return last_error();
  folder = Folder(fd);
  return {};
}

// What the link held by `fd` names: the empty name reads that very link, not
// whatever has its name by now.
std::error_code read_link(int fd, std::string& target) {
  // Linux keeps no link longer than a path may be.
  std::string read(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(fd, "", read.data(), read.size());
  if (n < 0) return last_error();
  if (static_cast<std::size_t>(n) == read.size()) return std::make_error_code(std::errc::filename_too_long);
  read.resize(static_cast<std::size_t>(n));
  target = std::move(read);
  return {};
}

EntryKind kind_of(int folder, const struct dirent& entry) {
  switch (entry.d_type) {
    case DT_REG: return EntryKind::regular;
    case DT_DIR: return EntryKind::directory;
    case DT_UNKNOWN: break;
    default: return EntryKind::other;
  }
  // A file system that keeps no kind in its listing.
  struct stat info {};
  if (::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::other;
  return S_ISREG(info.st_mode) ? EntryKind::regular : S_ISDIR(info.st_mode) ? EntryKind::directory : EntryKind::other;
}

}  // namespace

std::error_code open_folder(const std::filesystem::path& path, Folder& folder) {
  return hold(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), folder);
}

std::error_code open_parent(const Folder& folder, Folder& parent) {
  return hold(::openat(fd_of(folder), "..", O_PATH | O_DIRECTORY | O_CLOEXEC), parent);
}

std::optional<Ownership> regular_file_ownership(const Folder& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(fd_of(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return ownership_of(info);
}

std::error_code entry_status(const Folder& folder, const std::string& name, EntryStatus& status) {
  struct stat info {};
  if (::fstatat(fd_of(folder), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return last_error();
  status = status_of(info);
  return {};
}

std::error_code folder_status(const Folder& folder, EntryStatus& status) {
  struct stat info {};
  if (::fstat(fd_of(folder), &info) != 0) return last_error();
  status = status_of(info);
  return {};
}

// The kernel checks links against the file-system user, which is the
// effective one unless a process sets it apart, as this one never does.
std::uint64_t effective_user() { return static_cast<std::uint64_t>(::geteuid()); }

std::error_code open_entry(const Folder& folder, const std::string& name, OpenedEntry& entry) {
  const int fd = ::openat(fd_of(folder), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return last_error();
  // Closed on the way out, unless it is a folder the walk goes on in.
  Folder held(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_error();
  entry.status = status_of(info);
  if (S_ISLNK(info.st_mode)) return read_link(fd, entry.link_target);
  if (S_ISDIR(info.st_mode)) entry.folder = std::move(held);
  return {};
}

std::error_code list_entries(const Folder& folder, std::vector<FolderEntry>& entries) {
  // A listing needs a descriptor that may read the folder, and fdopendir
  // takes it over.
  const int fd = ::openat(fd_of(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  DIR* const listing = ::fdopendir(fd);
  if (!listing) {
    const std::error_code error = last_error();
    ::close(fd);
    return error;
  }
  while (const struct dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries.push_back({std::string(name), kind_of(::dirfd(listing), *entry)});
  }
  ::closedir(listing);
  return {};
}

std::error_code create_new(const Folder& folder, const std::string& name, Access access,
                           const std::optional<Ownership>& like, std::intptr_t& handle) {
  // 0666 is the mode a plain create gives, so a shared file is as readable
  // as any other the user writes there. A file that takes another's
  // ownership starts readable by its writer alone until it has it.
  const mode_t mode = access == Access::owner_only || like ? 0600 : 0666;
  const int fd = ::openat(fd_of(folder), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return last_error();
  if (like && access == Access::shared) {
    mode_t kept = static_cast<mode_t>(like->mode);
    // The owner only a privileged process may give; the group the user may
    // give when they belong to it. A group that could not be kept would get
    // the old group's access, so it gets none.
    const auto owner = static_cast<uid_t>(like->owner);
    const auto group = static_cast<gid_t>(like->group);
    if (::fchown(fd, owner, group) != 0 && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) kept &= ~mode_t(070);
    // The set-id bits are a program's, never a backup's.
    ::fchmod(fd, kept & 0777);
  }
  // The lock goes with the descriptor, so it ends with the process however
  // it ends; a file system without locks only loses this second sign.
  ::flock(fd, LOCK_EX | LOCK_NB);
  handle = fd;
  return {};
}

std::error_code write_all(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_of(handle), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code flush(std::intptr_t handle) { return ::fsync(fd_of(handle)) == 0 ? std::error_code() : last_error(); }

std::error_code close(std::intptr_t& handle) {
  if (handle == kNoHandle) return {};
  const int fd = fd_of(handle);
  handle = kNoHandle;
  // Linux closes the descriptor even when close reports EINTR, so it is
  // never retried.
  return ::close(fd) == 0 ? std::error_code() : last_error();
}

std::error_code replace(const Folder& folder, const std::string& from, const std::string& to) {
  return ::renameat(fd_of(folder), from.c_str(), fd_of(folder), to.c_str()) == 0 ? std::error_code() : last_error();
}

void flush_folder(const Folder& folder) {
  // fsync takes a descriptor that may read the folder.
  const int fd = ::openat(fd_of(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void remove_file(const Folder& folder, const std::string& name) { ::unlinkat(fd_of(folder), name.c_str(), 0); }

std::size_t longest_name(const Folder& folder) {
  // NAME_MAX of the usual Linux file systems, when the folder cannot tell.
  constexpr long kUsual = 255;
  errno = 0;
  const long longest = ::fpathconf(fd_of(folder), _PC_NAME_MAX);
  return static_cast<std::size_t>(longest > 0 ? longest : kUsual);
}

std::error_code open_regular(const std::filesystem::path& file, std::intptr_t& handle, std::uint64_t& size) {
  // Not blocking, so that not even the open waits on a FIFO put in the
  // file's place after its kind was looked at; a regular file reads the same.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return last_error();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const std::error_code error = last_error();
    ::close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::not_supported);
  }
  handle = fd;
  size = static_cast<std::uint64_t>(info.st_size);
  return {};
}

std::error_code read_some(std::intptr_t handle, char* into, std::size_t room, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(fd_of(handle), into, room);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return {};
    }
    if (errno != EINTR) return last_error();
  }
}

std::uint64_t current_process() { return static_cast<std::uint64_t>(::getpid()); }

bool held_by_a_writer(const Folder& folder, const std::string& name) {
  const int fd = ::openat(fd_of(folder), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool process_running(std::uint64_t process) {
  const auto pid = static_cast<pid_t>(process);
  if (pid <= 0 || static_cast<std::uint64_t>(pid) != process) return false;
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace nuvel::files::platform
