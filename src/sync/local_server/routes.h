#pragma once
// The local server's request handling: the Basic login, "/" as the shared
// folder (PROPFIND lists it, MKCOL makes it) and "/NAME" as one sync file in
// it (GET downloads, PUT uploads). Pure functions of the request and the
// folder, so the rules are tried without a network.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "http/server.h"

namespace nuvel::sync {

struct EstadoRutas {
  std::filesystem::path carpeta_compartida;
  std::string usuario_fijo;
  std::shared_ptr<const std::string> password_servidor;
};

bool check_basic_auth(const EstadoRutas& state, const http::RequestHead& head);

// Which file a target names: the one path segment after "/", percent-decoded
// (the query left out). Nothing for a target of more segments.
struct FileTarget {
  std::string nombre;
  bool decodes = true;  // the decoded bytes are UTF-8
};
std::optional<FileTarget> file_target(std::string_view target);

// Everything a handler answers before it touches a file: 404 for a path the
// server does not serve, 400 for a segment that is not UTF-8, 401 without the
// login. Judged from the head alone, so a refused body is never read.
std::optional<http::Response> refuse_from_head(const EstadoRutas& state, const http::RequestHead& head);

// How bad logins are slowed: so many may fail within the window; each
// further refusal within it waits twice as long as the one before, from the
// first delay up to the longest.
struct LoginPace {
  std::size_t free_failures = 5;
  std::chrono::seconds window{60};
  std::chrono::milliseconds first_delay{2000};
  std::chrono::milliseconds longest_delay{8000};
};

// Slows guessing, per client address. Only refusals wait: a right login is
// answered at once and clears the address's count, and other addresses keep
// their own.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kAddressesKept = 4096;

  explicit LoginThrottle(LoginPace pace = {}) : pace_(pace) {}

  // Records one bad login and answers how long its refusal waits.
  std::chrono::milliseconds failed(const boost::asio::ip::address& peer, Clock::time_point now);
  void succeeded(const boost::asio::ip::address& peer);

 private:
  const LoginPace pace_;
  std::mutex mutex_;
  std::map<boost::asio::ip::address, std::deque<Clock::time_point>> failures_;
};

// The head check of both routes: refuse_from_head, with bad logins (wrong
// credentials presented; a request without any is only asked for them)
// counted and slowed per address.
std::optional<http::Refusal> check_head(const EstadoRutas& state, LoginThrottle& throttle,
                                        const http::RequestHead& head, const boost::asio::ip::address& peer,
                                        LoginThrottle::Clock::time_point now);

http::Response handle_sync_folder(const EstadoRutas& state, const http::Request& request);
// Every request for one file but the upload of a sync file, whose body the
// route hands to receive_sync_file instead.
http::Response handle_sync_file(const EstadoRutas& state, const http::Request& request);

// Runs work that waits on the disk off the server's own threads.
using RunElsewhere = std::function<void(std::function<void()>)>;

// Where the body of a PUT of a sync file goes once the head check let it
// through: into a temporary file beside the name, which replaces the file
// only when the body is whole (answered 201; any failure of the file system
// 500). None for every other request, whose body is then dropped unread.
std::unique_ptr<http::BodySink> receive_sync_file(const EstadoRutas& state, const http::RequestHead& head,
                                                  RunElsewhere elsewhere);

}  // namespace nuvel::sync
