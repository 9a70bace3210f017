// The server layer as a hostile or careless client meets it, on 127.0.0.1
// with short limits so every wait stays well under a second or two.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <memory>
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
    limits.body_timeout = Millis(500);
    limits.write_timeout = Millis(500);
    limits.accept_retry = Millis(100);
  }
  ~ServerTest() override {
    server.reset();
    for (auto& helper : helpers) helper.join();
  }

  // /echo answers the body it got, /page a page; /later answers from another
  // thread after a pause; /never keeps its answer; /fault throws; /guarded
  // refuses from the head alone; /slowed refuses after a long wait.
  void serve() {
    std::vector<Route> routes;
    routes.push_back({"/page", false, 64, nullptr,
                      [](Request, Respond respond) { respond(text(bhttp::status::ok, "<p>page</p>")); }});
    routes.push_back({"/echo", false, 64, nullptr,
                      [](Request request, Respond respond) { respond(text(bhttp::status::ok, request.body())); }});
    routes.push_back({"/later", false, 64, nullptr, [this](Request, Respond respond) {
                        helpers.emplace_back([respond] {
                          std::this_thread::sleep_for(Millis(300));
                          respond(text(bhttp::status::ok, "late"));
                        });
                      }});
    routes.push_back({"/never", false, 64, nullptr, [this](Request, Respond respond) { kept.push_back(respond); }});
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
                      [this](const RequestHead&, const boost::asio::ip::address&) -> std::optional<Refusal> {
                        ++slowed;
                        return Refusal(text(bhttp::status::forbidden, "no"), Millis(20000));
                      },
                      [](Request, Respond respond) { respond(text(bhttp::status::ok, "")); }});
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
  std::vector<Respond> kept;
  std::atomic<int> slowed{0};
};

// The head of an upload that waits for leave to send its body: once the
// "100 Continue" is back, the server is reading the body.
void start_upload(RawClient& client, std::size_t length) {
  client.send("POST /echo HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n");
  auto go_on = client.read_reply(Millis(2000));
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
    EXPECT_TRUE(client.closed_within(Millis(1500))) << head;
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
  reply = announced.read_reply(Millis(1000));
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
  reply = waiting.read_reply(Millis(1000));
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
  auto reply = refused.read_reply(Millis(1000));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->result(), bhttp::status::forbidden);
  // The body it left unread cannot start the next request.
  EXPECT_FALSE(reply->keep_alive());
  EXPECT_TRUE(refused.closed_within(Millis(2000)));

  reply = ask("POST /guarded HTTP/1.1\r\nX-Key: k\r\nContent-Length: 5\r\n\r\nhello");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "5");
  // Refused without a body, the connection goes on.
  RawClient plain(port);
  plain.send("GET /guarded HTTP/1.1\r\n\r\n");
  EXPECT_EQ(plain.read_reply()->result(), bhttp::status::forbidden);
  plain.send("GET /echo HTTP/1.1\r\n\r\n");
  EXPECT_EQ(plain.read_reply()->result(), bhttp::status::ok);
}

