// The page-title lookup: the address test and the title extraction as
// tables, then the command against a small HTTP server of this test's own on
// 127.0.0.1. No request leaves this machine.
#include <gtest/gtest.h>

#include <boost/asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "page_title.h"
#include "testkit/testkit.h"

using namespace nuvel;
using boost::asio::ip::tcp;

TEST(PageTitle, OnlyTrimmedWebAddressesWithoutBlanksAreFetched) {
  // The scheme is matched in lower case only, and blanks are forgiven at the ends but not inside.
  // Two of the literals are split because a hex escape in C++ takes every hex digit that follows,
  // so "\xA0b" would swallow the b.
  struct Case {
    const char* text;
    bool fetched;
  } cases[] = {
      {"http://example.org/", true},
      {"https://example.org/a?b=c", true},
      {" \t https://example.org/ \n", true},
      {"\xE3\x80\x80https://example.org/\xC2\xA0", true},  // ideographic space, no-break space
      {"hola", false},
      {"HTTP://example.org/", false},
      {"Https://example.org/", false},
      {"ftp://example.org/", false},
      {"http:/example.org/", false},
      {"http://example.org/a b", false},
      {"http://example.org/a\xC2\xA0"
       "b",
       false},
      {"http://example.org/a\xE3\x80\x80"
       "b",
       false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(planning::looks_like_url(c.text), c.fetched) << c.text;
}

TEST(PageTitle, TheFirstTitleElementCleanedUp) {
  // A null title means there is nothing usable to show. Entities are decoded once, so "&amp;amp;"
  // ends as "&amp;", and "&nbsp;" and numeric ones other than "&#39;" stay as written. Runs of
  // blanks become one space. The search is plain text with no HTML parsing, which is why a title
  // inside a script wins and "<titlex>" counts as an opening tag.
  struct Case {
    const char* page;
    std::optional<std::string> title;
  } cases[] = {
      {"<html><head><TITLE lang=\"es\">\n  Hola &amp;amp;\r\n   adi\xC3\xB3s &amp; mundo \t</Title></head>",
       "Hola &amp; adi\xC3\xB3s & mundo"},
      {"<title>&lt;b&gt; &quot;x&quot; &#39;y&apos; &nbsp; &#233; &amp;lt;</title>", "<b> \"x\" 'y' &nbsp; &#233; <"},
      {"<script>var s = '<title>en un script</title>';</script><title>Real</title>", "en un script"},
      {"<titlex>prefijo</title>", "prefijo"},
      {"<title>Uno</title><title>Dos</title>", "Uno"},
      {"<title>\xE3\x80\x80"
       "a\xE2\x80\xA8"
       "b\xC2\xA0</title>",
       "a b"},
      {"<title>   \n </title>", std::nullopt},
      {"<title>&#32;</title>", "&#32;"},
      {"<title>sin cierre", std::nullopt},
      {"<title sin fin de etiqueta", std::nullopt},
      {"<p>sin titulo</p>", std::nullopt},
      {"<tit", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(planning::extract_page_title(c.page), c.title) << c.page;
}

TEST(PageTitle, CaseBlindSearchOnBytes) {
  // The result is a byte offset: three letters come before the "<".
  EXPECT_EQ(planning::find_ascii_ieq("abc<TiTlE>", "<title"), 3u);
  EXPECT_EQ(planning::find_ascii_ieq("<title", "<title"), 0u);
  // The text is one byte shorter than what is sought, so the search must stop without reading past
  // its end.
  EXPECT_EQ(planning::find_ascii_ieq("<titl", "<title"), std::nullopt);
  // An empty needle finds nothing, unlike std::string::find, which would answer 0.
  EXPECT_EQ(planning::find_ascii_ieq("abc", ""), std::nullopt);
  // Only ASCII letters fold: the Kelvin sign is not a "k".
  EXPECT_EQ(planning::find_ascii_ieq("\xE2\x84\xAA", "k"), std::nullopt);
  EXPECT_TRUE(planning::ascii_ieq("</TITLE", "</title"));
  EXPECT_FALSE(planning::ascii_ieq("</TITL", "</title"));
}

namespace {

// One canned answer per path; each connection gets its own thread, and every
// handler ends by itself within a few seconds.
class PageServer {
 public:
  using Handler = std::function<void(tcp::socket&)>;

  // Port 0 lets the system pick a free port, so runs side by side don't collide. The thread is
  // started in the body and not in the initializer list, because accept_loop uses members declared
  // after acceptor_ that must exist first.
  explicit PageServer(std::map<std::string, Handler> routes)
      : routes_(std::move(routes)), acceptor_(io_, tcp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {
    accept_thread_ = std::thread([this] { accept_loop(); });
  }

  ~PageServer() {
    // The flag has to be set before the wake-up connection. In the other order the loop could take
    // that connection for a client and then block in accept again, and the join below would never
    // return.
    stopping_ = true;
    // Wakes the blocking accept.
    boost::system::error_code ec;
    tcp::socket wake(io_);
    wake.connect(acceptor_.local_endpoint(), ec);
    // The accepting thread is joined first because it is the one that adds to connections_. After
    // that the vector no longer changes and can be walked without a lock.
    accept_thread_.join();
    for (auto& t : connections_) t.join();
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + path;
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  // Every request head received so far, in order.
  std::vector<std::string> requests() {
    // Hands out a copy, so the caller can read it while other connections go on adding.
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }

 private:
  void accept_loop() {
    for (;;) {
      tcp::socket socket(io_);
      boost::system::error_code ec;
      acceptor_.accept(socket, ec);
      // Tested before the error, so the wake-up connection ends the loop whether or not its accept
      // succeeded.
      if (stopping_) return;
      if (ec) continue;
      // The socket moves into the thread's own closure, since the local one dies at the end of
      // this turn. The lambda is mutable because serve takes the socket by non-const reference.
      connections_.emplace_back([this, s = std::move(socket)]() mutable { serve(s); });
    }
  }

  void serve(tcp::socket& socket) {
    boost::asio::streambuf buffer;
    boost::system::error_code ec;
    // Reads up to the blank line that ends the request head. A client that leaves earlier is
    // neither answered nor recorded.
    boost::asio::read_until(socket, buffer, "\r\n\r\n", ec);
    if (ec) return;
    std::string head(boost::asio::buffers_begin(buffer.data()), boost::asio::buffers_end(buffer.data()));
    {
      // The lock covers only the push and is released before the handler runs; a handler that
      // streams for seconds would otherwise hold up requests() and the other connections.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(head);
    }
    // Takes what lies between the first two spaces. In "GET /titled HTTP/1.1" the spaces are at 3
    // and 11, so start is 4 and the path is the 7 characters "/titled".
    const std::size_t start = head.find(' ') + 1;
    const std::string path = head.substr(start, head.find(' ', start) - start);
    auto route = routes_.find(path);
    if (route == routes_.end()) return write(socket, "HTTP/1.1 500 Nope\r\nContent-Length: 0\r\n\r\n");
    route->second(socket);
  }

 public:
  // The error is dropped on purpose: a client may hang up before it has read everything.
  static void write(tcp::socket& socket, const std::string& bytes) {
    boost::system::error_code ec;
    boost::asio::write(socket, boost::asio::buffer(bytes), ec);
  }
  static std::string page(const std::string& body, const char* status = "200 OK") {
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }
  // The handler keeps its own copy of the bytes, because it runs later, on other threads, and
  // possibly more than once.
  static Handler answer(std::string bytes) {
    return [bytes](tcp::socket& s) { write(s, bytes); };
  }

 private:
  std::map<std::string, Handler> routes_;
  // Declared before acceptor_, which is built from it; members are initialized in the order of
  // their declaration.
  boost::asio::io_context io_;
  tcp::acceptor acceptor_;
  // Written by the destroying thread and read by the accepting one, hence atomic.
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;
  std::vector<std::thread> connections_;
  std::mutex mutex_;
  std::vector<std::string> requests_;
};

// Sends `head`, then `filler` again and again until the client goes away
// or `limit` bytes of filler have gone out, pausing `pause` before each piece;
// `sent` counts the filler that went out.
PageServer::Handler stream(std::string head, std::string filler, std::size_t limit,
                           std::chrono::milliseconds pause = std::chrono::milliseconds(0),
                           std::shared_ptr<std::atomic<std::size_t>> sent = nullptr) {
  // Everything is captured by value, since the handler outlives this call. Copying the shared
  // pointer still leaves one counter, which the test reads through its own copy.
  return [=](tcp::socket& s) {
    boost::system::error_code ec;
    boost::asio::write(s, boost::asio::buffer(head), ec);
    // The limit is tested before each piece, so the total can pass it by less than one filler. A
    // failed write, the sign that the client has gone, ends the loop.
    for (std::size_t total = 0; !ec && total < limit; total += filler.size()) {
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
      boost::asio::write(s, boost::asio::buffer(filler), ec);
      if (!ec && sent) *sent += filler.size();
    }
  };
}

class TitleLookup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The lookup follows the usual proxy variables; this test's server is
    // reached directly.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) unsetenv(name);
    setenv("no_proxy", "*", 1);
  }

  // The call has to succeed even when the page can't be read, because the command reports that by
  // answering the address and not by an error.
  std::string lookup(const std::string& url) {
    Answer a = app_.call("titulo_para_url", {{"url", url}});
    EXPECT_TRUE(a.ok) << a.json;
    return Json::parse(a.json).get<std::string>();
  }

  testkit::Backend app_;
};

// There is no Content-Length, so the body lasts until the connection closes. That lets a handler
// send as much as it likes after this head.
const std::string kStream = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n";

}  // namespace

TEST_F(TitleLookup, AnswersTheTitleOrTheAddressUnchanged) {
  const std::string padding(1024 * 1024, 'x');
  auto endless_sent = std::make_shared<std::atomic<std::size_t>>(0);
  // A titled file the page must not be able to redirect to.
  testkit::TempDir files;
  const std::string local_file = (files.path() / "pagina.html").string();
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // server can redirect to it.
  std::ofstream(local_file) << "<title>Archivo local</title>";
  PageServer server({
      {"/titled", PageServer::answer(PageServer::page("<html><head><TITLE id=t>\n Hola &amp;amp; adi\xC3\xB3s\n"
                                                      " mundo </title></head></html>"))},
      {"/moved",
       PageServer::answer("HTTP/1.1 301 Moved\r\nLocation: /titled\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")},
      {"/missing", PageServer::answer(PageServer::page("<title>No existe</title>", "404 Not Found"))},
      {"/notitle", PageServer::answer(PageServer::page("<html><body>nada</body></html>"))},
      {"/blank", PageServer::answer(PageServer::page("<title> \n </title>"))},
      {"/bracket", PageServer::answer(PageServer::page("<title>Lista [borrador]</title>"))},
      {"/latin1", PageServer::answer(PageServer::page("<title>Caf\xE9 \xFF\xFE</title>"))},
      {"/to-ftp",
       PageServer::answer(
           "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/t\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")},
      {"/to-file", PageServer::answer("HTTP/1.1 302 Found\r\nLocation: file://" + local_file +
                                      "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")},
      {"/loop",
       PageServer::answer("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")},
      // A body without end whose title comes first, and one whose title comes
      // only after the first 2 MiB.
      {"/endless", stream(kStream + "<title>Sin fin</title>", padding, 256 * 1024 * 1024, std::chrono::milliseconds(0),
                          endless_sent)},
      {"/late",
       stream(kStream + std::string(2 * 1024 * 1024 + 1, ' ') + "<title>Tarde</title>", padding, 4 * 1024 * 1024)},
  });
  // A 404 page still gives its title. In "/latin1" each of the three bytes that aren't valid UTF-8
  // becomes its own U+FFFD. A title with square brackets is turned down and the address answered
  // instead. "/late" sends 2 MiB and one byte of blanks first, which puts its title beyond what is
  // read.
  struct Case {
    std::string url;
    std::string answer;
  } cases[] = {
      {server.url("/titled"), "Hola &amp; adi\xC3\xB3s mundo"},
      {server.url("/moved"), "Hola &amp; adi\xC3\xB3s mundo"},
      {server.url("/missing"), "No existe"},
      {server.url("/latin1"), "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD"},
      {server.url("/endless"), "Sin fin"},
      // Sent trimmed; answered with the title.
      {" \t" + server.url("/titled") + "\xC2\xA0", "Hola &amp; adi\xC3\xB3s mundo"},
      // Every failure answers the argument exactly as it came, blanks and all.
      {"  " + server.url("/notitle") + "  ", "  " + server.url("/notitle") + "  "},
      {server.url("/blank"), server.url("/blank")},
      {server.url("/bracket"), server.url("/bracket")},
      {server.url("/to-ftp"), server.url("/to-ftp")},
      {server.url("/to-file"), server.url("/to-file")},
      {server.url("/loop"), server.url("/loop")},
      {server.url("/late"), server.url("/late")},
      {"http://127.0.0.1:1/", "http://127.0.0.1:1/"},
  };
  for (const auto& c : cases) EXPECT_EQ(lookup(c.url), c.answer) << c.url;
  // The endless page was left after about 2 MiB (what the sockets buffer
  // aside).
  EXPECT_LT(endless_sent->load(), 32u * 1024 * 1024);

  // A request is recorded before it is answered, so those behind the answers above are already in
  // this copy.
  const auto requests = server.requests();
  ASSERT_FALSE(requests.empty());
  for (const auto& head : requests) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(head.rfind("GET /", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nUser-Agent: Mozilla/5.0 (Linux; Android 10) AppleWebKit/537.36 (KHTML, like Gecko) "
                        "Chrome/120.0 Mobile Safari/537.36\r\n"),
              std::string::npos)
        << head;
  }
  // At most ten redirects in a row.
  int loops = 0;
  for (const auto& head : requests) loops += head.rfind("GET /loop ", 0) == 0;
  // The first request plus ten redirects followed make 11; the eleventh redirect is given up.
  EXPECT_EQ(loops, 11);
}

TEST_F(TitleLookup, TextsThatAreNotWebAddressesAreAnsweredWithoutARequest) {
  PageServer server({{"/titled", PageServer::answer(PageServer::page("<title>T</title>"))}});
  const std::string address = server.url("/titled");
  const std::string host_port = address.substr(std::string("http://").size());
  for (const std::string& text : {std::string("hola"), "HTTP://" + host_port, host_port, address + " x",
                                  address + "\xE3\x80\x80"
                                            "x",
                                  std::string("")})
    EXPECT_EQ(lookup(text), text);
  EXPECT_TRUE(server.requests().empty());
  // An argument of the wrong kind is an error that names it, whereas text that isn't an address is
  // simply handed back.
  EXPECT_NE(app_.err("titulo_para_url", {{"url", 5}}).find("`url`"), std::string::npos);
}

TEST_F(TitleLookup, ABodyStillArrivingAfterFourSecondsAnswersTheAddress) {
  // The title is there at once, but the page never finishes in time.
  PageServer server({{"/slow", stream("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<title>Lento</title>", "x", 70,
                                      std::chrono::milliseconds(100))}});
  // The server promises 100000 bytes but sends one "x" every 100 ms, 70 in all, so it holds the
  // connection for about 7 seconds.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(lookup(server.url("/slow")), server.url("/slow"));
  const auto took = std::chrono::steady_clock::now() - started;
  // The lower bound leaves 100 ms of slack under the four seconds. The upper one stays below the
  // server's 7 seconds, so a lookup that waited for the connection to end would fail.
  EXPECT_GE(took, std::chrono::milliseconds(3900));
  EXPECT_LT(took, std::chrono::milliseconds(6000));
}
