/*
 * Prepares the process, then hands the system run_app's exit status.
 */
#include "core/process.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
  nuvel::prepare_process();
  return nuvel::shell::run_app(argc, argv);
}
