#pragma once
// Files written once and durably, and files read without trusting what is on
// disk. Every file this program writes (in its data folder, in a folder that
// other devices share, where the user picked in a dialog) goes through here:
// the whole new content lands under a temporary name beside the target and
// replaces it only when complete, so a crash, a full disk or a reader
// mid-write sees either the old file or the whole new one. Every file read from such a folder is read here: a regular
// file only, no link followed, never waiting on a FIFO, within a size budget.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/result.h"

namespace nuvel::files {

// The file system's own description of a failure; for a file too large, the
// same words in any locale (core/process.h).
std::string error_text(const std::error_code& ec);

// Who may read a new file: anyone the user's file mask lets (the mode a plain
// create gives), or the user alone (a private key).
enum class Access { shared, owner_only };

// Writes `bytes` as the whole content of `file`: to a temporary name beside
// it, flushed to the disk, renamed over it, and the folder's record of the
// rename flushed too. The old content stays until the new one is complete;
// on failure the temporary file is gone and the error is the file system's
// text. A shared file that replaces a regular one keeps its mode, owner and
// group, as far as this process may set them (a group it cannot give gets
// none of the old group's access); an owner-only file is the user's alone
// whatever it replaces. A link of that name is replaced, not followed. The
// temporary name begins with a full stop, so no reader of sync files or
// backups takes it for one, and fits any name the folder allows.
Result<void> write_file_atomically(const std::filesystem::path& file, std::string_view bytes,
                                   Access access = Access::shared);

// The whole content of a file the user picked, written as above, shared,
// and as a user's own file asks: a link is followed to the file it names,
// which is replaced in its own folder while the link stays (in the program's
// own and in shared folders a link is no place to write to, so only here);
// and what this program's earlier writes of picked files left in that folder
// when they were cut short goes first, whatever file they were for, once
// their writers have ended and the leftovers have lain untouched for a day.
// A link, of the file or of a folder on its path, that sits in a folder that
// is sticky and that everyone may write to is followed only when it is the
// user's or that folder owner's, as the kernel's fs.protected_symlinks has
// it whatever the machine's setting; any other is refused
// (kLinkNotFollowedText, then the link), and nothing is written or removed.
// Links are counted as the kernel counts them, 40 in one path at most. The
// path is walked through the folders it reaches, each held as it is judged,
// and the cleaning, the temporary, the mode taken and the rename all happen
// in the folder held at the end: a folder that someone swaps for a link
// meanwhile (another user, in a folder everyone may write to) never sends
// the write, or any part of it, anywhere else.
Result<void> write_picked_file(const std::filesystem::path& file, std::string_view bytes);

enum class TemporaryKind;
namespace platform {
class Folder;
}

// The same write in pieces, for content that arrives in chunks (an upload):
// open, append as often as needed, commit. Destroyed without a successful
// commit, the writer removes its temporary file and the target is untouched.
class AtomicWriter {
 public:
  static Result<AtomicWriter> open(const std::filesystem::path& file, Access access = Access::shared);
  AtomicWriter(AtomicWriter&& other) noexcept;
  AtomicWriter& operator=(AtomicWriter&& other) noexcept;
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;
  ~AtomicWriter();

  Result<void> append(std::string_view bytes);
  // Flush, rename over the target, flush the folder. After a failed commit
  // the writer is closed and its temporary file gone; either way it takes no
  // more bytes.
  Result<void> commit();
  // The bytes appended so far.
  std::uint64_t size() const { return size_; }

 private:
  friend Result<void> write_picked_file(const std::filesystem::path& file, std::string_view bytes);
  // `folder_path` names the folder held for this process's record of its
  // own writes (mark_open); every call goes through the folder held.
  static Result<AtomicWriter> open_in(platform::Folder&& folder, const std::filesystem::path& folder_path,
                                      const std::string& final_name, Access access, TemporaryKind kind);
  AtomicWriter(std::unique_ptr<platform::Folder> folder, std::string final_name, std::string temporary_name,
               std::filesystem::path temporary, std::intptr_t handle);
  void abandon();

  // Held from the open to the rename, so that the whole write happens in the
  // one folder opened, whatever takes its name meanwhile.
  std::unique_ptr<platform::Folder> folder_;
  std::string final_name_;
  std::string temporary_name_;
  // The temporary by path, as this process knows its open writes.
  std::filesystem::path temporary_;
  std::intptr_t handle_;
  std::uint64_t size_ = 0;
};

// The whole content of `file`, at most `budget` bytes. Only a regular file is
// read and a link is not followed: a FIFO or a device of that name, however
// it got there, would keep the reader waiting for ever, and a link could
// reach outside the folder. A larger file is refused ("File too large"), also
// one that grows past the budget while it is read.
Result<std::string> read_file(const std::filesystem::path& file, std::uint64_t budget);
// The same, with nothing when no entry of that name exists; every other
// failure stays an error.
Result<std::optional<std::string>> read_file_if_present(const std::filesystem::path& file, std::uint64_t budget);
// The same as read_file, for a text that must be UTF-8; the error then names
// where it stops being so.
Result<std::string> read_text_file(const std::filesystem::path& file, std::uint64_t budget);

// A folder entry by name and kind; the kind is the entry's own, so a link is
// `other`, whatever it points to.
enum class EntryKind { regular, directory, other };
struct FolderEntry {
  std::string name;
  EntryKind kind;
  bool regular_file() const { return kind == EntryKind::regular; }
};

// The entries of a folder whose names are UTF-8; other names are passed over,
// and go byte for byte into `not_utf8` when one is given, so a caller can
// still tell of a file it will never open. A failed step ends the listing
// with what was read before it.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder,
                                             std::vector<std::string>* not_utf8 = nullptr);

// Removes the temporary files that writes of this module left in `folder`
// when they were cut short (a killed process, a lost power), for final names
// that `is_own` accepts. Only regular files named as this module names its
// temporaries go, and only when the process that wrote one has ended, or is
// this one and no longer writes it, and no writer holds the file open (a
// process in another container, whose number means nothing here): another
// process's write in progress, on this data folder or the same shared
// folder, is never touched.
void remove_stale_temporaries(const std::filesystem::path& folder,
                              const std::function<bool(std::string_view final_name)>& is_own);

}  // namespace nuvel::files