TEST_F(ServerTest, SlowAndIdleClientsAreCutAtTheirTimeOuts) {
  // Longer than the header's, so a trickling head cannot pass for idle.
  limits.idle_timeout = Millis(1200);
  serve();
  using Clock = std::chrono::steady_clock;
  // A head trickling in a byte at a time, faster than any idle limit.
  RawClient trickle(port);
  auto began = Clock::now();
  trickle.send("GET /echo HTTP/1.1\r\n");
  bool closed = false;
  while (!closed && Clock::now() - began < Millis(3000)) {
    trickle.send("X");
    closed = trickle.closed_within(Millis(50));
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(Clock::now() - began, Millis(900));

  // A body that stops half-way.
  RawClient stalled(port);
  stalled.send("POST /echo HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc");
  EXPECT_TRUE(stalled.closed_within(Millis(1500)));

  // A connection that never sends its first request goes at the opening
  // time-out; one that stays open after an answer waits the idle one.
  RawClient silent(port);
  RawClient kept_open(port);
  kept_open.send("GET /echo HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(kept_open.read_reply());
  began = Clock::now();
  EXPECT_TRUE(silent.closed_within(Millis(2500)));
  EXPECT_LT(Clock::now() - began, Millis(900));
  EXPECT_FALSE(kept_open.closed_within(Millis(100)));
  EXPECT_TRUE(kept_open.closed_within(Millis(2500)));
}

// Only a connection that holds no request gives way: one still opening,
// one between requests, one waiting out a slowed refusal. The oldest goes
// first, so a flood of idle sockets cannot keep a new client out.
TEST_F(ServerTest, AtEitherCapTheOldestConnectionWithoutARequestGivesWay) {
  limits.max_connections = 6;
  limits.max_connections_per_address = 3;
  // Nothing times out while the test runs: only the caps close connections.
  limits.opening_timeout = limits.idle_timeout = limits.header_timeout = limits.body_timeout = Millis(20000);
  serve();
  RawClient upload(port);
  start_upload(upload, 5);
  // Thirty idle sockets from the same address, then a request: served at
  // once, and the oldest idle ones are gone.
  std::vector<RawClient> idle;
  for (int i = 0; i < 30; ++i) idle.emplace_back(port);
  RawClient fresh(port);
  fresh.send("GET /page HTTP/1.1\r\n\r\n");
  auto reply = fresh.read_reply(Millis(2000));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body(), "<p>page</p>");
  EXPECT_TRUE(idle.front().closed_within(Millis(2000)));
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
  for (int i = 0; i < 200 && slowed < 3; ++i) std::this_thread::sleep_for(Millis(10));
  ASSERT_EQ(slowed.load(), 3);
  std::this_thread::sleep_for(Millis(50));
  EXPECT_EQ(ask("GET /page HTTP/1.1\r\n\r\n")->body(), "<p>page</p>");
  EXPECT_TRUE(refused.front().closed_within(Millis(2000)));
}

TEST_F(ServerTest, OneAddressCannotTakeMoreThanItsShare) {
  limits.max_connections = 6;
  limits.max_connections_per_address = 3;
  limits.opening_timeout = limits.idle_timeout = limits.body_timeout = Millis(20000);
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
  EXPECT_TRUE(fourth.closed_within(Millis(1000)));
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
  limits.opening_timeout = limits.idle_timeout = limits.body_timeout = Millis(20000);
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
  auto reply = waiting.read_reply(Millis(2000));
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
    auto reply = client.read_reply(Millis(2000));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->result(), bhttp::status::ok);
  }
}

TEST_F(ServerTest, FramingHeadPipelinesOldClientsUnknownTargetsAndFaults) {
  serve();
  RawClient client(port);
  // The answer to HEAD announces its length and leaves the body out.
  client.send("HEAD /page HTTP/1.1\r\n\r\n");
  auto head = client.read_reply(Millis(1000), true);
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
  EXPECT_TRUE(old.closed_within(Millis(1500)));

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
  std::this_thread::sleep_for(Millis(100));
  server->stop(Millis(3000));
  EXPECT_TRUE(idle.closed_within(Millis(500)));
  auto reply = busy.read_reply(Millis(2000));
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
  std::this_thread::sleep_for(Millis(100));
  auto began = std::chrono::steady_clock::now();
  server->stop(Millis(300));
  server->wait();
  EXPECT_LT(std::chrono::steady_clock::now() - began, Millis(1500));
  EXPECT_TRUE(stuck.closed_within(Millis(500)));
  // The kept answer arrives after the connection is gone, harmlessly.
  ASSERT_EQ(kept.size(), 1u);
  kept[0](text(bhttp::status::ok, "too late"));
}

}  // namespace
}  // namespace nuvel::http
