// The server layer as a hostile or careless client meets it, on 127.0.0.1
// with short limits. A time-out is checked against what the server was told:
// never cut before it, and cut at all, where anything that happens at once
// is waited for patiently (the wait ends when it happens).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "http/server.h"
#include "testkit/raw_http.h"

namespace nuvel::http {
namespace {

namespace bhttp = boost::beast::http;
using testkit::Millis;
using testkit::RawClient;

Response text(bhttp::status status, std::string body) {
  Response response{status, 11};
  response.body() = std::move(body);
  return response;
}

// How long a test waits for what should happen at once.
constexpr Millis kPatience{10000};

// Polls until `done` holds, at most kPatience.
template <class Done>
bool eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(Millis(10));
  }
  return true;
}

// What the streamed route's sinks saw, over every request.
struct Taken {
  std::atomic<int> made{0};
  std::atomic<int> finished{0};
  std::atomic<int> dropped{0};  // destroyed without finish
};

// Counts what it is given and answers the count and its largest piece;
// wants no more once it holds more than `refuse_over` bytes.
class CountingSink : public BodySink {
 public:
  CountingSink(Taken& taken, std::size_t refuse_over) : taken_(taken), refuse_over_(refuse_over) { ++taken_.made; }
  ~CountingSink() override {
    if (!finished_) ++taken_.dropped;
  }
  bool write(std::string_view piece) override {
    total_ += piece.size();
    largest_ = std::max(largest_, piece.size());
    return total_ <= refuse_over_;
  }
  void finish(Request request, Respond respond) override {
    finished_ = true;
    ++taken_.finished;
    respond(text(bhttp::status::ok, std::to_string(total_) + " " + std::to_string(largest_) + " " +
                                        std::to_string(request.body().size())));
  }

 private:
  Taken& taken_;
  std::size_t refuse_over_;
  std::size_t total_ = 0, largest_ = 0;
  bool finished_ = false;
};

double cpu_seconds() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(used.ru_utime) + seconds(used.ru_stime);
}

class ServerTest : public ::testing::Test {
 protected:
  ServerTest() {
    limits.opening_timeout = Millis(400);
    limits.idle_timeout = Millis(400);
    limits.header_timeout = Millis(300);
    limits.body_window = Millis(500);
    limits.write_timeout = Millis(500);
    limits.accept_retry = Millis(100);
  }
  ~ServerTest() override {
    server.reset();
    for (auto& helper : helpers) helper.join();
  }

  // /echo answers the body it got, /page a page; /later answers from another
  // thread after a pause; /never keeps its answer; /fault throws; /guarded
  // refuses from the head alone; /slowed refuses after a wait (X-Wait, in
  // ms, or a long one); /up
  // streams its body into a CountingSink (none for X-Drop).
  void serve() {
    std::vector<Route> routes;
    routes.push_back({"/page", false, 64, nullptr,
                      [](Request, Respond respond) { respond(text(bhttp::status::ok, "<p>page</p>")); }});
    routes.push_back({"/echo", false, 64, nullptr,
                      [](Request request, Respond respond) { respond(text(bhttp::status::ok, request.body())); }});
    routes.push_back({"/later", false, 64, nullptr, [this](Request, Respond respond) {
                        ++later;
                        helpers.emplace_back([respond] {
                          std::this_thread::sleep_for(Millis(300));
                          respond(text(bhttp::status::ok, "late"));
                        });
                      }});
    routes.push_back({"/never", false, 64, nullptr, [this](Request, Respond respond) {
                        std::lock_guard<std::mutex> hold(kept_mutex);
                        kept.push_back(respond);
                      }});
    routes.push_back({"/fault", false, 64, nullptr, [](Request, Respond) { throw std::runtime_error("broken"); }});
    routes.push_back({"/guarded", false, 1 << 20,
                      [](const RequestHead& head) -> std::optional<Response> {
                        if (head["x-key"] == "k") return std::nullopt;
                        return text(bhttp::status::forbidden, "no");
                      },
                      [](Request request, Respond respond) {
                        respond(text(bhttp::status::ok, std::to_string(request.body().size())));
                      }});
    routes.push_back({"/slowed", false, 64,
                      [this](const RequestHead& head, const boost::asio::ip::address&) -> std::optional<Refusal> {
                        ++slowed;
                        auto wait = head["x-wait"];
                        return Refusal(text(bhttp::status::forbidden, "no"),
                                       Millis(wait.empty() ? 20000 : std::stoi(std::string(wait))));
                      },
                      [](Request, Respond respond) { respond(text(bhttp::status::ok, "")); }});
    Route up{"/up", false, kUpLimit,
             [](const RequestHead& head) -> std::optional<Response> {
               if (head["x-key"] == "k") return std::nullopt;
               return text(bhttp::status::forbidden, "no");
             },
             [](Request request, Respond respond) {
               respond(text(bhttp::status::ok, "handled " + std::to_string(request.body().size())));
             }};
    up.stream = [this](const RequestHead& head) -> std::unique_ptr<BodySink> {
      if (head.find("x-drop") != head.end()) return nullptr;
      auto refuse = head["x-refuse-over"];
      return std::make_unique<CountingSink>(taken, refuse.empty() ? kUpLimit : std::stoul(std::string(refuse)));
    };
    routes.push_back(std::move(up));
    server = std::make_unique<Server>(std::move(routes), limits);
    auto bound = server->start("127.0.0.1", 0);
    ASSERT_TRUE(bound) << bound.error().text();
    port = *bound;
  }

