// What one upload to the local sync server costs in memory: the peak growth
// of this process's resident set while curl, another process, uploads a body
// over loopback HTTPS, beside the bare cost of holding that body whole once.
//   local-server-upload [MiB]      (default 25)
// The peak is Linux's VmHWM, reset before each measurement; a small upload
// first, so what any request costs is measured apart from the body's size.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "local_server/serving.h"
#include "sync/local_server.h"
#include "testkit/basics.h"
#include "transfer/sync_files.h"

using namespace nuvel;
using namespace nuvel::sync;
namespace fs = std::filesystem;

namespace {

long status_kib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size() + 1);
  throw std::runtime_error(std::string("no ") + field + " in /proc/self/status");
}

// The peak since now; writing 5 to clear_refs resets it (Linux 4.0 and later).
void reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  if (!clear.flush()) throw std::runtime_error("cannot reset the peak resident set");
}

// How far the peak rose above the resident set of the moment before `work`.
template <class Work>
double peak_growth_mib(Work&& work) {
  reset_peak();
  const long before = status_kib("VmRSS:");
  work();
  return (status_kib("VmHWM:") - before) / 1024.0;
}

int upload(unsigned short port, const fs::path& body, const std::string& name) {
  const std::string command =
      "curl -s -o /dev/null -w '%{http_code}' --max-time 120 -k -u nuvel:bench -X PUT "
      "--data-binary '@" +
      body.string() + "' https://127.0.0.1:" + std::to_string(port) + "/" + name;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run curl");
  char code[8] = {0};
  const std::size_t n = std::fread(code, 1, sizeof code - 1, pipe);
  ::pclose(pipe);
  return std::atoi(std::string(code, n).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 25;
  const std::size_t size = mib * 1024 * 1024;
  testkit::TempDir dir;
  ServingOptions options;
  options.address = "127.0.0.1";
  auto server = start_local_server(dir.path(), 0, "bench", options);
  if (!server) {
    std::cerr << server.error().text() << "\n";
    return 1;
  }
  const unsigned short port = (*server)->puerto;
  const fs::path small = dir.path() / "small", large = dir.path() / "large";
  std::ofstream(small, std::ios::binary) << std::string(1024, 's');
  std::ofstream(large, std::ios::binary) << std::string(size, 'l');
  const std::string name = transfer::own_sync_file_name("bench");

  // Warm: the first connection makes the TLS and thread state that every
  // later one reuses.
  upload(port, small, name);
  int status = 0;
  const double any = peak_growth_mib([&] { status = upload(port, small, name); });
  if (status != 201) throw std::runtime_error("the small upload answered " + std::to_string(status));
  const double body = peak_growth_mib([&] { status = upload(port, large, name); });
  if (status != 201) throw std::runtime_error("the large upload answered " + std::to_string(status));
  if (fs::file_size(server_files(dir.path()).compartido / name) != size)
    throw std::runtime_error("the large upload was not stored whole");
  // The bare baseline: the body held whole once, as a buffering server would.
  const double whole = peak_growth_mib([&] {
    std::string held(size, 'h');
    if (held[size / 2] != 'h') std::abort();
  });

  std::printf("resident set while idle: %.1f MiB\n", status_kib("VmRSS:") / 1024.0);
  std::printf("peak growth, 1 KiB upload: %.1f MiB\n", any);
  std::printf("peak growth, %zu MiB upload: %.1f MiB\n", mib, body);
  std::printf("peak growth, the %zu MiB body held whole once (bare baseline): %.1f MiB\n", mib, whole);
  std::printf("upload / held whole: %.2f\n", body / whole);
  stop_local_server(**server);
  return 0;
}
