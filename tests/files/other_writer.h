#pragma once
// A write of the file module in progress in another process: a forked child
// opens a writer on the target, appends a part and holds it open until the
// test kills it, which leaves its temporary file behind as a crash would.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "files/files.h"

namespace nuvel::testkit {

class WriterInAnotherProcess {
 public:
  explicit WriterInAnotherProcess(const std::filesystem::path& target) {
    int ready[2], hold[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(hold) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(hold[1]);
      auto writer = files::AtomicWriter::open(target);
      const char opened = writer && writer->append("half written") ? '1' : '0';
      (void)!::write(ready[1], &opened, 1);
      char ignored;
      while (::read(hold[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    hold_ = hold[1];
    char opened = '0';
    ready_ = pid_ > 0 && ::read(ready[0], &opened, 1) == 1 && opened == '1';
    ::close(ready[0]);
  }
  WriterInAnotherProcess(const WriterInAnotherProcess&) = delete;
  WriterInAnotherProcess& operator=(const WriterInAnotherProcess&) = delete;
  ~WriterInAnotherProcess() { kill(); }

  bool ready() const { return ready_; }
  pid_t pid() const { return pid_; }

  // Ends it at once and waits for it, so its number no longer runs.
  void kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (hold_ >= 0) ::close(hold_);
    hold_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool ready_ = false;
};

// The number of a process that has ended (and been waited for).
inline pid_t ended_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

}  // namespace nuvel::testkit
