// The atomic write and the cleanup of what cut-short writes left.
#include <atomic>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "core/process.h"
#include "core/sentences.h"
#include "files/files.h"
#include "listing.h"
#include "platform.h"
#include "temporaries.h"

namespace nuvel::files {
namespace fs = std::filesystem;
namespace {

constexpr int kTemporaryNameAttempts = 100;
// As many links as Linux follows in one walk of a path (MAXSYMLINKS): a
// 41st fails, as the system's own open of that path would.
constexpr int kMostLinksFollowed = 40;
// How long a marked temporary in a picked folder must have been left as it
// is before it counts as a leftover. Its process number says nothing of a
// write on another computer, whose temporary a sync client (a cloud drive, a
// shared network folder) shows here while that write goes on; an export
// takes seconds, so a write that has stood still for this long is over. A
// day, rather than the hour that would do, also outlasts another computer's
// clock set to the wrong time zone (at most 14 hours off); a leftover only
// takes space until then.
constexpr std::chrono::hours kLeftoverAge{24};

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

std::string error_text(const std::error_code& ec) {
  if (ec == std::errc::file_too_large) return kFileTooLargeText;
  return ec.message();
}

AtomicWriter::AtomicWriter(std::unique_ptr<platform::Folder> folder, std::string final_name, std::string temporary_name,
                           fs::path temporary, std::intptr_t handle)
    : folder_(std::move(folder)),
      final_name_(std::move(final_name)),
      temporary_name_(std::move(temporary_name)),
      temporary_(std::move(temporary)),
      handle_(handle) {}

AtomicWriter::AtomicWriter(AtomicWriter&& other) noexcept
    : folder_(std::move(other.folder_)),
      final_name_(std::move(other.final_name_)),
      temporary_name_(std::move(other.temporary_name_)),
      temporary_(std::move(other.temporary_)),
      handle_(std::exchange(other.handle_, platform::kNoHandle)),
      size_(other.size_) {}

AtomicWriter& AtomicWriter::operator=(AtomicWriter&& other) noexcept {
  if (this != &other) {
    abandon();
    folder_ = std::move(other.folder_);
    final_name_ = std::move(other.final_name_);
    temporary_name_ = std::move(other.temporary_name_);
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
  platform::remove_file(*folder_, temporary_name_);
  mark_closed(temporary_);
}

Result<AtomicWriter> AtomicWriter::open(const fs::path& file, Access access) {
  const fs::path folder_path = folder_of(file);
  platform::Folder folder;
  if (const std::error_code failure = platform::open_folder(folder_path, folder)) return Error(error_text(failure));
  return open_in(std::move(folder), folder_path, file.filename().string(), access, TemporaryKind::own);
}

Result<AtomicWriter> AtomicWriter::open_in(platform::Folder&& folder, const fs::path& folder_path,
                                           const std::string& final_name, Access access, TemporaryKind kind) {
  static std::atomic<std::uint64_t> count{0};
  auto held = std::make_unique<platform::Folder>(std::move(folder));
  const std::uint64_t process = platform::current_process();
  const std::size_t longest = platform::longest_name(*held);
  // The file that is replaced stays what it was: who owns it and who may
  // read it (a backup the user made private stays private).
  const std::optional<platform::Ownership> replaced = platform::regular_file_ownership(*held, final_name);
  std::error_code failure;
  // A name left by a killed process of the same number is skipped, not
  // reused: the create refuses a name that exists.
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string temporary = temporary_name(final_name, process, count++, kind, longest);
    fs::path known_as = folder_path / temporary;
    // Marked before it exists, so a cleaner in this process never takes it
    // for a leftover.
    mark_open(known_as);
    std::intptr_t handle = platform::kNoHandle;
    failure = platform::create_new(*held, temporary, access, replaced, handle);
    if (!failure) return AtomicWriter(std::move(held), final_name, std::move(temporary), std::move(known_as), handle);
    mark_closed(known_as);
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
  if (!failure) failure = platform::replace(*folder_, temporary_name_, final_name_);
  if (failure) platform::remove_file(*folder_, temporary_name_);
  mark_closed(temporary_);
  if (failure) return Error(error_text(failure));
  // The rename is only as lasting as the folder's own record of it.
  platform::flush_folder(*folder_);
  return success();
}

Result<void> write_file_atomically(const fs::path& file, std::string_view bytes, Access access) {
  auto writer = AtomicWriter::open(file, access);
  if (!writer) return writer.error();
  NUVEL_TRY(writer->append(bytes));
  return writer->commit();
}

namespace {

// A folder held, and its path, which names it in the texts that tell of what
// is in it and in this process's record of its own writes.
struct Place {
  platform::Folder folder;
  fs::path path;
};

// With `least_age`, a temporary also stays until it has not changed for that
// long; one whose time is ahead of this computer's clock has not.
void remove_stale_if(const Place& folder, const std::function<bool(const TemporaryName&)>& ours,
                     std::optional<std::chrono::seconds> least_age = std::nullopt) {
  auto entries = list_folder(folder.folder);
  if (!entries) return;
  const std::uint64_t here = platform::current_process();
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  for (const FolderEntry& entry : *entries) {
    if (!entry.regular_file()) continue;
    const auto temporary = parse_temporary_name(entry.name);
    if (!temporary || !ours(*temporary)) continue;
    if (least_age) {
      platform::EntryStatus status{};
      // Compared, never subtracted from: a file may hold any time at all.
      if (platform::entry_status(folder.folder, entry.name, status) || status.modified > now - *least_age) continue;
    }
    const bool writing = temporary->process == here ? is_open_here(folder.path / entry.name)
                                                    : platform::process_running(temporary->process);
    if (!writing && !platform::held_by_a_writer(folder.folder, entry.name))
      platform::remove_file(folder.folder, entry.name);
  }
}

// The kernel's rule for links in shared folders (fs.protected_symlinks),
// kept here whatever the machine's own setting, since the links of a picked
// path are followed here and not by the kernel: in a folder that is sticky
// and that everyone may write to, where any user can put a link that names
// any file of ours, a link is followed only when it is our own or the
// folder owner's.
bool may_follow(const platform::Ownership& link, const platform::Ownership& folder, std::uint64_t user) {
  constexpr auto shared = static_cast<std::uint32_t>(fs::perms::sticky_bit | fs::perms::others_write);
  return link.owner == user || (folder.mode & shared) != shared || link.owner == folder.owner;
}

Error failed(std::errc error) { return Error(error_text(std::make_error_code(error))); }

std::error_code enter_root(const fs::path& path, Place& place) {
  place.path = path.root_path();
  return platform::open_folder(place.path, place.folder);
}

// From the real folder reached, as the kernel goes up: the root's parent is
// the root.
std::error_code go_up(Place& place) {
  platform::Folder parent;
  if (const std::error_code failure = platform::open_parent(place.folder, parent)) return failure;
  place = Place{std::move(parent), place.path.parent_path()};
  return {};
}

Result<void> judge_link(const Place& reached, const std::string& name, const platform::Ownership& link) {
  platform::EntryStatus folder{};
  if (const std::error_code failure = platform::folder_status(reached.folder, folder))
    return Error(error_text(failure));
  if (!may_follow(link, folder.ownership, platform::effective_user()))
    return Error::with_detail(kLinkNotFollowedText, (reached.path / name).string());
  return success();
}

// Where a picked file goes: its real folder, held, and the final name in
// it, which holds the file to replace or nothing yet.
struct PickedPlace {
  Place folder;
  std::string name;
};

// Where a picked path leads, walked as the kernel walks it: from the root,
// name by name, each link replaced by what it names, so that a ".." after
// one leaves the real folder reached, and the links counted over the whole
// walk. Every link meets the rule above, a folder's as well as the file's:
// the kernel's guards only the links that stand for the file itself, but a
// link for a folder sends the write just as far. Each name is opened in the
// folder held so far, and what is judged is what the walk goes on with: a
// folder swapped for a link after it was opened is not the folder reached.
Result<PickedPlace> followed(const fs::path& file) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  if (ec) return Error(error_text(ec));
  // The names still to walk, the next one last.
  std::vector<fs::path> ahead;
  const auto walk_then = [&ahead](const fs::path& path) {
    const fs::path names = path.relative_path();
    const std::vector<fs::path> in_order(names.begin(), names.end());
    ahead.insert(ahead.end(), in_order.rbegin(), in_order.rend());
  };
  walk_then(absolute);
  Place reached;
  if (const std::error_code failure = enter_root(absolute, reached)) return Error(error_text(failure));
  int links = 0;
  while (!ahead.empty()) {
    const std::string name = ahead.back().string();
    ahead.pop_back();
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (const std::error_code failure = go_up(reached)) return Error(error_text(failure));
      continue;
    }
    const bool last = ahead.empty();
    platform::OpenedEntry entry;
    if (const std::error_code failure = platform::open_entry(reached.folder, name, entry)) {
      // The last name may be a new file; the write then says what else is wrong.
      if (last) return PickedPlace{std::move(reached), name};
      return Error(error_text(failure));
    }
    if (!entry.status.link) {
      if (last) return PickedPlace{std::move(reached), name};
      if (!entry.status.directory) return failed(std::errc::not_a_directory);
      reached = Place{std::move(entry.folder), reached.path / name};
      continue;
    }
    if (++links > kMostLinksFollowed) return failed(std::errc::too_many_symbolic_link_levels);
    NUVEL_TRY(judge_link(reached, name, entry.status.ownership));
    const fs::path target = entry.link_target;
    if (target.is_absolute()) {
      if (const std::error_code failure = enter_root(target, reached)) return Error(error_text(failure));
    }
    walk_then(target);
  }
  // The path ends in a folder: "/", a "." or ".." last, or a slash.
  return failed(std::errc::is_a_directory);
}

}  // namespace

void remove_stale_temporaries(const fs::path& folder, const std::function<bool(std::string_view)>& is_own) {
  Place place{platform::Folder(), folder};
  if (platform::open_folder(folder, place.folder)) return;
  remove_stale_if(place, [&is_own](const TemporaryName& temporary) {
    return temporary.kind == TemporaryKind::own && is_own(temporary.final_name);
  });
}

Result<void> write_picked_file(const fs::path& file, std::string_view bytes) {
  auto target = followed(file);
  if (!target) return target.error();
  // The folder is the user's, so only what is unmistakably a leftover of
  // this program's writes of picked files goes, whatever file it was for: a
  // name of the marked form, whose writer is not running here, left as it
  // is for long enough (kLeftoverAge). Any other name, however like ours (a
  // user's own ".notes.txt.2025-05.tmp"), and a temporary of any other write
  // (a sync file's, in a folder other devices share), stay.
  remove_stale_if(
      target->folder, [](const TemporaryName& temporary) { return temporary.kind == TemporaryKind::picked; },
      kLeftoverAge);
  auto writer = AtomicWriter::open_in(std::move(target->folder.folder), target->folder.path, target->name,
                                      Access::shared, TemporaryKind::picked);
  if (!writer) return writer.error();
  NUVEL_TRY(writer->append(bytes));
  return writer->commit();
}

}  // namespace nuvel::files
