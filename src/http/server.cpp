#include "http/server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <thread>
#include <unordered_map>

#include "session.h"

namespace nuvel::http {

using detail::Connection;
namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Server::State {
  State(std::vector<Route> routes, Limits limits) {
    shared.routes = std::move(routes);
    shared.limits = limits;
    shared.ended = [this](std::uint64_t id) { connection_ended(id); };
  }

  void accept();
  void on_accept(beast::error_code ec, tcp::socket socket);
  void begin_stop(std::chrono::milliseconds grace);
  void connection_ended(std::uint64_t id);
  void stopped_if_empty();

  detail::Shared shared;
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
  bool paused = false;    // at the connection cap, not accepting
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
    std::shared_ptr<detail::Session<beast::tcp_stream>> session;
    {
      std::lock_guard<std::mutex> hold(mutex);
      std::uint64_t id = next_id++;
      session = std::make_shared<detail::Session<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), shared, id);
      connections.emplace(id, session);
    }
    session->start();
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

Server::Server(std::vector<Route> routes, Limits limits)
    : state_(std::make_unique<State>(std::move(routes), limits)) {}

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
  net::post(s.control, [&s, grace] { s.begin_stop(grace); });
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
