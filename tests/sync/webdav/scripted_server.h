#pragma once
// The tests' own HTTPS server (scripted_server.py) as a child process that
// ends with the test: its standard input is a pipe that closes on exit.
#include <chrono>
#include <stdexcept>
#include <string>

#include "core/json.h"
#include "sync/child_process.h"

namespace nuvel::testkit {

class ScriptedServer {
 public:
  // `kind`: "expired" (self-signed, expired, for another host) or "issued"
  // (for localhost, issued by the roots it names).
  explicit ScriptedServer(const char* kind)
      : child_({"python3", NUVEL_SYNC_TEST_DIR "/webdav/scripted_server.py", kind}, std::chrono::seconds(2)) {
    if (!child_.started()) throw std::runtime_error("no python3");
    const std::string output = child_.read_until("\n", std::chrono::seconds(30));
    info_ = parse_json(output.substr(0, output.find('\n'))).value_or(Json());
    if (!info_.is_object()) throw std::runtime_error("the scripted server did not start");
  }

  int port() const { return info_["port"].get<int>(); }
  int silent_port() const { return info_["silent_port"].get<int>(); }
  int proxy_port() const { return info_["proxy_port"].get<int>(); }
  std::string huella() const { return info_["huella"].get<std::string>(); }
  std::string roots() const { return info_["roots"].is_string() ? info_["roots"].get<std::string>() : ""; }
  std::string url(const std::string& path, const char* host = "127.0.0.1") const {
    return "https://" + std::string(host) + ":" + std::to_string(port()) + path;
  }

 private:
  ChildProcess child_;
  Json info_;
};

}  // namespace nuvel::testkit
