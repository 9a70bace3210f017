#include "files/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <set>

#include "core/sentences.h"
#include "core/utf8.h"
#include "files/other_writer.h"
#include "temporaries.h"
#include "testkit/basics.h"

namespace nuvel::files {
namespace {
namespace fs = std::filesystem;

void put(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The names that begin with a full stop: temporaries.
std::set<std::string> hidden_in(const fs::path& folder) {
  std::set<std::string> hidden;
  for (const auto& name : names_in(folder))
    if (name.front() == '.') hidden.insert(name);
  return hidden;
}

std::string temporary_of(const std::string& final_name, long process, int count = 0) {
  return "." + final_name + "." + std::to_string(process) + "-" + std::to_string(count) + ".tmp";
}

// The marked form that a write of a picked file leaves when it is cut short.
std::string picked_leftover(const std::string& final_name, long process, int count = 0) {
  return "." + final_name + "." + std::to_string(process) + "-" + std::to_string(count) + ".nuvel.tmp";
}

// Sets when a file last changed, `ago` before now (ahead of now when negative).
void changed_ago(const fs::path& file, std::chrono::minutes ago) {
  fs::last_write_time(file, fs::file_time_type::clock::now() - ago);
}
// Long enough ago for a leftover in a picked folder to go.
constexpr std::chrono::hours kOld{25};

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporary) {
  testkit::TempDir dir;
  const fs::path file = dir.path() / "a.txt";
  put(file, "an older and much longer content");
  ASSERT_TRUE(write_file_atomically(file, "new").ok());
  EXPECT_EQ(content_of(file), "new");
  ASSERT_TRUE(write_file_atomically(dir.path() / "empty", "").ok());
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.txt", "empty"}));

  // A missing folder is the file system's error, and leaves nothing.
  auto failed = write_file_atomically(dir.path() / "missing" / "a.txt", "x");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().text(), "No such file or directory");
  // A folder in the target's place: the rename fails and the temporary goes.
  fs::create_directory(dir.path() / "folder");
  put(dir.path() / "folder" / "inside", "x");
  EXPECT_FALSE(write_file_atomically(dir.path() / "folder", "x").ok());
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a.txt", "empty", "folder"}));
}

TEST(AtomicWrite, AWriteThatFailsMidwayLeavesTheOldFileAndNoTemporary) {
  testkit::TempDir dir;
  const fs::path file = dir.path() / "copia.json";
  put(file, "the backup of yesterday");
  {
    const testkit::FileSizeLimit full_disk(4096);
    auto failed = write_file_atomically(file, std::string(10000, 'x'));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "File too large");
  }
  EXPECT_EQ(content_of(file), "the backup of yesterday");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"copia.json"});
}

// The window takes its locale from the desktop, and the system's words for a
// failure come in its language; the interface knows a file too large by the
// C locale's words, which it says in the user's language.
TEST(AtomicWrite, AFileTooLargeIsSaidInTheSameWordsInAnyLocale) {
  struct GermanMessages {
    GermanMessages() {
      ::setenv("LANGUAGE", "de", 1);
      std::setlocale(LC_ALL, "C.UTF-8");
    }
    ~GermanMessages() {
      std::setlocale(LC_ALL, "C");
      ::unsetenv("LANGUAGE");
    }
  } german;
  if (std::string(std::strerror(EFBIG)) == "File too large") GTEST_SKIP() << "the C library has no German messages";
  testkit::TempDir dir;
  const fs::path file = dir.path() / "copia.json";
  {
    const testkit::FileSizeLimit full_disk(4096);
    auto failed = write_file_atomically(file, std::string(10000, 'x'));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().text(), "File too large");
  }
  put(file, "too long");
  EXPECT_EQ(read_file(file, 4).error().text(), "File too large");
  // Other failures keep the system's own words, in its language.
  EXPECT_EQ(read_file(dir.path() / "missing", 4).error().text(), std::strerror(ENOENT));
}

