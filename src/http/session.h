#pragma once
// One connection: reads its requests one after the other, hands each to its
// route and writes the answers back, within the server's limits. A template
// over the stream, so that a TLS stream over the same TCP stream can take the
// plain one's place (it adds its handshake before the first request and its
// close notification in end_sending).
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>

#include "answers.h"
#include "http/server.h"

namespace nuvel::http::detail {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace bhttp = boost::beast::http;

// What the server can ask of a connection, from any thread.
class Connection {
 public:
  virtual ~Connection() = default;
  // Takes no further request; closes now if none is in progress.
  virtual void stop_gracefully() = 0;
  virtual void close_now() = 0;
  // Closes it for a newer client, unless it has taken up a request since.
  virtual void give_way() = 0;
  // Still opening, between two requests, or waiting out a slowed refusal.
  bool holds_no_request() const { return holds_no_request_.load(std::memory_order_relaxed); }

 protected:
  std::atomic<bool> holds_no_request_{true};
};

// Lets answers that arrive from other threads reach a connection only while
// the server is there to run them.
struct Gate {
  std::mutex mutex;
  bool open = true;
};

// What connections share with the server that accepted them.
struct Shared {
  std::vector<Route> routes;
  Limits limits;
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  std::function<void(std::uint64_t id)> ended;  // once per connection, as it closes
  // A busy connection has come to hold no request, so it could give way.
  std::function<void()> yielding;
};

inline const Route* find_route(const std::vector<Route>& routes, std::string_view target) {
  // By the path alone: what a query holds never changes which route answers.
  target = target.substr(0, target.find('?'));
  for (const Route& route : routes) {
    bool taken = route.prefix ? target.substr(0, route.target.size()) == route.target : target == route.target;
    if (taken) return &route;
  }
  return nullptr;
}

// The body of a streamed route: each piece goes to the route's sink as it is
// parsed, none is kept; without a sink it is dropped.
struct SinkBody {
  struct value_type {
    BodySink* sink = nullptr;
    bool refused = false;  // the sink wanted no more
  };
  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(bhttp::header<isRequest, Fields>&, value_type& body) : body_(body) {}
    void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) { ec = {}; }
    template <class Buffers>
    std::size_t put(const Buffers& buffers, beast::error_code& ec) {
      ec = {};
      std::size_t taken = 0;
      for (auto piece : beast::buffers_range_ref(buffers)) {
        std::string_view bytes(static_cast<const char*>(piece.data()), piece.size());
        if (body_.sink && !body_.sink->write(bytes)) {
          body_.refused = true;
          ec = net::error::operation_aborted;
          return taken;
        }
        taken += bytes.size();
      }
      return taken;
    }
    void finish(beast::error_code& ec) { ec = {}; }

   private:
    value_type& body_;
  };
};
using StreamedParser = bhttp::request_parser<SinkBody>;

template <class Stream>
void end_sending(Stream& stream) {
  beast::error_code ignored;
  beast::get_lowest_layer(stream).socket().shutdown(net::socket_base::shutdown_send, ignored);
}

template <class Stream>
inline constexpr bool kEncrypted = false;
template <class Next>
inline constexpr bool kEncrypted<beast::ssl_stream<Next>> = true;

// After the last answer the connection reads and drops what the client still
// sends, for a moment, before it closes: closing with unread bytes would
// reset the connection and could destroy the answer before the client read it.
inline constexpr std::chrono::milliseconds kLinger{1000};

template <class Stream>
class Session : public Connection, public std::enable_shared_from_this<Session<Stream>> {
 public:
  template <class... StreamArgs>
  Session(Shared& shared, std::uint64_t id, StreamArgs&&... stream_args)
      : stream_(std::forward<StreamArgs>(stream_args)...),
        shared_(shared),
        limits_(shared.limits),
        id_(id),
        opening_deadline_(std::chrono::steady_clock::now() + limits_.opening_timeout),
        delay_(stream_.get_executor()) {}

