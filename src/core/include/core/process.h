#pragma once
// What every executable of the program sets up in its own process before
// anything else, and what a child it starts gets back: one place, so the
// window, the dev host and the test programs run alike.

namespace nuvel {

// Called first thing in main, before any thread starts, so that every thread
// inherits it. A write past the file-size limit (`ulimit -f`, set by some
// session managers, batch systems and shells) then fails with EFBIG ("File
// too large"), which the file writer and the database answer as a failure
// that leaves the old file and the data whole, instead of SIGXFSZ ending the
// process halfway through a write.
void prepare_process();

// What such a write answers, from the file writer and the database alike: the
// system's words for EFBIG as the C locale has them, whatever locale the
// window took from the desktop, so the interface knows them and words them in
// the user's language.
inline constexpr const char* kFileTooLargeText = "File too large";

// For a child process between fork and exec, where only async-signal-safe
// calls may run: another program gets the default handling of the signals
// that prepare_process ignores, as if this program had not started it.
void restore_child_signals();

}  // namespace nuvel