TEST(AtomicWrite, AKeyIsReadableByTheUserAlone) {
  testkit::TempDir dir;
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_file_atomically(dir.path() / "key.pem", "k", Access::owner_only).ok());
  ASSERT_TRUE(write_file_atomically(dir.path() / "cert.pem", "c").ok());
  ::umask(mask);
  EXPECT_EQ(fs::status(dir.path() / "key.pem").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(dir.path() / "cert.pem").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// A link in the target's place is replaced, not written through.
TEST(AtomicWrite, ALinkOfTheTargetsNameIsReplaced) {
  testkit::TempDir dir;
  put(dir.path() / "outside", "kept");
  fs::create_symlink(dir.path() / "outside", dir.path() / "a.txt");
  ASSERT_TRUE(write_file_atomically(dir.path() / "a.txt", "new").ok());
  EXPECT_EQ(content_of(dir.path() / "outside"), "kept");
  EXPECT_FALSE(fs::is_symlink(dir.path() / "a.txt"));
  EXPECT_EQ(content_of(dir.path() / "a.txt"), "new");
}

// A replaced file keeps who may read it; a new one takes the usual mode.
TEST(AtomicWrite, AReplacedFileKeepsItsMode) {
  testkit::TempDir dir;
  const mode_t mask = ::umask(022);
  put(dir.path() / "private.json", "old");
  fs::permissions(dir.path() / "private.json", fs::perms::owner_read | fs::perms::owner_write);
  put(dir.path() / "key.pem", "old");
  fs::permissions(dir.path() / "key.pem", fs::perms::all);
  ASSERT_TRUE(write_file_atomically(dir.path() / "private.json", "new").ok());
  ASSERT_TRUE(write_file_atomically(dir.path() / "key.pem", "new", Access::owner_only).ok());
  ::umask(mask);
  EXPECT_EQ(fs::status(dir.path() / "private.json").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A private key never becomes more readable for what it replaced.
  EXPECT_EQ(fs::status(dir.path() / "key.pem").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The file the user picked is replaced as the file it replaces: through a
// link, with its mode, after the leftovers of killed writes of picked files
// in that folder, and under any name the folder allows. However the case is
// set up, a write that fails midway leaves the old file as it was.
TEST(PickedFile, IsReplacedLikeTheFileItReplaces) {
  const fs::perms private_file = fs::perms::owner_read | fs::perms::owner_write;
  const pid_t ended = testkit::ended_process();
  const std::string long_name = std::string(250, 'n') + ".json";              // 255 bytes
  const std::string long_accented = std::string(248, 'n') + "\xc3\xb1.json";  // 255 bytes
  struct Case {
    const char* what;
    std::function<fs::path(const fs::path&)> set_up;  // answers the path picked
    std::function<void(const fs::path&)> check;       // after a write that worked
    const char* target;                               // the file that holds the content
  };
  const Case cases[] = {
      {"a private backup stays private",
       [&](const fs::path& d) {
         put(d / "backup.json", "old");
         fs::permissions(d / "backup.json", private_file);
         return d / "backup.json";
       },
       [&](const fs::path& d) { EXPECT_EQ(fs::status(d / "backup.json").permissions(), private_file); }, "backup.json"},
      {"a link is followed and stays a link",
       [&](const fs::path& d) {
         fs::create_directory(d / "usb");
         put(d / "usb" / "backup.json", "old");
         fs::permissions(d / "usb" / "backup.json", private_file);
         fs::create_symlink("usb/backup.json", d / "step.json");
         fs::create_symlink(d / "step.json", d / "backup.json");
         return d / "backup.json";
       },
       [&](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "backup.json"));
         EXPECT_TRUE(fs::is_symlink(d / "step.json"));
         EXPECT_EQ(fs::status(d / "usb" / "backup.json").permissions(), private_file);
         EXPECT_EQ(names_in(d), (std::set<std::string>{"backup.json", "step.json", "usb"}));
         EXPECT_EQ(names_in(d / "usb"), std::set<std::string>{"backup.json"});
       },
       "usb/backup.json"},
      {"a \"..\" after a link goes up from the folder it names",
       [&](const fs::path& d) {
         fs::create_directories(d / "usb" / "inner");
         put(d / "usb" / "backup.json", "old");
         fs::create_symlink("usb/inner", d / "step");
         return d / "step" / ".." / "backup.json";
       },
       [&](const fs::path& d) {
         EXPECT_EQ(names_in(d), (std::set<std::string>{"step", "usb"}));
         EXPECT_EQ(names_in(d / "usb"), (std::set<std::string>{"backup.json", "inner"}));
       },
       "usb/backup.json"},
      {"a \"..\" at the root stays there",
       [&](const fs::path& d) {
         put(d / "backup.json", "old");
         return fs::path("/../..") / d.relative_path() / "backup.json";
       },
       [&](const fs::path& d) { EXPECT_EQ(names_in(d), std::set<std::string>{"backup.json"}); }, "backup.json"},
      {"a killed export of any name goes, nothing else",
       [&](const fs::path& d) {
         put(d / "nuvel-backup-20261217.json", "old");
         put(d / picked_leftover("nuvel-backup-20261216.json", ended), "48 MB of yesterday");
         put(d / picked_leftover("notes.json", ::getppid()), "a live write");
         put(d / temporary_of("nuvel-sync-peer.json", ended), "another device's sync file");
         put(d / ".notes.json.tmp", "not ours");
         for (const std::string& name : names_in(d)) changed_ago(d / name, kOld);
         return d / "nuvel-backup-20261217.json";
       },
       [&](const fs::path& d) {
         EXPECT_EQ(names_in(d),
                   (std::set<std::string>{"nuvel-backup-20261217.json", picked_leftover("notes.json", ::getppid()),
                                          temporary_of("nuvel-sync-peer.json", ended), ".notes.json.tmp"}));
       },
       "nuvel-backup-20261217.json"},
      {"a name of 255 bytes",
       [&](const fs::path& d) {
         put(d / long_name, "old");
         return d / long_name;
       },
       [&](const fs::path& d) { EXPECT_EQ(names_in(d), std::set<std::string>{long_name}); }, nullptr},
      {"a name of 255 bytes with a character of two",
       [&](const fs::path& d) {
         put(d / long_accented, "old");
         return d / long_accented;
       },
       [&](const fs::path& d) { EXPECT_EQ(names_in(d), std::set<std::string>{long_accented}); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    const fs::path picked = c.set_up(dir.path());
    const fs::path target = c.target ? dir.path() / c.target : picked;
    const std::set<std::string> before = names_in(dir.path());
    {
      const testkit::FileSizeLimit full_disk(4096);
      auto failed = write_picked_file(picked, std::string(10000, 'x'));
      ASSERT_FALSE(failed.ok());
      EXPECT_EQ(failed.error().text(), "File too large");
    }
    EXPECT_EQ(content_of(target), "old");
    // The cut write's own temporary is gone too.
    for (const std::string& name : names_in(dir.path())) EXPECT_TRUE(before.count(name)) << name;

    ASSERT_TRUE(write_picked_file(picked, "new").ok());
    EXPECT_EQ(content_of(target), "new");
    c.check(dir.path());
  }
}

TEST(PickedFile, ANewFileTakesTheUsualModeAndABrokenLinkItsTarget) {
  testkit::TempDir dir;
  const mode_t mask = ::umask(027);
  fs::create_symlink("made.json", dir.path() / "link.json");
  ASSERT_TRUE(write_picked_file(dir.path() / "link.json", "new").ok());
  ::umask(mask);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.json"));
  EXPECT_EQ(content_of(dir.path() / "made.json"), "new");
  EXPECT_EQ(fs::status(dir.path() / "made.json").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_symlink("loop-b", dir.path() / "loop-a");
  fs::create_symlink("loop-a", dir.path() / "loop-b");
  auto looped = write_picked_file(dir.path() / "loop-a", "x");
  ASSERT_FALSE(looped.ok());
  EXPECT_EQ(looped.error().text(), "Too many levels of symbolic links");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"link.json", "loop-a", "loop-b", "made.json"}));
}

// In a folder of the user's, which a sync client may share with other
// computers, only what is unmistakably a killed export of ours goes: the
// marked form, of a writer not running here, that has lain untouched for a
// day. A fresh one may be another computer's export in progress, whose
// process number means nothing here.
TEST(PickedFile, ClearsOnlyAnOldMarkedLeftoverOfAWriterThatEnded) {
  using std::chrono::hours;
  using std::chrono::minutes;
  const pid_t ended = testkit::ended_process();
  struct Leftover {
    std::string name;
    minutes ago;
    bool goes;
  };
  const Leftover leftovers[] = {
      {picked_leftover("notes.txt", ended), kOld, true},
      {picked_leftover("nuvel-backup-20261216.json", ended), hours(24 * 30), true},
      {picked_leftover("notes.txt", ended, 1), minutes(1), false},
      {picked_leftover("notes.txt", ended, 2), hours(23), false},
      // Another computer's clock, ahead of this one's.
      {picked_leftover("notes.txt", ended, 3), -hours(3), false},
      {picked_leftover("notes.txt", ::getppid()), kOld, false},
      // A user's own file named like the older, unmarked form.
      {".notes.txt.2025-05.tmp", kOld, false},
      {temporary_of("notes.txt", ended), kOld, false},
  };
  testkit::TempDir dir;
  put(dir.path() / "notes.txt", "old");
  for (const Leftover& leftover : leftovers) {
    put(dir.path() / leftover.name, "kept as it is");
    changed_ago(dir.path() / leftover.name, leftover.ago);
  }
  ASSERT_TRUE(write_picked_file(dir.path() / "notes.txt", "new").ok());
  EXPECT_EQ(content_of(dir.path() / "notes.txt"), "new");
  const std::set<std::string> left = names_in(dir.path());
  for (const Leftover& leftover : leftovers) {
    EXPECT_EQ(left.count(leftover.name), leftover.goes ? 0u : 1u) << leftover.name;
    if (!leftover.goes) {
      EXPECT_EQ(content_of(dir.path() / leftover.name), "kept as it is") << leftover.name;
    }
  }
  std::size_t kept = 0;
  for (const Leftover& leftover : leftovers) kept += leftover.goes ? 0 : 1;
  EXPECT_EQ(left.size(), 1 + kept);
}

// A link in a folder that is sticky and open to everyone, such as /tmp, is
// followed only when it is the user's or the folder owner's, as the kernel's
// fs.protected_symlinks has it, also where the machine has that switched
// off; a link that another user planted there for a file of the user's, or
// for a folder on the way to one, is refused and every file stays as it was.
TEST(PickedFile, ALinkThatAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "another user's link is made by a chown, which takes root";
  }
  const uid_t me = ::geteuid();
  const uid_t nobody = 65534;
  const uid_t daemon = 1;
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool link_for_the_folder;  // the link names the folder, the path goes on through it
    bool behind_an_own_link;   // the path picked is a link of the user's to the planted one
    bool followed;
  };
  const Case cases[] = {
      {"another's link in /tmp", 01777, me, nobody, false, false, false},
      {"another's link for a folder in /tmp", 01777, me, nobody, true, false, false},
      {"another's link reached through the user's own", 01777, me, nobody, false, true, false},
      {"a link of a third user in another's shared folder", 01777, nobody, daemon, false, false, false},
      {"a link for a folder of a third user in another's shared folder", 01777, nobody, daemon, true, false, false},
      {"the folder owner's link", 01777, nobody, nobody, false, false, true},
      {"the folder owner's link for a folder", 01777, nobody, nobody, true, false, true},
      {"the user's own link in another's shared folder", 01777, nobody, me, false, false, true},
      {"the user's own link for a folder in /tmp", 01777, me, me, true, false, true},
      {"another's link in a plain folder", 0755, me, nobody, false, false, true},
      {"another's link for a folder in a plain folder", 0755, me, nobody, true, false, true},
      {"another's link in a folder open to all but not sticky", 0777, me, nobody, false, false, true},
      {"another's link in a sticky folder not open to all", 01775, me, nobody, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    const fs::path home = dir.path() / "home";
    const fs::path shared = dir.path() / "shared";
    const fs::path keys = home / "authorized_keys";
    fs::create_directory(home);
    put(keys, "the user's keys");
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    const fs::path link = shared / (c.link_for_the_folder ? "evil" : "report.json");
    const fs::path link_target = c.link_for_the_folder ? home : keys;
    fs::create_symlink(link_target, link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    fs::path picked = c.link_for_the_folder ? link / "authorized_keys" : link;
    if (c.behind_an_own_link) {
      fs::create_symlink(picked, dir.path() / "report.json");
      picked = dir.path() / "report.json";
    }
    const std::set<std::string> top = names_in(dir.path());

    auto written = write_picked_file(picked, "the backup");
    EXPECT_EQ(written.ok() ? "written" : written.error().text(),
              c.followed ? "written" : std::string(kLinkNotFollowedText) + ": " + link.string());
    EXPECT_EQ(content_of(keys), c.followed ? "the backup" : "the user's keys");
    // Nothing else is written, and no temporary is left anywhere.
    EXPECT_EQ(names_in(home), std::set<std::string>{"authorized_keys"});
    EXPECT_EQ(names_in(shared), std::set<std::string>{link.filename().string()});
    EXPECT_EQ(names_in(dir.path()), top);
    // The link itself is as it was.
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(info.st_uid, c.link_owner);
    EXPECT_EQ(fs::read_symlink(link), link_target);
  }
}

// Another user's folder in a folder everyone may write to, swapped over and
// over for that user's link to a private folder of the user's (one step,
// renameat2's exchange): each export goes wholly into the folder the walk
// judged, or is refused, and no part of it (the cleaning, the temporary, the
// mode taken, the rename) ever happens in the user's folder.
TEST(PickedFile, AFolderSwappedForALinkMidwayNeverSendsTheWriteElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming two other users takes root";
  struct Someone {
    uid_t uid;
    gid_t gid;
  };
  // Copied at once: each look-up reuses the one record the system hands out.
  const auto look_up = [](const char* name) -> std::optional<Someone> {
    const passwd* const found = ::getpwnam(name);
    if (!found) return std::nullopt;
    return Someone{found->pw_uid, found->pw_gid};
  };
  const std::optional<Someone> user = look_up("daemon");
  const std::optional<Someone> other = look_up("nobody");
  if (!user || !other) GTEST_SKIP() << "the users daemon and nobody are missing";
  constexpr int kExports = 2000;
  // Only against a run that never ends: the user's exports end the swapping.
  constexpr long kMostSwaps = 50'000'000;
  const fs::perms private_file = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms export_mode = private_file | fs::perms::group_read;
  const std::string leftover = picked_leftover("notes.json", testkit::ended_process());

  testkit::TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const auto owned = [](const fs::path& path, const Someone& by, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), by.uid, by.gid), 0) << path;
    if (!fs::is_symlink(path)) {
      ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    }
  };
  const fs::path home = dir.path() / "home";
  fs::create_directory(home);
  owned(home, *user, 0700);
  put(home / "out.json", "the user's own");
  owned(home / "out.json", *user, 0600);
  put(home / leftover, "kept");
  changed_ago(home / leftover, kOld);
  owned(home / leftover, *user, 0600);
  const fs::path shared = dir.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path theirs = shared / "bob";
  const fs::path link = shared / "swap";
  fs::create_directory(theirs);
  owned(theirs, *other, 0777);
  put(theirs / "out.json", "an earlier export");
  owned(theirs / "out.json", *user, 0640);
  put(theirs / leftover, "a killed export");
  changed_ago(theirs / leftover, kOld);
  owned(theirs / leftover, *user, 0600);
  fs::create_symlink(home, link);
  owned(link, *other, 0);
  for (int swap = 0; swap < 2; ++swap) {
    if (::renameat2(AT_FDCWD, theirs.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0)
      GTEST_SKIP() << "no exchange of two names here: " << std::strerror(errno);
  }
  ASSERT_FALSE(HasFailure()) << "the folders were not set up";

  struct Race {
    std::atomic<long> swaps;
    std::atomic<bool> swapping;
    std::atomic<bool> exported;
    int written, refused, failed, last_written;
    char failure[256];
  };
  // Shared with both children, which write their side of it.
  const std::unique_ptr<void, void (*)(void*)> shared_memory(
      ::mmap(nullptr, sizeof(Race), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0),
      [](void* at) { ::munmap(at, sizeof(Race)); });
  ASSERT_NE(shared_memory.get(), MAP_FAILED);
  Race& race = *new (shared_memory.get()) Race{};
  const auto become = [](const Someone& who) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(who.gid, who.gid, who.gid) == 0 &&
           ::setresuid(who.uid, who.uid, who.uid) == 0;
  };
  race.swapping = true;
  const pid_t attacker = ::fork();
  if (attacker == 0) {
    bool swapped = become(*other);
    for (long swap = 0; swapped && swap < kMostSwaps && !race.exported; ++swap) {
      swapped = ::renameat2(AT_FDCWD, theirs.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0;
      race.swaps = swap + 1;
    }
    race.swapping = false;
    ::_exit(swapped ? 0 : 2);
  }
  ASSERT_GT(attacker, 0);
  const pid_t exporter = ::fork();
  if (exporter == 0) {
    if (!become(*user)) ::_exit(2);
    const std::string refusal = std::string(kLinkNotFollowedText) + ": " + theirs.string();
    for (int number = 0; number < kExports; ++number) {
      // Each export starts after at least one more swap, so that the walks
      // meet the folder and the link at every stage of a swap.
      const long seen = race.swaps;
      for (long wait = 0; wait < kMostSwaps && race.swaps == seen && race.swapping; ++wait) ::sched_yield();
      auto written = write_picked_file(theirs / "out.json", "export " + std::to_string(number));
      if (written.ok()) {
        ++race.written;
        race.last_written = number;
      } else if (written.error().text() == refusal) {
        ++race.refused;
      } else if (race.failed++ == 0) {
        std::snprintf(race.failure, sizeof race.failure, "%s", written.error().text().c_str());
      }
    }
    ::_exit(0);
  }
  int exported_status = -1;
  if (exporter > 0) ::waitpid(exporter, &exported_status, 0);
  race.exported = true;
  int attacked_status = -1;
  ::waitpid(attacker, &attacked_status, 0);
  ASSERT_EQ(exported_status, 0);
  ASSERT_EQ(attacked_status, 0);

  EXPECT_EQ(race.failed, 0) << race.failure;
  EXPECT_EQ(race.written + race.refused + race.failed, kExports);
  // Both sides of the race came about: the exports into the other user's
  // real folder still go through.
  EXPECT_GT(race.written, 0);
  EXPECT_GT(race.refused, 0);
  // The user's folder is as it was: the file byte for byte and its mode, the
  // leftover there (not the folder the cleaning held), and no temporary.
  EXPECT_EQ(content_of(home / "out.json"), "the user's own");
  EXPECT_EQ(fs::status(home / "out.json").permissions(), private_file);
  EXPECT_EQ(names_in(home), (std::set<std::string>{"out.json", leftover}));
  // The other user's real folder, under whichever name the swaps left it,
  // holds the last export, with the mode of the file it replaced; the
  // leftover there went, and so did every temporary.
  const fs::path real = fs::is_symlink(theirs) ? link : theirs;
  EXPECT_EQ(content_of(real / "out.json"), "export " + std::to_string(race.last_written));
  EXPECT_EQ(fs::status(real / "out.json").permissions(), export_mode);
  EXPECT_EQ(names_in(real), std::set<std::string>{"out.json"});
}

