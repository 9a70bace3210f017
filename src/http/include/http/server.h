#pragma once
// The one HTTP/1.1 server layer of the program, on Boost.Beast and Asio: the
// dev host's loopback server, and the local sync server over TLS.
//
// A small fixed pool of threads serves every connection; none is given a
// thread of its own. What a client can hold is bounded: open connections, in
// all and per client address, the head's size, the time to open a
// connection, to send a head and to read an answer, the pace of a body, the
// time a connection may sit idle, and each route's body size.
#include <boost/asio/ip/address.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/result.h"

namespace boost::asio::ssl {
class context;
}

namespace nuvel::http {

using RequestHead = boost::beast::http::request_header<>;
using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// Hands a request's answer back to its connection; from any thread, once.
// The layer sets the version, the keep-alive and the length framing.
using Respond = std::function<void(Response)>;

// A request refused from its head alone. With a delay, the answer waits that
// long on a timer of its connection (no thread waits for it), the body unread.
struct Refusal {
  Refusal(Response answer, std::chrono::milliseconds wait = {}) : response(std::move(answer)), delay(wait) {}
  Response response;
  std::chrono::milliseconds delay{0};
};

// A route's head check, given the client's address too. A check that reads
// the head alone fits as well: its refusal is answered at once.
class HeadCheck {
 public:
  using Full = std::function<std::optional<Refusal>(const RequestHead&, const boost::asio::ip::address& peer)>;
  HeadCheck() = default;
  HeadCheck(std::nullptr_t) {}
  template <class F>
  requires std::is_invocable_v<F, const RequestHead&, const boost::asio::ip::address&> HeadCheck(F f)
      : check_(std::move(f)) {}
  template <class F>
  requires std::is_invocable_v<F, const RequestHead&> HeadCheck(F f)
      : check_([f = std::move(f)](const RequestHead& head, const boost::asio::ip::address&) -> std::optional<Refusal> {
          auto refused = f(head);
          if (!refused) return std::nullopt;
          return Refusal(std::move(*refused));
        }) {}

  explicit operator bool() const { return static_cast<bool>(check_); }
  std::optional<Refusal> operator()(const RequestHead& head, const boost::asio::ip::address& peer) const {
    return check_(head, peer);
  }

 private:
  Full check_;
};

// A body taken piece by piece as it arrives, so that a large one is never
// held whole. Its calls run on the connection's thread, one at a time, and
// must not block it for long.
class BodySink {
 public:
  // Destroyed without `finish` when the body breaks off or the connection
  // ends first: what it took is to be dropped.
  virtual ~BodySink() = default;
  // The next piece. False wants no more: the rest is left unread, `finish`
  // follows, and the connection closes after its answer.
  virtual bool write(std::string_view piece) = 0;
  // The body is over (or was refused by `write`): answers the request, whose
  // own body is empty, as a route's `handle` does. The sink is destroyed once
  // this returns, so work that answers later takes along what it needs.
  virtual void finish(Request request, Respond respond) = 0;
};

struct Route {
  // Matched against the path of the request target: the query takes no part.
  std::string target;
  bool prefix = false;  // takes every target that begins with `target`
  // The most body bytes the route reads; a longer body is refused with 413
  // before it is buffered (at once when its length is announced).
  std::size_t body_limit = 1024 * 1024;
  // Judges the head before any byte of the body is read (a login, a caller
  // check), knowing the client's address; a refusal is the answer and the
  // body is never read.
  HeadCheck check;
  // Runs on one of the layer's threads and must not block it: long work goes
  // elsewhere and answers through `respond` later.
  std::function<void(Request, Respond)> handle;
  // When set, no body of this route is held in memory: once `check` has let
  // the head through, the body goes to the sink made from the head, which
  // then answers; made none, the body is read and dropped, and `handle`
  // answers with an empty one. `body_limit` bounds it as before.
  std::function<std::unique_ptr<BodySink>(const RequestHead&)> stream = nullptr;
};

struct Limits {
  // Open connections in all, and from one client address. At either cap the
  // oldest connection that holds no request (still opening, between two
  // requests, or waiting out a slowed refusal) gives way to a new one, so
  // idle sockets cannot keep clients out. When every connection is busy, a
  // new client waits in the listen queue, or, over its address's share, is
  // turned away.
  std::size_t max_connections = 64;
  std::size_t max_connections_per_address = 64;
  std::size_t header_limit = 16 * 1024;
  // From accept to the end of the first request's head, the TLS handshake
  // included: a client that connects has no reason to wait.
  std::chrono::milliseconds opening_timeout{std::chrono::seconds(5)};
  // For a connection that has not begun its next request.
  std::chrono::milliseconds idle_timeout{std::chrono::seconds(30)};
  // From a request's first byte to the end of its head.
  std::chrono::milliseconds header_timeout{std::chrono::seconds(10)};
  // A body must keep coming: one that brings fewer than `body_floor` bytes
  // within a `body_window` is cut. Rated rather than timed whole, so a large
  // upload on a slow network has the time it needs while one that trickles
  // in to hold its place does not.
  std::size_t body_floor = 16 * 1024;
  std::chrono::milliseconds body_window{std::chrono::seconds(10)};
  std::chrono::milliseconds write_timeout{std::chrono::seconds(60)};
  // The pause after an accept fails, so that a process out of descriptors
  // waits for one to free up instead of retrying at full speed.
  std::chrono::milliseconds accept_retry{std::chrono::milliseconds(250)};
  unsigned threads = 2;
};

class Server {
 public:
  // Routes are tried in order; the first whose target matches takes the
  // request. A target no route takes is answered 404 with an empty body.
  // With `tls`, every connection begins with a TLS handshake on that context
  // (held to the opening time-out) and is served encrypted.
  explicit Server(std::vector<Route> routes, Limits limits = {},
                  std::shared_ptr<boost::asio::ssl::context> tls = nullptr);
  ~Server();  // stops without a grace period and waits
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on `address` and `port` (0: any free port) and starts serving;
  // answers the port. Once per server.
  Result<unsigned short> start(const std::string& address, unsigned short port);

  // Stops accepting; an idle connection closes at once, a busy one after
  // answering what is in progress. Connections still open after `grace` are
  // closed. From any thread, also before start; a later call can only
  // shorten the grace period. Called from outside the server's own threads
  // on a started server, it returns once the port is closed.
  void stop(std::chrono::milliseconds grace);

  // Blocks until a stop has closed every connection and the threads ended.
  void wait();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace nuvel::http
