#pragma once
// The tests' own HTTPS server (scripted_server.py) as a child process that
// ends with the test: its standard input is a pipe that closes on exit.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>

#include "core/json.h"

extern char** environ;

namespace nuvel::testkit {

class ScriptedServer {
 public:
  // `kind`: "expired" (self-signed, expired, for another host) or "issued"
  // (for localhost, issued by the roots it names).
  explicit ScriptedServer(const char* kind) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::string script = NUVEL_SYNC_TEST_DIR "/scripted_server.py";
    char* argv[] = {const_cast<char*>("python3"), script.data(), const_cast<char*>(kind), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ) != 0) throw std::runtime_error("no python3");
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    stdin_ = to_child[1];
    std::string line;
    char c;
    while (read(from_child[0], &c, 1) == 1 && c != '\n') line += c;
    close(from_child[0]);
    info_ = parse_json(line).value_or(Json());
    if (!info_.is_object()) {
      stop();
      throw std::runtime_error("the scripted server did not start");
    }
  }
  ~ScriptedServer() { stop(); }

  int port() const { return info_["port"].get<int>(); }
  int silent_port() const { return info_["silent_port"].get<int>(); }
  int proxy_port() const { return info_["proxy_port"].get<int>(); }
  std::string huella() const { return info_["huella"].get<std::string>(); }
  std::string roots() const { return info_["roots"].is_string() ? info_["roots"].get<std::string>() : ""; }
  std::string url(const std::string& path, const char* host = "127.0.0.1") const {
    return "https://" + std::string(host) + ":" + std::to_string(port()) + path;
  }

 private:
  void stop() {
    if (stdin_ >= 0) close(stdin_);
    stdin_ = -1;
    if (pid_ > 0) {
      // It cleans up and ends when its input closes; a stuck one is killed.
      bool ended = false;
      for (int i = 0; i < 100 && !ended; ++i) {
        ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
        if (!ended) usleep(20'000);
      }
      if (!ended) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  Json info_;
};

}  // namespace nuvel::testkit