// As many links in a row as the system's own open follows, and no more.
TEST(PickedFile, FollowsAsManyLinksAsTheSystemDoes) {
  testkit::TempDir dir;
  const auto chain = [&dir](const std::string& name, int links) {
    const fs::path folder = dir.path() / name;
    fs::create_directory(folder);
    put(folder / "file.json", "old");
    for (int link = 1; link <= links; ++link)
      fs::create_symlink(link == links ? "file.json" : "link" + std::to_string(link + 1),
                         folder / ("link" + std::to_string(link)));
    return folder / "link1";
  };
  const auto opens = [](const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
  };
  const fs::path forty = chain("forty", 40);
  ASSERT_EQ(opens(forty), 0);
  ASSERT_TRUE(write_picked_file(forty, "new").ok());
  EXPECT_EQ(content_of(dir.path() / "forty" / "file.json"), "new");
  EXPECT_EQ(names_in(dir.path() / "forty").size(), 41u);

  const fs::path forty_one = chain("forty-one", 41);
  ASSERT_EQ(opens(forty_one), ELOOP);
  auto refused = write_picked_file(forty_one, "new");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), "Too many levels of symbolic links");
  EXPECT_EQ(content_of(dir.path() / "forty-one" / "file.json"), "old");
  EXPECT_EQ(names_in(dir.path() / "forty-one").size(), 42u);
}

