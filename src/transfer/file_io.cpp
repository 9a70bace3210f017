// POSIX form: the flush and the rename are the system's own calls, since the
// standard library offers no way to flush a file to the disk.
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/utf8.h"

namespace nuvel::transfer {
namespace {

constexpr int kTemporaryNameAttempts = 100;

Error last_error() { return Error(io_error_text(std::error_code(errno, std::system_category()))); }

constexpr std::string_view kTemporaryEnd = ".tmp";

// Unique within the process by the counter and across processes by the id;
// a name left by a crashed process with the same id is skipped by O_EXCL.
std::string temporary_name(const std::string& final_name) {
  static std::atomic<unsigned> counter{0};
  return "." + final_name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) +
         std::string(kTemporaryEnd);
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `name` is what temporary_name makes of a final name that begins
// with `prefix`: ".", the final name, ".", digits, "-", digits, ".tmp".
bool is_temporary_name_for(std::string_view name, std::string_view prefix) {
  if (name.size() <= 1 + kTemporaryEnd.size() || name.front() != '.' ||
      name.substr(name.size() - kTemporaryEnd.size()) != kTemporaryEnd)
    return false;
  name = name.substr(1, name.size() - 1 - kTemporaryEnd.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view final_name = name.substr(0, dot), stamp = name.substr(dot + 1);
  const std::size_t dash = stamp.find('-');
  return final_name.substr(0, prefix.size()) == prefix && dash != std::string_view::npos &&
         all_digits(stamp.substr(0, dash)) && all_digits(stamp.substr(dash + 1));
}

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return success();
}

// The rename is only as lasting as the folder's own record of it.
void flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string io_error_text(const std::error_code& ec) { return ec.message(); }

Result<void> write_file_replacing(const std::filesystem::path& file, std::string_view text) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const std::string final_name = file.filename().string();

  std::filesystem::path temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = folder / temporary_name(final_name);
    // The mode a plain create would give, so the file is as readable as any
    // other the user writes there.
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return last_error();
  }
  if (fd < 0) return last_error();

  Result<void> outcome = write_all(fd, text);
  if (outcome && ::fsync(fd) != 0) outcome = last_error();
  if (::close(fd) != 0 && outcome) outcome = last_error();
  if (outcome && ::rename(temporary.c_str(), file.c_str()) != 0) outcome = last_error();
  if (!outcome) {
    ::unlink(temporary.c_str());
    return outcome;
  }
  flush_folder(folder);
  return success();
}

Result<std::string> read_utf8_file(const std::filesystem::path& file) {
  // Not blocking, so that not even the open waits on a FIFO put in the
  // file's place after its kind was looked at; a regular file reads the same.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return last_error();
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Error error = last_error();
    ::close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Error(io_error_text(
        std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::not_supported)));
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      Error error = last_error();
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (auto fault = find_utf8_fault(content)) return Error(fault->message());
  return content;
}

void remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix) {
  auto entries = list_folder(folder);
  if (!entries) return;
  for (const FolderEntry& entry : *entries) {
    if (!entry.regular_file || !is_temporary_name_for(entry.name, prefix)) continue;
    std::error_code ignored;
    std::filesystem::remove(folder / entry.name, ignored);
  }
}

Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return Error(io_error_text(ec));
  std::vector<FolderEntry> entries;
  // A failed step ends the listing, as the iterator cannot go past it.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (find_utf8_fault(name)) continue;
    std::error_code kind_ec;
    const bool regular = it->symlink_status(kind_ec).type() == std::filesystem::file_type::regular;
    entries.push_back({std::move(name), !kind_ec && regular});
  }
  return entries;
}

}  // namespace nuvel::transfer
