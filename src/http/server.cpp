#include "http/server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <future>
#include <thread>
#include <unordered_map>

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
  }

  void accept();
  template <class Stream, class... Args>
  void start_session(std::uint64_t id, Args&&... args) {
    auto session = std::make_shared<detail::Session<Stream>>(shared, id, std::forward<Args>(args)...);
    connections.emplace(id, session);
    session->start();
  }
  void on_accept(beast::error_code ec, tcp::socket socket);
  void begin_stop(std::chrono::milliseconds grace);
  void connection_ended(std::uint64_t id);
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

  // Destroyed before the io_context, which their sockets need.
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::shared_ptr<Connection>> connections;
  std::uint64_t next_id = 0;
  bool paused = false;  // at the connection cap, not accepting
  bool stopping = false;
};

void Server::State::accept() {
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (stopping) return;
    if (connections.size() >= shared.limits.max_connections) {
      paused = true;
      return;
    }
  }
  acceptor.async_accept(net::make_strand(io),
                        [this](beast::error_code ec, tcp::socket socket) { on_accept(ec, std::move(socket)); });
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
    std::lock_guard<std::mutex> hold(mutex);
    std::uint64_t id = next_id++;
    // Started under the lock: a session that ends at once waits for it in
    // `ended`, so it never leaves before it was counted.
    if (tls) {
      start_session<beast::ssl_stream<beast::tcp_stream>>(id, beast::tcp_stream(std::move(socket)), *tls);
    } else {
      start_session<beast::tcp_stream>(id, std::move(socket));
    }
  }
  accept();
}

void Server::State::connection_ended(std::uint64_t id) {
  std::lock_guard<std::mutex> hold(mutex);
  connections.erase(id);
  if (stopping && connections.empty()) net::post(control, [this] { stopped_if_empty(); });
  if (paused && !stopping && connections.size() < shared.limits.max_connections) {
    paused = false;
    net::post(control, [this] { accept(); });
  }
}

void Server::State::begin_stop(std::chrono::milliseconds within) {
  auto deadline = std::chrono::steady_clock::now() + within;
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard<std::mutex> hold(mutex);
    if (stopping && grace.expiry() <= deadline) return;
    stopping = true;
    for (auto& [id, connection] : connections) open.push_back(connection);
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
      for (auto& [id, connection] : connections) left.push_back(connection);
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