// A final name too long to fit beside the stamp is cut between characters:
// a character of two, three or four bytes that stands across the cut goes
// whole, whatever the length of the process number and the kind.
TEST(TemporaryName, ACutFallsBetweenCharacters) {
  constexpr std::size_t longest = 255;
  const std::uint64_t processes[] = {7, 48213, 4194304, std::numeric_limits<std::uint64_t>::max()};
  const std::string characters[] = {"\xc3\xb1", "\xe2\x82\xac", "\xf0\x9f\x93\x81"};  // ñ € 📁
  for (const std::uint64_t process : processes) {
    for (const TemporaryKind kind : {TemporaryKind::own, TemporaryKind::picked}) {
      // Where the cut falls, from a name of one-byte characters.
      const auto plain = parse_temporary_name(temporary_name(std::string(300, 'n'), process, 12, kind, longest));
      ASSERT_TRUE(plain);
      const std::size_t cut = plain->final_name.size();
      for (const std::string& character : characters) {
        for (std::size_t before = 1; before < character.size(); ++before) {
          const std::string kept(cut - before, 'n');
          const std::string name = kept + character + std::string(40, 'x') + ".json";
          const std::string temporary = temporary_name(name, process, 12, kind, longest);
          SCOPED_TRACE(temporary);
          EXPECT_FALSE(find_utf8_fault(temporary));
          EXPECT_LE(temporary.size(), longest);
          const auto parsed = parse_temporary_name(temporary);
          ASSERT_TRUE(parsed);
          EXPECT_EQ(parsed->final_name, kept);
          EXPECT_EQ(parsed->process, process);
          EXPECT_EQ(parsed->kind, kind);
        }
      }
    }
  }
}