  std::optional<testkit::Reply> ask(const std::string& request) {
    RawClient client(port);
    client.send(request);
    return client.read_reply();
  }

  Limits limits;
  std::unique_ptr<Server> server;
  unsigned short port = 0;
  std::vector<std::thread> helpers;
  std::mutex kept_mutex;
  std::vector<Respond> kept;
  std::atomic<int> slowed{0};
  std::atomic<int> later{0};
  static constexpr std::size_t kUpLimit = 5 * 1024 * 1024;
  Taken taken;
};

// The head of an upload that waits for leave to send its body: once the
// "100 Continue" is back, the server is reading the body.
void start_upload(RawClient& client, std::size_t length) {
  client.send("POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n");
  auto go_on = client.read_reply(kPatience);
  ASSERT_TRUE(go_on);
  ASSERT_EQ(go_on->result(), bhttp::status::continue_);
}

TEST_F(ServerTest, MalformedHeadsAreAnswered400AndClosed) {
  serve();
  const std::string long_field(limits.header_limit + 1, 'a');
  const char* heads[] = {
      "GARBAGE\r\n\r\n",
      "GET /echo\r\n\r\n",
      "GET /echo HTTP/1.1 more\r\n\r\n",
      "GET /echo HTTP/1.1\r\nHost x\r\n\r\n",
      "G(T /echo HTTP/1.1\r\n\r\n",
      "POST /echo HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nab",
      "POST /echo HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
      "POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
  };
  for (const char* head : heads) {
    RawClient client(port);
    client.send(head);
    auto reply = client.read_reply();
    ASSERT_TRUE(reply) << head;
    EXPECT_EQ(reply->result(), bhttp::status::bad_request) << head;
    EXPECT_TRUE(client.closed_within(kPatience)) << head;
  }
  RawClient oversized(port);
  oversized.send("GET /echo HTTP/1.1\r\nX-Long: " + long_field + "\r\n\r\n");
  auto reply = oversized.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::bad_request);
  EXPECT_EQ(ask("GET /echo HTTP/1.1\r\n\r\n")->result(), bhttp::status::ok);
}

TEST_F(ServerTest, BodiesOverTheRouteLimitAre413WithoutBeingRead) {
  serve();
  const std::string refusal = "Failed to buffer the request body: length limit exceeded";
  // Exactly the limit is read and answered; the connection stays open.
  RawClient client(port);
  std::string full(64, 'x');
  client.send("POST /echo HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + full);
  auto reply = client.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), full);
  client.send("POST /echo HTTP/1.1\r\nContent-Length: 2\r\n\r\nok");
  EXPECT_EQ(client.read_reply()->body(), "ok");

  // An announced length over it is refused before a byte of the body is sent.
  RawClient announced(port);
  announced.send("POST /echo HTTP/1.1\r\nContent-Length: 1000000000\r\n\r\n");
  reply = announced.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::payload_too_large);
  EXPECT_EQ(reply->body(), refusal);
  EXPECT_EQ((*reply)[bhttp::field::content_type], "text/plain; charset=utf-8");

  // A chunked body is refused once it passes the limit.
  RawClient chunked(port);
  chunked.send("POST /echo HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n40\r\n" + full + "\r\n1\r\nx\r\n0\r\n\r\n");
  reply = chunked.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::payload_too_large);
  EXPECT_EQ(reply->body(), refusal);

  // A client that waits for leave to send gets it, then its answer.
  RawClient waiting(port);
  waiting.send("POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n");
  reply = waiting.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::continue_);
  waiting.send("abc");
  EXPECT_EQ(waiting.read_reply()->body(), "abc");
}

