#pragma once
// A bare loopback HTTP client for tests that must behave as a careless or
// hostile client would: send any bytes at any pace, read an answer within a
// deadline, see whether the server closed the connection. Header-only; the
// test links Boost's headers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel::testkit {

using Reply = boost::beast::http::response<boost::beast::http::string_body>;
using Millis = std::chrono::milliseconds;

class RawClient {
 public:
  // A socket not yet connected, so a test can hold the descriptor first.
  // Not inherited by programs the test starts, so closing it here closes it.
  RawClient() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  explicit RawClient(unsigned short port, const char* from = nullptr) : RawClient() { connect(port, from); }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  RawClient(RawClient&& other) noexcept : fd_(other.fd_), pending_(std::move(other.pending_)) { other.fd_ = -1; }

  // From `from`, another loopback address, when given: a client of its own
  // to a server that counts its clients by address.
  bool connect(unsigned short port, const char* from = nullptr) {
    if (from) {
      sockaddr_in local{};
      local.sin_family = AF_INET;
      if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
          ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
  }

  // The next complete answer, or nothing when none arrives within `within`
  // or the connection ends first. Bytes past the answer are kept for the next.
  // The answer to HEAD has no body whatever its length says.
  std::optional<Reply> read_reply(Millis within = Millis(3000), bool to_head = false) {
    boost::beast::http::response_parser<boost::beast::http::string_body> parser;
    parser.eager(true);
    parser.skip(to_head);
    parser.body_limit(boost::none);
    auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
      if (!pending_.empty()) {
        boost::beast::error_code ec;
        std::size_t used = parser.put(boost::asio::buffer(pending_), ec);
        pending_.erase(0, used);
        if (parser.is_done()) return parser.release();
        if (ec && ec != boost::beast::http::error::need_more) return std::nullopt;
        if (used > 0) continue;
      }
      auto got = receive(deadline);
      if (!got) return std::nullopt;
      if (got->empty()) {
        // The end of the stream before any byte of an answer is no answer.
        if (!parser.got_some()) return std::nullopt;
        boost::beast::error_code ec;
        parser.put_eof(ec);
        if (!ec && parser.is_done()) return parser.release();
        return std::nullopt;
      }
      pending_ += *got;
    }
  }

  // True when the server closes (or resets) the connection within `within`;
  // whatever it sends before that is dropped.
  bool closed_within(Millis within) {
    auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
      auto got = receive(deadline);
      if (!got) return false;
      if (got->empty()) return true;
    }
  }

  int fd() const { return fd_; }

 private:
  // Some bytes, the empty text at the end of the stream, nothing at the deadline.
  std::optional<std::string> receive(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<Millis>(deadline - std::chrono::steady_clock::now());
    if (left.count() < 0) return std::nullopt;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[16384];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0) return errno == ECONNRESET ? std::optional<std::string>("") : std::nullopt;
    return std::string(chunk, static_cast<std::size_t>(n));
  }

  int fd_;
  std::string pending_;
};

}  // namespace nuvel::testkit