TEST(AtomicWriter, TheTargetChangesOnlyAtTheCommit) {
  testkit::TempDir dir;
  const fs::path file = dir.path() / "upload";
  put(file, "old");
  {
    auto writer = AtomicWriter::open(file);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->append("first ").ok());
    ASSERT_TRUE(writer->append("second").ok());
    EXPECT_EQ(writer->size(), 12u);
    EXPECT_EQ(content_of(file), "old");
    EXPECT_EQ(hidden_in(dir.path()).size(), 1u);
    ASSERT_TRUE(writer->commit().ok());
    EXPECT_FALSE(writer->append("more").ok());
    EXPECT_FALSE(writer->commit().ok());
  }
  EXPECT_EQ(content_of(file), "first second");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"upload"});
}

TEST(AtomicWriter, OneLeftWithoutACommitRemovesItsTemporary) {
  testkit::TempDir dir;
  const fs::path file = dir.path() / "upload";
  put(file, "old");
  {
    auto writer = AtomicWriter::open(file);
    ASSERT_TRUE(writer.ok());
    ASSERT_TRUE(writer->append("cut short").ok());
    // Moved, the temporary belongs to the new owner alone.
    AtomicWriter moved = std::move(*writer);
    EXPECT_EQ(moved.size(), 9u);
  }
  EXPECT_EQ(content_of(file), "old");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"upload"});
}

