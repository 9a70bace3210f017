#include "core/process.h"

#include <signal.h>

namespace nuvel {
namespace {

void set_disposition(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void prepare_process() { set_disposition(SIGXFSZ, SIG_IGN); }

// An ignored signal stays ignored across exec, unlike a caught one.
void restore_child_signals() { set_disposition(SIGXFSZ, SIG_DFL); }

}  // namespace nuvel