  void start() {
    beast::error_code ec;
    peer_ = lowest().socket().remote_endpoint(ec).address();
    net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
      if constexpr (kEncrypted<Stream>) {
        self->handshake();
      } else {
        self->wait_for_request();
      }
    });
  }
  void stop_gracefully() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      self->stopping_ = true;
      if (self->phase_ == Phase::Waiting || self->phase_ == Phase::Head) self->finish();
    });
  }
  void close_now() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->finish(); });
  }
  void give_way() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      if (self->holds_no_request_) self->finish();
    });
  }

 private:
  enum class Phase { Waiting, Head, Delaying, Body, Handling, Writing, Lingering, Done };

  auto& lowest() { return beast::get_lowest_layer(stream_); }

  void enter(Phase phase) {
    phase_ = phase;
    const bool free =
        phase == Phase::Waiting || phase == Phase::Head || phase == Phase::Delaying || phase == Phase::Lingering;
    if (holds_no_request_.exchange(free) != free && free) shared_.yielding();
  }

  // The time-out of the next step; until the first request's head is in,
  // the opening deadline ends it sooner.
  void expire_within(std::chrono::milliseconds limit) {
    auto at = std::chrono::steady_clock::now() + limit;
    if (opening_) at = std::min(at, opening_deadline_);
    lowest().expires_at(at);
  }

  void handshake() {
    enter(Phase::Head);
    expire_within(limits_.header_timeout);
    stream_.async_handshake(net::ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec || self->phase_ == Phase::Done) return self->finish();
      self->wait_for_request();
    });
  }

  // An idle connection may wait long for its next request; once its first
  // byte is here, the head must follow within the header time-out.
  void wait_for_request() {
    if (stopping_) return finish();
    enter(Phase::Waiting);
    if (buffer_.size() > 0) return read_head();
    expire_within(limits_.idle_timeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->buffer_.commit(n);
                              if (ec || self->phase_ == Phase::Done) return self->finish();
                              self->read_head();
                            });
  }

  void read_head() {
    enter(Phase::Head);
    version_ = 11;
    head_only_ = false;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.header_limit));
    // The route's limit applies once the route is known. (Not boost::none:
    // this Beast compares an announced length with it as smaller than any.)
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    expire_within(limits_.header_timeout);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->on_head(ec); });
  }

  void on_head(beast::error_code ec) {
    if (phase_ == Phase::Done) return;
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message) return finish();
    if (ec && ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category())
      return answer_and_close(bad_request(ec.message()));
    if (ec) return finish();  // time-out or a broken connection: nobody to answer
    opening_ = false;

    const RequestHead& head = parser_->get().base();
    version_ = head.version();
    head_only_ = head.method() == bhttp::verb::head;
    std::string_view target(head.target().data(), head.target().size());
    route_ = find_route(shared_.routes, target);
    if (!route_) return answer_early(not_found());
    auto length = parser_->content_length();
    if (length && *length > route_->body_limit) return answer_early(too_large());
    if (route_->check) {
      std::optional<Refusal> refused;
      try {
        refused = route_->check(head, peer_);
      } catch (...) {
        return answer_and_close(internal_error());
      }
      if (refused && refused->delay.count() > 0) return answer_later(std::move(refused->response), refused->delay);
      if (refused) return answer_early(std::move(refused->response));
    }
    take_body();
  }

  // Once `check` let the head through: the body goes to the route's sink,
  // or is buffered for `handle`.
  void take_body() {
    if (route_->stream) {
      try {
        sink_ = route_->stream(parser_->get().base());
      } catch (...) {
        return answer_and_close(internal_error());
      }
      if (parser_->is_done()) return handle(parser_->release());
      streamed_.emplace(std::move(*parser_));
      streamed_->get().body().sink = sink_.get();
      streamed_->body_limit(route_->body_limit);
      return read_body(*streamed_);
    }
    if (parser_->is_done()) return handle(parser_->release());
    parser_->body_limit(route_->body_limit);
    read_body(*parser_);
  }

  template <class Parser>
  void read_body(Parser& parser) {
    enter(Phase::Body);
    auto& head = parser.get();
    if (beast::iequals(head[bhttp::field::expect], "100-continue")) {
      // The client waits for this before it sends the body.
      continue_.emplace(bhttp::status::continue_, head.version());
      lowest().expires_after(limits_.write_timeout);
      return bhttp::async_write(stream_, *continue_,
                                [self = this->shared_from_this(), &parser](beast::error_code ec, std::size_t) {
                                  if (ec || self->phase_ == Phase::Done) return self->finish();
                                  self->begin_window();
                                  self->read_piece(parser);
                                });
    }
    begin_window();
    read_piece(parser);
  }

  // The body is read as it comes, each piece counted against the pace.
  template <class Parser>
  void read_piece(Parser& parser) {
    bhttp::async_read_some(stream_, buffer_, parser,
                           [self = this->shared_from_this(), &parser](beast::error_code ec, std::size_t n) {
                             self->on_piece(parser, ec, n);
                           });
  }

  template <class Parser>
  void on_piece(Parser& parser, beast::error_code ec, std::size_t n) {
    if (phase_ == Phase::Done) return;
    constexpr bool kStreamed = std::is_same_v<Parser, StreamedParser>;
    if constexpr (kStreamed) {
      // The sink wants no more: it answers, and the rest stays unread.
      if (parser.get().body().refused) return handle(Request(std::move(parser.release().base())), false);
    }
    if (ec == bhttp::error::body_limit) return answer_and_close(too_large());
    if (ec == beast::error::timeout) return finish();  // too slow: cut
    if (ec) return answer_and_close(body_broke_off(ec.message()));
    window_bytes_ += n;
    if (window_bytes_ >= limits_.body_floor) begin_window();
    if (!parser.is_done()) return read_piece(parser);
    if constexpr (kStreamed) {
      handle(Request(std::move(parser.release().base())));
    } else {
      handle(parser.release());
    }
  }

  // A new stretch of the body's pace: the floor's bytes must arrive before
  // the window ends.
  void begin_window() {
    window_bytes_ = 0;
    lowest().expires_after(limits_.body_window);
  }

  // `whole`: the body was read to its end, so the connection can go on.
  void handle(Request request, bool whole = true) {
    enter(Phase::Handling);
    lowest().expires_never();
    keep_alive_ = whole && request.keep_alive();
    std::weak_ptr<Session> weak = this->shared_from_this();
    Respond respond = [gate = shared_.gate, weak](Response response) {
      std::lock_guard<std::mutex> hold(gate->mutex);
      if (!gate->open) return;
      auto self = weak.lock();
      if (!self) return;
      net::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        if (self->phase_ == Phase::Handling) self->send(std::move(response), !self->keep_alive_);
      });
    };
    std::unique_ptr<BodySink> sink = std::move(sink_);
    streamed_.reset();
    // A route's fault costs its own request, not the server's thread.
    try {
      if (sink) {
        sink->finish(std::move(request), std::move(respond));
      } else {
        route_->handle(std::move(request), std::move(respond));
      }
    } catch (...) {
      if (phase_ == Phase::Handling) answer_and_close(internal_error());
    }
  }

  // An answer given from the head alone: the connection goes on only when no
  // body is left unread.
  void answer_early(Response response) {
    keep_alive_ = parser_->is_done() && parser_->get().keep_alive();
    send(std::move(response), !keep_alive_);
  }

  void answer_and_close(Response response) { send(std::move(response), true); }

  // The connection counts against the caps meanwhile, but gives way to a new
  // client like an idle one; a graceful stop cuts the wait at the end of the
  // grace period.
  void answer_later(Response response, std::chrono::milliseconds delay) {
    enter(Phase::Delaying);
    lowest().expires_never();
    delay_.expires_after(delay);
    delay_.async_wait([self = this->shared_from_this(), response = std::move(response)](beast::error_code ec) mutable {
      if (ec || self->phase_ != Phase::Delaying) return;
      self->answer_early(std::move(response));
    });
  }

  void send(Response response, bool close_after) {
    enter(Phase::Writing);
    close_after = close_after || stopping_;
    response.version(version_ == 10 ? 10 : 11);
    response.keep_alive(!close_after);
    response.prepare_payload();
    // The answer to HEAD announces the length of the body it leaves out.
    if (head_only_) response.body().clear();
    response_.emplace(std::move(response));
    lowest().expires_after(limits_.write_timeout);
    bhttp::async_write(stream_, *response_,
                       [self = this->shared_from_this(), close_after](beast::error_code ec, std::size_t) {
                         self->response_.reset();
                         if (ec || self->phase_ == Phase::Done) return self->finish();
                         if (close_after || self->stopping_) return self->linger();
                         self->wait_for_request();
                       });
  }

  void linger() {
    enter(Phase::Lingering);
    end_sending(stream_);
    lowest().expires_after(kLinger);
    drain();
  }

  void drain() {
    stream_.async_read_some(net::buffer(scratch_),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec || self->phase_ == Phase::Done) return self->finish();
                              self->drain();
                            });
  }

  // Closes the connection once; handlers still pending then end with an error.
  void finish() {
    if (phase_ == Phase::Done) return;
    phase_ = Phase::Done;
    delay_.cancel();
    sink_.reset();  // a body cut short is dropped now, not when the last handler ends
    beast::error_code ignored;
    lowest().socket().close(ignored);
    shared_.ended(id_);
  }

  Stream stream_;
  Shared& shared_;
  const Limits& limits_;
  const std::uint64_t id_;
  Phase phase_ = Phase::Waiting;
  bool opening_ = true;  // the first request's head is not in yet
  const std::chrono::steady_clock::time_point opening_deadline_;
  bool stopping_ = false;
  bool keep_alive_ = false;
  bool head_only_ = false;
  unsigned version_ = 11;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  // A streamed route's body: the head's parser moves here once the sink is made.
  std::optional<StreamedParser> streamed_;
  std::unique_ptr<BodySink> sink_;
  std::size_t window_bytes_ = 0;  // of the body, since its window began
  const Route* route_ = nullptr;
  std::optional<bhttp::response<bhttp::empty_body>> continue_;
  std::optional<Response> response_;
  std::array<char, 4096> scratch_;
  net::ip::address peer_;
  net::steady_timer delay_;
};

}  // namespace nuvel::http::detail