TEST(AtomicWriter, ANameThatALeftoverTakesIsSkipped) {
  testkit::TempDir dir;
  // Every name this process would try first, as a killed process of the
  // same number would have left them.
  for (int count = 0; count < 50; ++count) put(dir.path() / temporary_of("f", ::getpid(), count), "");
  ASSERT_TRUE(write_file_atomically(dir.path() / "f", "ok").ok());
  EXPECT_EQ(content_of(dir.path() / "f"), "ok");
}

TEST(CheckedRead, OnlyARegularFileWithinItsBudget) {
  testkit::TempDir dir;
  put(dir.path() / "ten", "0123456789");
  put(dir.path() / "empty", "");
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink(dir.path() / "ten", dir.path() / "link");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uint64_t budget;
    const char* expected;  // the content, or the error after "!"
  };
  const Case cases[] = {
      {"ten", 10, "0123456789"},
      {"ten", 9, "!File too large"},
      {"empty", 0, ""},
      {"missing", 10, "!No such file or directory"},
      {"folder", 10, "!Is a directory"},
      {"link", 10, "!Too many levels of symbolic links"},
      // Refused at once: never waits for a writer to open the other end.
      {"fifo", 10, "!Operation not supported"},
  };
  for (const Case& c : cases) {
    auto read = read_file(dir.path() / c.name, c.budget);
    const std::string got = read ? *read : "!" + read.error().text();
    EXPECT_EQ(got, c.expected) << c.name;
  }

  auto absent = read_file_if_present(dir.path() / "missing", 10);
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->has_value());
  auto present = read_file_if_present(dir.path() / "ten", 10);
  ASSERT_TRUE(present.ok() && present->has_value());
  EXPECT_EQ(**present, "0123456789");
  EXPECT_FALSE(read_file_if_present(dir.path() / "link", 10).ok());
  EXPECT_FALSE(read_file_if_present(dir.path() / "ten", 5).ok());
}

