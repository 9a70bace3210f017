#include "http/server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <future>
#include <map>
#include <thread>

#include "session.h"

namespace nuvel::http {

using detail::Connection;
namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Server::State {
  State(std::vector<Route> routes, Limits limits, std::shared_ptr<net::ssl::context> tls_) : tls(std::move(tls_)) {
    shared.routes = std::move(routes);
    shared.limits = limits;
    shared.ended = [this](std::uint64_t id) { connection_ended(id); };
    shared.yielding = [this] { connection_yielding(); };
  }

  void accept();
  void accept_one();
  template <class Stream, class... Args>
  void start_session(std::uint64_t id, const net::ip::address& peer, Args&&... args) {
    auto session = std::make_shared<detail::Session<Stream>>(shared, id, std::forward<Args>(args)...);
    connections.emplace(id, Open{session, peer});
    ++holding;
    session->start();
  }
  void on_accept(beast::error_code ec, tcp::socket socket);
  bool make_room(const net::ip::address* from);
  std::size_t held_by(const net::ip::address& peer) const;
  void begin_stop(std::chrono::milliseconds grace);
  void connection_ended(std::uint64_t id);
  void connection_yielding();
  void stopped_if_empty();

  detail::Shared shared;
  std::shared_ptr<net::ssl::context> tls;  // none: plain HTTP
  net::io_context io{static_cast<int>(shared.limits.threads)};
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work{io.get_executor()};
  // The acceptor, its timers and the stop run on one strand.
  net::strand<net::io_context::executor_type> control = net::make_strand(io);
  tcp::acceptor acceptor{control};
  net::steady_timer retry{control};
  net::steady_timer grace{control};
  bool started = false;
  std::vector<std::thread> threads;

  struct Open {
    std::shared_ptr<Connection> connection;
    net::ip::address peer;
    bool leaving = false;  // asked to give way: its place counts as free
  };

  // Destroyed before the io_context, which their sockets need.
  std::mutex mutex;
  std::map<std::uint64_t, Open> connections;  // by id, so the oldest first
  std::size_t holding = 0;                    // the connections not leaving
  std::uint64_t next_id = 0;
  bool paused = false;  // at the cap with every connection busy, not accepting
  bool stopping = false;
};

void Server::State::accept() {
  bool full = false;
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (stopping) return;
    full = holding >= shared.limits.max_connections;
  }
  if (!full) return accept_one();
  // At the cap, a connection is asked to give way only once a client waits.
  acceptor.async_wait(tcp::acceptor::wait_read, [this](beast::error_code ec) {
    if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
    {
      std::lock_guard<std::mutex> hold(mutex);
      if (stopping) return;
      if (holding >= shared.limits.max_connections && !make_room(nullptr)) {
        paused = true;
        return;
      }
    }
    accept_one();
  });
}

void Server::State::accept_one() {
  acceptor.async_accept(net::make_strand(io),
                        [this](beast::error_code ec, tcp::socket socket) { on_accept(ec, std::move(socket)); });
}

// Under the mutex. The oldest connection (of `from` alone, when given) that
// holds no request is asked to give way; its place is free from now on.
bool Server::State::make_room(const net::ip::address* from) {
  for (auto& [id, open] : connections) {
    if (open.leaving || (from && open.peer != *from) || !open.connection->holds_no_request()) continue;
    open.leaving = true;
    --holding;
    open.connection->give_way();
    return true;
  }
  return false;
}

std::size_t Server::State::held_by(const net::ip::address& peer) const {
  return static_cast<std::size_t>(std::count_if(connections.begin(), connections.end(), [&](const auto& entry) {
    return !entry.second.leaving && entry.second.peer == peer;
  }));
}

void Server::State::on_accept(beast::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
  // A client that gave up while queued costs nothing; every other failure
  // (no descriptors or memory left) waits, since retrying at once would spin.
  if (ec && ec != net::error::connection_aborted) {
    retry.expires_after(shared.limits.accept_retry);
    retry.async_wait([this](beast::error_code waited) {
      if (!waited) accept();
    });
    return;
  }
  if (!ec) {
    beast::error_code unknown;
    const net::ip::address peer = socket.remote_endpoint(unknown).address();
    std::lock_guard<std::mutex> hold(mutex);
    if (held_by(peer) >= shared.limits.max_connections_per_address && !make_room(&peer)) {
      // Every connection of that address is busy: this one is turned away.
      beast::error_code ignored;
      socket.close(ignored);
    } else {
      std::uint64_t id = next_id++;
      // Started under the lock: a session that ends at once waits for it in
      // `ended`, so it never leaves before it was counted.
      if (tls) {
        start_session<beast::ssl_stream<beast::tcp_stream>>(id, peer, beast::tcp_stream(std::move(socket)), *tls);
      } else {
        start_session<beast::tcp_stream>(id, peer, std::move(socket));
      }
    }
  }
  accept();
}

