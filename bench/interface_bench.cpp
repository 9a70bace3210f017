// Serving the embedded interface: a repeated request for the largest script
// against one for the small page shell, in process (the lookup the web view's
// requests make) and over the dev host's HTTP server, and what decompressing
// the script at every request cost.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

#include "context/interface_files.h"

using namespace nuvel;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

namespace {

const context::EmbeddedFile& largest_script() {
  static const context::EmbeddedFile* found = [] {
    const context::EmbeddedFile* best = nullptr;
    for (const auto& file : context::embedded_interface_files().files)
      if (file.path.ends_with(".js") && (!best || file.size > best->size)) best = &file;
    return best;
  }();
  return *found;
}

// What the web view's request costs: the answer wraps the bytes in memory.
void lookup(benchmark::State& s, std::string_view path) {
  for (auto _ : s) benchmark::DoNotOptimize(context::lookup_interface_file(path)->bytes.data());
}

void LookupPageShell(benchmark::State& s) { lookup(s, "/"); }
BENCHMARK(LookupPageShell);

void LookupLargestScript(benchmark::State& s) { lookup(s, largest_script().path); }
BENCHMARK(LookupLargestScript);

// What every request of the script cost while files were decompressed per request.
void DecompressLargestScript(benchmark::State& s) {
  const auto& file = largest_script();
  std::string out(file.size, '\0');
  for (auto _ : s) {
    std::size_t size = out.size();
    BrotliDecoderDecompress(file.brotli.size(), reinterpret_cast<const std::uint8_t*>(file.brotli.data()), &size,
                            reinterpret_cast<std::uint8_t*>(out.data()));
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(DecompressLargestScript);

// The dev host on a port of its own, with a throwaway data folder; ended by its id.
class DevHost {
 public:
  DevHost() {
    char folder[] = "/tmp/nuvel-interface-bench-XXXXXX";
    if (!mkdtemp(folder)) return;
    data_dir_ = folder;
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      execl(NUVEL_DEVHOST, NUVEL_DEVHOST, "--data-dir", folder, "--port", "0", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // "nuvel-devhost listening on http://127.0.0.1:PORT/"
    std::string line;
    char c;
    while (line.size() < 200 && read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    auto colon = line.rfind(':');
    if (colon != std::string::npos) port_ = static_cast<unsigned short>(std::atoi(line.c_str() + colon + 1));
  }
  ~DevHost() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!data_dir_.empty()) std::filesystem::remove_all(data_dir_);
  }
  unsigned short port() const { return port_; }

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::string data_dir_;
};

DevHost& dev_host() {
  static DevHost host;
  return host;
}

// Repeated requests over one kept-alive connection, as a browser makes them.
void request_over_http(benchmark::State& s, std::string_view path) {
  if (!dev_host().port()) return s.SkipWithError("the dev host did not start");
  boost::asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), dev_host().port()));
  http::request<http::empty_body> request{http::verb::get, std::string(path), 11};
  request.set(http::field::host, "127.0.0.1");
  // Room for a whole answer: a small buffer makes the client read it a few hundred bytes at a time.
  beast::flat_buffer buffer;
  buffer.reserve(1 << 20);
  for (auto _ : s) {
    http::write(socket, request);
    http::response<http::string_body> response;
    http::read(socket, buffer, response);
    if (response.result() != http::status::ok) return s.SkipWithError("the dev host did not answer 200");
    benchmark::DoNotOptimize(response.body().data());
  }
}

void HttpPageShell(benchmark::State& s) { request_over_http(s, "/"); }
BENCHMARK(HttpPageShell)->UseRealTime();

void HttpLargestScript(benchmark::State& s) { request_over_http(s, largest_script().path); }
BENCHMARK(HttpLargestScript)->UseRealTime();

// Keeps each benchmark's time per iteration, for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* label, const char* a, const char* b) {
    if (reporter.times.count(a) && reporter.times.count(b))
      std::printf("%-52s %6.2fx\n", label, reporter.times[a] / reporter.times[b]);
  };
  std::printf("\nlargest script: %s, %zu bytes\n", std::string(largest_script().path).c_str(), largest_script().size);
  ratio("lookup, largest script / page shell", "LookupLargestScript", "LookupPageShell");
  ratio("over the dev host, largest script / page shell", "HttpLargestScript/real_time", "HttpPageShell/real_time");
  ratio("decompressing the script / looking it up", "DecompressLargestScript", "LookupLargestScript");
  return 0;
}