TEST(CheckedRead, ATextMustBeUtf8) {
  testkit::TempDir dir;
  put(dir.path() / "bad", "ab\xff");
  put(dir.path() / "good", "año");
  auto bad = read_text_file(dir.path() / "bad", 100);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().text(), "invalid utf-8 sequence of 1 bytes from index 2");
  EXPECT_EQ(*read_text_file(dir.path() / "good", 100), "año");
}

TEST(FolderListing, EachEntryOwnKindAndOnlyUtf8Names) {
  testkit::TempDir dir;
  put(dir.path() / "file", "");
  fs::create_directory(dir.path() / "folder");
  fs::create_symlink(dir.path() / "folder", dir.path() / "link");
  put(dir.path() / "bad\xff", "");
  fs::create_directory(dir.path() / "\xc3(");
  std::vector<std::string> not_utf8;
  auto entries = list_folder(dir.path(), &not_utf8);
  ASSERT_TRUE(entries.ok());
  std::map<std::string, EntryKind> kinds;
  for (const FolderEntry& entry : *entries) kinds[entry.name] = entry.kind;
  EXPECT_EQ(kinds, (std::map<std::string, EntryKind>{
                       {"file", EntryKind::regular}, {"folder", EntryKind::directory}, {"link", EntryKind::other}}));
  // The names passed over, byte for byte, whatever their kind.
  EXPECT_EQ(std::set<std::string>(not_utf8.begin(), not_utf8.end()), (std::set<std::string>{"bad\xff", "\xc3("}));
  EXPECT_EQ(not_utf8.size(), 2u);
  EXPECT_FALSE(list_folder(dir.path() / "missing").ok());
}