TEST_F(ServerTest, TheRouteCheckAnswersFromTheHeadAlone) {
  serve();
  // Some of the body is on its way when the refusal goes out.
  RawClient refused(port);
  refused.send("POST /guarded HTTP/1.1\r\nContent-Length: 500000\r\n\r\n" + std::string(65536, 'x'));
  auto reply = refused.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::forbidden);
  // The body it left unread cannot start the next request.
  EXPECT_FALSE(reply->keep_alive());
  EXPECT_TRUE(refused.closed_within(kPatience));

  reply = ask("POST /guarded HTTP/1.1\r\nX-Key: k\r\nContent-Length: 5\r\n\r\nhello");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "5");
  // Refused without a body, the connection goes on.
  RawClient plain(port);
  plain.send("GET /guarded HTTP/1.1\r\n\r\n");
  EXPECT_EQ(plain.read_reply()->result(), bhttp::status::forbidden);
  plain.send("GET /echo HTTP/1.1\r\n\r\n");
  EXPECT_EQ(plain.read_reply()->result(), bhttp::status::ok);

  // A slowed refusal is answered once its wait is over, not before.
  RawClient slowed_down(port);
  const auto asked = std::chrono::steady_clock::now();
  slowed_down.send("GET /slowed HTTP/1.1\r\nX-Wait: 300\r\n\r\n");
  reply = slowed_down.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::forbidden);
  EXPECT_GE(std::chrono::steady_clock::now() - asked, Millis(300));
}

// A streamed route's body reaches its sink in pieces as it comes, never
// whole; a refused head makes no sink, and a body that does not end well
// is dropped without an answer from the sink.
TEST_F(ServerTest, StreamedBodiesGoToTheirSinkPieceByPiece) {
  serve();
  const std::size_t size = 4 * 1024 * 1024;
  const auto fields = [](const std::string& reply) {
    std::istringstream in(reply);
    std::size_t total = 0, largest = 0, body = 0;
    in >> total >> largest >> body;
    return std::array<std::size_t, 3>{total, largest, body};
  };
  RawClient client(port);
  client.send("PUT /up HTTP/1.1\r\nX-Key: k\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n" +
              std::string(size, 'b'));
  auto reply = client.read_reply(kPatience);
  ASSERT_TRUE(reply);
  auto [total, largest, body] = fields(reply->body());
  EXPECT_EQ(total, size);
  EXPECT_LE(largest, 64u * 1024);
  EXPECT_EQ(body, 0u);  // the request handed to the sink holds none of it
  // The connection goes on, also with a chunked body and an empty one.
  client.send("PUT /up HTTP/1.1\r\nX-Key: k\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  reply = client.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(fields(reply->body())[0], 5u);
  client.send("PUT /up HTTP/1.1\r\nX-Key: k\r\nContent-Length: 0\r\n\r\n");
  reply = client.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(fields(reply->body())[0], 0u);
  EXPECT_EQ(taken.finished, 3);

  // Refused from the head: no sink is made and nothing of the body is read.
  RawClient refused(port);
  refused.send("PUT /up HTTP/1.1\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 'r'));
  reply = refused.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::forbidden);
  EXPECT_EQ(taken.made, 3);

  // Without a sink the body is read and dropped; the route's own handler
  // answers with an empty one.
  reply = ask("PUT /up HTTP/1.1\r\nX-Key: k\r\nX-Drop: 1\r\nContent-Length: 70000\r\n\r\n" + std::string(70000, 'd'));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "handled 0");

  // A sink that wants no more answers at once; the rest stays unread, so
  // the connection closes after that answer.
  RawClient enough(port);
  enough.send("PUT /up HTTP/1.1\r\nX-Key: k\r\nX-Refuse-Over: 10\r\nContent-Length: 1000000\r\n\r\n" +
              std::string(1000, 'e'));
  reply = enough.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::ok);
  EXPECT_FALSE(reply->keep_alive());
  EXPECT_TRUE(enough.closed_within(kPatience));

  // Past the route's limit, or broken off: the sink is dropped unfinished.
  const int finished = taken.finished;
  RawClient over(port);
  over.send("PUT /up HTTP/1.1\r\nX-Key: k\r\nTransfer-Encoding: chunked\r\n\r\n");
  const std::string chunk(1024 * 1024, 'o');
  for (std::size_t sent = 0; sent <= kUpLimit && over.send("100000\r\n" + chunk + "\r\n"); sent += chunk.size()) {
  }
  reply = over.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::payload_too_large);
  {
    RawClient broken(port);
    broken.send("PUT /up HTTP/1.1\r\nX-Key: k\r\nContent-Length: 1000\r\n\r\nonly this");
    ASSERT_TRUE(eventually([&] { return taken.made == 6; }));
  }
  EXPECT_TRUE(eventually([&] { return taken.dropped == 2; }));
  EXPECT_EQ(taken.finished, finished);
}

