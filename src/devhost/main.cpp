// nuvel-devhost --data-dir DIR (--batch | --port N) [--test-hooks]
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "app/command_table.h"
#include "app/setup_steps.h"
#include "core/process.h"
#include "core/setup.h"
#include "core/text.h"
#include "host.h"
#include "shell/desktop_session.h"

namespace {

int usage() {
  std::cerr << "usage: nuvel-devhost --data-dir DIR (--batch | --port N) [--test-hooks]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  nuvel::prepare_process();
  std::string data_dir;
  bool batch = false;
  bool test_hooks = false;
  std::optional<std::int64_t> port;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that takes a value but comes last fails this test and falls through to the usage
    // text, so argv is not read past its end.
    if (arg == "--data-dir" && i + 1 < argc)
      data_dir = argv[++i];
    else if (arg == "--batch")
      batch = true;
    else if (arg == "--test-hooks")
      test_hooks = true;
    else if (arg == "--port" && i + 1 < argc) {
      port = nuvel::parse_i64_strict(argv[++i]);
      // The upper bound keeps the later cast to unsigned short lossless: 65535 passes and 65536
      // gets the usage text. Port 0 is accepted.
      if (!port || *port < 0 || *port > 65535) return usage();
    } else
      return usage();
  }
  // Exactly one mode must be chosen: with both, true == true, and with neither, false == false, so
  // each ends in usage.
  if (data_dir.empty() || batch == port.has_value()) return usage();

  nuvel::devhost::Host host;
  host.table = nuvel::build_command_table();
  if (test_hooks) nuvel::devhost::add_test_hooks(host.table);
  host.app.data_dir = data_dir;
  host.app.gnome_session = nuvel::shell::gnome_session();
  auto state = nuvel::setup_core(data_dir, nuvel::app_setup_steps());
  if (!state) {
    std::cerr << state.error().text() << "\n";
    return nuvel::kStartupFailureStatus;
  }
  host.state = std::move(state.value());

  // The port is dereferenced only when batch is false, and the check after the loop proved that it
  // then has a value.
  int status =
      batch ? nuvel::devhost::run_batch(host) : nuvel::devhost::run_http(host, static_cast<unsigned short>(*port));
  host.finish();
  return status;
}
