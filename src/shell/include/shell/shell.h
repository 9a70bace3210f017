#pragma once
// The desktop shell: the program's entry on each platform. One implementation
// per platform folder (gtk/ for Linux desktops); each opens window `main` on
// the embedded interface, runs the set-up and serves the page's calls.
namespace nuvel::shell {

// Runs the application to its end and answers the process status: 0 when it
// ends normally (also a second launch that handed over), 101 when start-up
// stops on a failure.
int run_app(int argc, char** argv);

}  // namespace nuvel::shell