TEST_F(ServerTest, SlowAndIdleClientsAreCutAtTheirTimeOuts) {
  // Far longer than the opening and header time-outs, so which of them cuts
  // a connection never hangs on the machine's speed.
  limits.idle_timeout = Millis(4000);
  serve();
  using Clock = std::chrono::steady_clock;
  // A head trickling in a byte at a time keeps coming, yet is cut: its time
  // counts from its first byte, not from the last.
  RawClient trickle(port);
  auto began = Clock::now();
  trickle.send("GET /echo HTTP/1.1\r\n");
  bool closed = false;
  while (!closed && Clock::now() - began < kPatience) {
    trickle.send("X");
    closed = trickle.closed_within(Millis(50));
  }
  EXPECT_TRUE(closed);
  EXPECT_GE(Clock::now() - began, limits.header_timeout);

  // A body that stops half-way.
  RawClient stalled(port);
  began = Clock::now();
  stalled.send("POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_TRUE(stalled.closed_within(kPatience));
  EXPECT_GE(Clock::now() - began, limits.body_window);

  // A connection that never sends its first request goes at the opening
  // time-out, while one that stays open after an answer waits the idle one.
  RawClient kept_open(port);
  const auto asked = Clock::now();
  kept_open.send("GET /echo HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(kept_open.read_reply(kPatience));
  began = Clock::now();
  RawClient silent(port);
  EXPECT_TRUE(silent.closed_within(kPatience));
  EXPECT_GE(Clock::now() - began, limits.opening_timeout);
  EXPECT_FALSE(kept_open.closed_within(Millis(1)));
  EXPECT_TRUE(kept_open.closed_within(kPatience));
  EXPECT_GE(Clock::now() - asked, limits.idle_timeout);
}

// A body is rated, not timed whole: one that brings too little within a
// window is cut there, one that keeps its pace goes on for many windows.
TEST_F(ServerTest, ABodyBelowItsPaceIsCutAndOneThatKeepsItGoesOn) {
  limits.body_floor = 1000;
  limits.body_window = Millis(2000);
  serve();
  using Clock = std::chrono::steady_clock;
  RawClient trickle(port);
  const auto began = Clock::now();
  trickle.send("POST /up HTTP/1.1\r\nX-Key: k\r\nContent-Length: 100000\r\n\r\n");
  bool closed = false;
  for (int sent = 0; !closed && sent < 200; ++sent) {
    trickle.send(std::string(10, 't'));
    closed = trickle.closed_within(Millis(50));
  }
  EXPECT_TRUE(closed);
  EXPECT_GE(Clock::now() - began, limits.body_window);

  // Twice the floor a tenth of a window apart, for one and a half windows.
  RawClient steady(port);
  const std::string piece(2 * limits.body_floor, 's');
  const int pieces = 15;
  steady.send("POST /up HTTP/1.1\r\nX-Key: k\r\nContent-Length: " + std::to_string(pieces * piece.size()) + "\r\n\r\n");
  for (int i = 0; i < pieces; ++i) {
    ASSERT_TRUE(steady.send(piece));
    std::this_thread::sleep_for(limits.body_window / 10);
  }
  auto reply = steady.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body().substr(0, reply->body().find(' ')), std::to_string(pieces * piece.size()));
}

// Only a connection that holds no request gives way: one still opening,
// one between requests, one waiting out a slowed refusal. The oldest goes
// first, so a flood of idle sockets cannot keep a new client out.
TEST_F(ServerTest, AtEitherCapTheOldestConnectionWithoutARequestGivesWay) {
  limits.max_connections = 6;
  limits.max_connections_per_address = 3;
  // Nothing times out while the test runs: only the caps close connections.
  limits.opening_timeout = limits.idle_timeout = limits.header_timeout = limits.body_window = Millis(20000);
  serve();
  RawClient upload(port);
  start_upload(upload, 5);
  // Thirty idle sockets from the same address, then a request: served at
  // once, and the oldest idle ones are gone.
  std::vector<RawClient> idle;
  for (int i = 0; i < 30; ++i) idle.emplace_back(port);
  RawClient fresh(port);
  fresh.send("GET /page HTTP/1.1\r\n\r\n");
  auto reply = fresh.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "<p>page</p>");
  EXPECT_TRUE(idle.front().closed_within(kPatience));
  // The upload in progress kept its place.
  upload.send("hello");
  reply = upload.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "hello");

  // Slowed refusals give way as well.
  std::vector<RawClient> refused;
  for (int i = 0; i < 3; ++i) {
    refused.emplace_back(port);
    refused.back().send("GET /slowed HTTP/1.1\r\n\r\n");
  }
  ASSERT_TRUE(eventually([&] { return slowed == 3; }));
  std::this_thread::sleep_for(Millis(50));
  EXPECT_EQ(ask("GET /page HTTP/1.1\r\n\r\n")->body(), "<p>page</p>");
  EXPECT_TRUE(refused.front().closed_within(kPatience));
}