void Server::State::connection_ended(std::uint64_t id) {
  std::lock_guard<std::mutex> hold(mutex);
  auto found = connections.find(id);
  if (found != connections.end()) {
    if (!found->second.leaving) --holding;
    connections.erase(found);
  }
  if (stopping && connections.empty()) net::post(control, [this] { stopped_if_empty(); });
  if (paused && !stopping && holding < shared.limits.max_connections) {
    paused = false;
    net::post(control, [this] { accept(); });
  }
}

// With every place taken by busy connections, a client may be waiting for
// one of them to be done with its request.
void Server::State::connection_yielding() {
  std::lock_guard<std::mutex> hold(mutex);
  if (!paused || stopping) return;
  paused = false;
  net::post(control, [this] { accept(); });
}

void Server::State::begin_stop(std::chrono::milliseconds within) {
  auto deadline = std::chrono::steady_clock::now() + within;
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (stopping && grace.expiry() <= deadline) return;
    stopping = true;
    for (auto& [id, entry] : connections) open.push_back(entry.connection);
  }
  beast::error_code ignored;
  acceptor.close(ignored);
  retry.cancel();
  for (auto& connection : open) connection->stop_gracefully();
  grace.expires_at(deadline);
  grace.async_wait([this](beast::error_code ec) {
    if (ec) return;
    std::vector<std::shared_ptr<Connection>> left;
    {
      std::lock_guard<std::mutex> hold(mutex);
      for (auto& [id, entry] : connections) left.push_back(entry.connection);
    }
    for (auto& connection : left) connection->close_now();
  });
  stopped_if_empty();
}

// Once the last connection has closed, the threads run out of work and end.
void Server::State::stopped_if_empty() {
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (!stopping || !connections.empty()) return;
  }
  grace.cancel();
  work.reset();
}

Server::Server(std::vector<Route> routes, Limits limits, std::shared_ptr<boost::asio::ssl::context> tls)
    : state_(std::make_unique<State>(std::move(routes), limits, std::move(tls))) {}

Server::~Server() {
  stop(std::chrono::milliseconds(0));
  wait();
  std::lock_guard<std::mutex> hold(state_->shared.gate->mutex);
  state_->shared.gate->open = false;
}

Result<unsigned short> Server::start(const std::string& address, unsigned short port) {
  State& s = *state_;
  if (s.started) return Error("the server was already started");
  s.started = true;
  beast::error_code ec;
  auto ip = net::ip::make_address(address, ec);
  if (ec) return Error(ec.message());
  tcp::endpoint endpoint(ip, port);
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return Error(ec.message());
  unsigned short bound = s.acceptor.local_endpoint().port();
  net::post(s.control, [&s] { s.accept(); });
  for (unsigned i = 0; i < std::max(1u, s.shared.limits.threads); ++i) s.threads.emplace_back([&s] { s.io.run(); });
  return bound;
}

void Server::stop(std::chrono::milliseconds grace) {
  State& s = *state_;
  bool on_own_thread = std::any_of(s.threads.begin(), s.threads.end(),
                                   [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
  if (s.threads.empty() || on_own_thread) {
    net::post(s.control, [&s, grace] { s.begin_stop(grace); });
    return;
  }
  // From outside, the port is free once this returns, so a new server can
  // take it at once.
  auto closed = std::make_shared<std::promise<void>>();
  net::post(s.control, [&s, grace, closed] {
    s.begin_stop(grace);
    closed->set_value();
  });
  // A server whose threads already ended (an earlier stop) runs nothing more.
  auto done = closed->get_future();
  while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    if (s.io.stopped()) return;
}

void Server::wait() {
  State& s = *state_;
  if (s.threads.empty()) {
    // Never started: nothing to wait for once stopped.
    s.io.run();
    return;
  }
  for (auto& thread : s.threads)
    if (thread.joinable()) thread.join();
  s.threads.clear();
}

}  // namespace nuvel::http