// Leftovers of writers that are gone go; a write in progress, in another
// process or in this one, stays, and so does anything not ours.
TEST(StaleTemporaries, OnlyWhatAnEndedWriterLeftGoes) {
  testkit::TempDir dir;
  const fs::path folder = dir.path();
  auto own = [](std::string_view final_name) { return final_name.substr(0, 5) == "mine-"; };

  testkit::WriterInAnotherProcess live(folder / "mine-live");
  ASSERT_TRUE(live.ready());
  testkit::WriterInAnotherProcess killed(folder / "mine-killed");
  ASSERT_TRUE(killed.ready());
  killed.kill();
  auto here = AtomicWriter::open(folder / "mine-here");
  ASSERT_TRUE(here.ok());
  const std::set<std::string> open_now = hidden_in(folder);
  ASSERT_EQ(open_now.size(), 3u);

  const pid_t ended = testkit::ended_process();
  const std::set<std::string> gone = {temporary_of("mine-a", ended), temporary_of("mine-a.nuvel_bk", ended, 7),
                                      // this process's number, but no write of it is open
                                      temporary_of("mine-b", ::getpid(), 9999)};
  const std::set<std::string> kept = {temporary_of("theirs", ended), ".mine-a.tmp", ".mine-a.x-1.tmp",
                                      "mine-a." + std::to_string(ended) + "-0.tmp", "mine-a",
                                      // a picked file's, in a folder of the user's that holds a file of our names
                                      picked_leftover("mine-a", ended)};
  for (const auto& name : gone) put(folder / name, "");
  for (const auto& name : kept) put(folder / name, "");
  fs::create_directory(folder / temporary_of("mine-folder", ended));

  remove_stale_temporaries(folder, own);
  const auto left = names_in(folder);
  for (const auto& name : gone) EXPECT_FALSE(left.count(name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(left.count(name)) << name;
  EXPECT_TRUE(left.count(temporary_of("mine-folder", ended)));
  std::size_t open_left = 0;
  for (const auto& name : open_now) open_left += left.count(name);
  // The killed writer's temporary went; the live one and this process's stayed.
  EXPECT_EQ(open_left, 2u);
  ASSERT_TRUE(here->append("done").ok());
  ASSERT_TRUE(here->commit().ok());
  EXPECT_EQ(content_of(folder / "mine-here"), "done");

  live.kill();
  remove_stale_temporaries(folder, own);
  for (const auto& name : open_now) EXPECT_FALSE(names_in(folder).count(name)) << name;
}

// A process in another container shares the folder but not the process
// numbers: its write in progress looks like an ended one's by its name, and
// is known by the file it holds open.
TEST(StaleTemporaries, AWriteStillHeldOpenStaysWhateverItsName) {
  testkit::TempDir dir;
  testkit::WriterInAnotherProcess elsewhere(dir.path() / "mine");
  ASSERT_TRUE(elsewhere.ready());
  const auto open_now = hidden_in(dir.path());
  ASSERT_EQ(open_now.size(), 1u);
  const std::string as_if_ended = temporary_of("mine", testkit::ended_process());
  fs::rename(dir.path() / *open_now.begin(), dir.path() / as_if_ended);
  auto own = [](std::string_view final_name) { return final_name == "mine"; };
  remove_stale_temporaries(dir.path(), own);
  EXPECT_TRUE(fs::exists(dir.path() / as_if_ended));
  elsewhere.kill();
  remove_stale_temporaries(dir.path(), own);
  EXPECT_FALSE(fs::exists(dir.path() / as_if_ended));
}

}  // namespace
}  // namespace nuvel::files