TEST_F(ServerTest, OneAddressCannotTakeMoreThanItsShare) {
  limits.max_connections = 6;
  limits.max_connections_per_address = 3;
  limits.opening_timeout = limits.idle_timeout = limits.body_window = Millis(20000);
  serve();
  // Three uploads in progress fill the address's share: a fourth connection
  // from it is closed at once, none of the three is, and another address is
  // served.
  std::vector<RawClient> uploads;
  for (int i = 0; i < 3; ++i) {
    uploads.emplace_back(port);
    start_upload(uploads.back(), 1);
  }
  RawClient fourth(port);
  EXPECT_TRUE(fourth.closed_within(kPatience));
  RawClient other(port, "127.0.0.2");
  other.send("GET /page HTTP/1.1\r\n\r\n");
  auto reply = other.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "<p>page</p>");
  for (auto& upload : uploads) {
    upload.send("x");
    reply = upload.read_reply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body(), "x");
  }
}

TEST_F(ServerTest, ClientsOverTheCapWaitWhileEveryConnectionIsBusy) {
  limits.max_connections = 2;
  limits.opening_timeout = limits.idle_timeout = limits.body_window = Millis(20000);
  serve();
  std::vector<RawClient> uploads(2);
  for (auto& upload : uploads) {
    ASSERT_TRUE(upload.connect(port, "127.0.0.2"));
    start_upload(upload, 1);
  }
  RawClient waiting(port);
  waiting.send("GET /echo HTTP/1.1\r\n\r\n");
  EXPECT_FALSE(waiting.read_reply(Millis(300)));
  // A connection that finishes its request may give way to the one waiting.
  uploads[0].send("x");
  ASSERT_TRUE(uploads[0].read_reply());
  auto reply = waiting.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::ok);
}

