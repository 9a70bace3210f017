// The atomic write and the cleanup of what cut-short writes left.
#include <atomic>
#include <utility>

#include "core/process.h"
#include "files/files.h"
#include "platform.h"
#include "temporaries.h"

namespace nuvel::files {
namespace fs = std::filesystem;
namespace {

constexpr int kTemporaryNameAttempts = 100;
// As many links in a row as Linux follows before it gives up.
constexpr int kMostLinksFollowed = 40;

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

std::string error_text(const std::error_code& ec) {
  if (ec == std::errc::file_too_large) return kFileTooLargeText;
  return ec.message();
}

AtomicWriter::AtomicWriter(fs::path target, fs::path temporary, std::intptr_t handle)
    : target_(std::move(target)), temporary_(std::move(temporary)), handle_(handle) {}

AtomicWriter::AtomicWriter(AtomicWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      handle_(std::exchange(other.handle_, platform::kNoHandle)),
      size_(other.size_) {}

AtomicWriter& AtomicWriter::operator=(AtomicWriter&& other) noexcept {
  if (this != &other) {
    abandon();
    target_ = std::move(other.target_);
    temporary_ = std::move(other.temporary_);
    handle_ = std::exchange(other.handle_, platform::kNoHandle);
    size_ = other.size_;
  }
  return *this;
}

AtomicWriter::~AtomicWriter() { abandon(); }

void AtomicWriter::abandon() {
  if (handle_ == platform::kNoHandle) return;
  platform::close(handle_);
  platform::remove_file(temporary_);
  mark_closed(temporary_);
}

Result<AtomicWriter> AtomicWriter::open(const fs::path& file, Access access) {
  return open_beside(file, access, TemporaryKind::own);
}

Result<AtomicWriter> AtomicWriter::open_beside(const fs::path& file, Access access, TemporaryKind kind) {
  static std::atomic<std::uint64_t> count{0};
  const fs::path folder = folder_of(file);
  const std::string final_name = file.filename().string();
  const std::uint64_t process = platform::current_process();
  const std::size_t longest = platform::longest_name(folder);
  // The file that is replaced stays what it was: who owns it and who may
  // read it (a backup the user made private stays private).
  const std::optional<platform::Ownership> replaced = platform::regular_file_ownership(file);
  std::error_code failure;
  // A name left by a killed process of the same number is skipped, not
  // reused: the create refuses a name that exists.
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    fs::path temporary = folder / temporary_name(final_name, process, count++, kind, longest);
    // Marked before it exists, so a cleaner in this process never takes it
    // for a leftover.
    mark_open(temporary);
    std::intptr_t handle = platform::kNoHandle;
    failure = platform::create_new(temporary, access, replaced, handle);
    if (!failure) return AtomicWriter(file, std::move(temporary), handle);
    mark_closed(temporary);
    if (failure != std::errc::file_exists) break;
  }
  return Error(error_text(failure));
}

Result<void> AtomicWriter::append(std::string_view bytes) {
  if (handle_ == platform::kNoHandle) return Error(error_text(std::make_error_code(std::errc::bad_file_descriptor)));
  if (auto failure = platform::write_all(handle_, bytes)) {
    abandon();
    return Error(error_text(failure));
  }
  size_ += bytes.size();
  return success();
}

Result<void> AtomicWriter::commit() {
  if (handle_ == platform::kNoHandle) return Error(error_text(std::make_error_code(std::errc::bad_file_descriptor)));
  std::error_code failure = platform::flush(handle_);
  const std::error_code closed = platform::close(handle_);
  if (!failure) failure = closed;
  if (!failure) failure = platform::replace(temporary_, target_);
  if (failure) platform::remove_file(temporary_);
  mark_closed(temporary_);
  if (failure) return Error(error_text(failure));
  // The rename is only as lasting as the folder's own record of it.
  platform::flush_folder(folder_of(target_));
  return success();
}

Result<void> write_file_atomically(const fs::path& file, std::string_view bytes, Access access) {
  auto writer = AtomicWriter::open(file, access);
  if (!writer) return writer.error();
  NUVEL_TRY(writer->append(bytes));
  return writer->commit();
}

namespace {

void remove_stale_if(const fs::path& folder, const std::function<bool(const TemporaryName&)>& ours) {
  auto entries = list_folder(folder);
  if (!entries) return;
  const std::uint64_t here = platform::current_process();
  for (const FolderEntry& entry : *entries) {
    if (!entry.regular_file()) continue;
    const auto temporary = parse_temporary_name(entry.name);
    if (!temporary || !ours(*temporary)) continue;
    const fs::path path = folder / entry.name;
    const bool writing =
        temporary->process == here ? is_open_here(path) : platform::process_running(temporary->process);
    if (!writing && !platform::held_by_a_writer(path)) platform::remove_file(path);
  }
}

// Where a picked name ends up: the file a link names, followed link by link
// as the system would, or the name itself.
Result<fs::path> followed(fs::path file) {
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(file, ec);
    if (ec || !fs::is_symlink(status)) return file;
    fs::path target = fs::read_symlink(file, ec);
    if (ec) return Error(error_text(ec));
    file = target.is_absolute() ? target : folder_of(file) / target;
  }
  return Error(error_text(std::make_error_code(std::errc::too_many_symbolic_link_levels)));
}

}  // namespace

void remove_stale_temporaries(const fs::path& folder, const std::function<bool(std::string_view)>& is_own) {
  remove_stale_if(folder, [&is_own](const TemporaryName& temporary) {
    return temporary.kind == TemporaryKind::own && is_own(temporary.final_name);
  });
}

Result<void> write_picked_file(const fs::path& file, std::string_view bytes) {
  auto target = followed(file);
  if (!target) return target.error();
  // The folder is the user's, so only what this program's writes of picked
  // files left there goes, whatever file it was for; a temporary of any
  // other write (a sync file's, in a folder other devices share) is left to
  // that write's own cleanup.
  const std::string name = target->filename().string();
  remove_stale_if(folder_of(*target), [&name](const TemporaryName& temporary) {
    return temporary.kind == TemporaryKind::picked || temporary.final_name == name;
  });
  auto writer = AtomicWriter::open_beside(*target, Access::shared, TemporaryKind::picked);
  if (!writer) return writer.error();
  NUVEL_TRY(writer->append(bytes));
  return writer->commit();
}

}  // namespace nuvel::files