// Accept fails while the process has no descriptor left; the server must
// wait for one instead of retrying at full speed.
TEST_F(ServerTest, AcceptFailureWaitsInsteadOfSpinning) {
  // One server's whole life first, a connection served and all of it ended.
  // The sanitizer build checks an object's dynamic type the first time it
  // meets that type, and the check needs descriptors of its own, which the
  // rest of this test leaves none of.
  serve();
  ASSERT_TRUE(ask("GET /echo HTTP/1.1\r\n\r\n"));
  server->stop(Millis(0));
  server->wait();
  serve();
  // Descriptors first: connecting needs none more.
  std::vector<RawClient> clients(4);
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  int highest = 0;
  for (auto& client : clients) highest = std::max(highest, client.fd());
  // Fill every free number below the highest, so that none is left at all;
  // once more a moment later, for a descriptor the server's threads were
  // still about to close when the first pass ran.
  std::vector<int> fillers;
  const auto fill = [&] {
    for (int fd = dup(0); fd >= 0; fd = dup(0)) {
      if (fd > highest) {
        close(fd);
        break;
      }
      fillers.push_back(fd);
    }
  };
  fill();
  std::this_thread::sleep_for(Millis(200));
  fill();
  rlimit tight = before;
  tight.rlim_cur = static_cast<rlim_t>(highest + 1);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  for (auto& client : clients) {
    ASSERT_TRUE(client.connect(port));
    client.send("GET /echo HTTP/1.1\r\n\r\n");
  }
  double cpu_before = cpu_seconds();
  std::this_thread::sleep_for(Millis(600));
  double spent = cpu_seconds() - cpu_before;
  bool answered_meanwhile = clients[0].read_reply(Millis(10)).has_value();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  for (int fd : fillers) close(fd);
  EXPECT_FALSE(answered_meanwhile);
  EXPECT_LT(spent, 0.15);
  for (auto& client : clients) {
    auto reply = client.read_reply(kPatience);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result(), bhttp::status::ok);
  }
}

TEST_F(ServerTest, FramingHeadPipelinesOldClientsUnknownTargetsAndFaults) {
  serve();
  RawClient client(port);
  // The answer to HEAD announces its length and leaves the body out.
  client.send("HEAD /page HTTP/1.1\r\n\r\n");
  auto head = client.read_reply(kPatience, true);
  ASSERT_TRUE(head);
  EXPECT_EQ((*head)[bhttp::field::content_length], "11");
  // Two requests in one write, answered in order on the same connection.
  client.send("POST /echo HTTP/1.1\r\nContent-Length: 1\r\n\r\naPOST /echo HTTP/1.1\r\nContent-Length: 1\r\n\r\nb");
  EXPECT_EQ(client.read_reply()->body(), "a");
  EXPECT_EQ(client.read_reply()->body(), "b");

  RawClient old(port);
  old.send("GET /echo HTTP/1.0\r\n\r\n");
  auto reply = old.read_reply();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->version(), 10);
  EXPECT_TRUE(old.closed_within(kPatience));

  reply = ask("GET /nowhere HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::not_found);
  EXPECT_EQ(reply->body(), "");
  // A route is chosen by the path; the query does not take part.
  EXPECT_EQ(ask("GET /page?x=1 HTTP/1.1\r\n\r\n")->body(), "<p>page</p>");
  EXPECT_EQ(ask("GET /page? HTTP/1.1\r\n\r\n")->body(), "<p>page</p>");
  EXPECT_EQ(ask("GET /nowhere?/page HTTP/1.1\r\n\r\n")->result(), bhttp::status::not_found);

  // A route that throws answers 500 and leaves the server serving.
  EXPECT_EQ(ask("GET /fault HTTP/1.1\r\n\r\n")->result(), bhttp::status::internal_server_error);
  EXPECT_EQ(ask("GET /page HTTP/1.1\r\n\r\n")->body(), "<p>page</p>");
}

TEST_F(ServerTest, StopAnswersWhatIsInProgressThenEnds) {
  serve();
  RawClient idle(port);
  RawClient busy(port);
  busy.send("GET /later HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(eventually([&] { return later == 1; }));
  server->stop(kPatience);
  EXPECT_TRUE(idle.closed_within(kPatience));
  auto reply = busy.read_reply(kPatience);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "late");
  EXPECT_FALSE(reply->keep_alive());
  server->wait();
  EXPECT_FALSE(RawClient().connect(port));
}

TEST_F(ServerTest, StopCutsAnAnswerThatNeverComesAfterTheGrace) {
  serve();
  RawClient stuck(port);
  stuck.send("GET /never HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(eventually([&] {
    std::lock_guard<std::mutex> hold(kept_mutex);
    return kept.size() == 1;
  }));
  const auto began = std::chrono::steady_clock::now();
  server->stop(Millis(300));
  server->wait();
  EXPECT_GE(std::chrono::steady_clock::now() - began, Millis(300));
  EXPECT_TRUE(stuck.closed_within(kPatience));
  // The kept answer arrives after the connection is gone, harmlessly.
  kept[0](text(bhttp::status::ok, "too late"));
}

}  // namespace
}  // namespace nuvel::http
