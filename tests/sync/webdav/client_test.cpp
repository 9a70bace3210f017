// The WebDAV client against the tests' own HTTPS server: the fixed request
// settings, statuses, body limits, time-outs, pinning, public verification
// and the proxy of the environment.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "scripted_server.h"
#include "sync/webdav.h"

using namespace nuvel;
using namespace nuvel::sync;
using namespace std::chrono_literals;
using nuvel::testkit::ScriptedServer;

namespace {

// Long enough for a loaded machine to move 4 MiB through the tests' server.
ClientSettings quick() { return ClientSettings{10'000ms, 60'000ms, std::nullopt}; }

// The user and password hold a non-ASCII letter, a space and a colon, so an encoding slip shows up
// at the server. The pin is the server's own `huella`, without which its expired certificate would
// be refused. `path` becomes the configured folder; `fetch` gives its requests their own full
// address.
ConfigWebdav pinned_to(const ScriptedServer& server, std::string path = "/echo/") {
  return ConfigWebdav{server.url(path), "ana", "pä ss:word", server.huella()};
}

// Folds both outcomes into one text, so a single comparison covers them and a failed one prints
// what came instead. An answer of 200 gives "status 200"; an error gives its code, such as
// "WEBDAV_RED".
std::string code_of(const Result<WebdavAnswer>& answer) {
  return answer ? "status " + std::to_string(answer->status) : answer.error().text();
}

class WebdavClientTest : public ::testing::Test {
 protected:
  // One server serves the whole suite, so its request counts add up across tests. A test that
  // counts must use a path of its own or compare the count before and after.
  static void SetUpTestSuite() { server = new ScriptedServer("expired"); }
  static void TearDownTestSuite() { delete server; }

  // The client takes its proxy from these variables, so values inherited from the machine would
  // divert the requests. They are cleared before each test of the fixture.
  void SetUp() override {
    for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy", "NO_PROXY", "no_proxy"})
      unsetenv(name);
  }

  // Makes a new client for each call, so a proxy variable set just before the call takes effect.
  // An error from `create` is returned in the same form as one from `send`. With `std::nullopt` as
  // `limit` the answer has no body.
  Result<WebdavAnswer> fetch(const std::string& path, std::optional<std::size_t> limit = kListingLimit,
                             std::string method = "GET") {
    auto client = WebdavClient::create(pinned_to(*server), quick());
    if (!client) return client.error();
    auto request = client->request(method, server->url(path));
    request.read_limit = limit;
    return client->send(request);
  }

  // Asks the server how often it has seen `path`. The question is itself a request, but to
  // "/count" plus the path, so it does not raise the number asked for.
  int count(const std::string& path) { return std::stoi(fetch("/count" + path)->body.value()); }

  static ScriptedServer* server;
};
ScriptedServer* WebdavClientTest::server = nullptr;

}  // namespace

TEST_F(WebdavClientTest, EveryRequestCarriesTheFixedHeaders) {
  struct Case {
    std::string method;
    std::vector<std::string> headers;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"PROPFIND", {"Depth: 1", "Content-Type: application/xml; charset=utf-8"}, std::string(kPropfindBody)},
      {"PUT", {"Content-Type: application/octet-stream"}, std::string(100'000, 'x')},
      {"GET", {}, ""},
      {"MKCOL", {}, ""},
  };
  // The same client sends all four requests, so headers or a body left over from one case would
  // show in the next.
  auto client = WebdavClient::create(pinned_to(*server), quick());
  ASSERT_TRUE(client.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    auto request = client->request(c.method, server->url("/echo/" + c.method));
    request.headers = c.headers;
    request.body = c.body;
    // The echo comes back in the answer's body, which is read only when a limit is set.
    request.read_limit = kListingLimit;
    auto answer = client->send(request);
    ASSERT_TRUE(answer.ok()) << answer.error().text();
    // The server answers with a JSON record of the request it received, so the checks below are
    // about what arrived and not what was set on `request`.
    const Json seen = parse_json(*answer->body).value();
    EXPECT_EQ(seen["method"], c.method);
    EXPECT_EQ(seen["body"], c.body);
    EXPECT_EQ(seen["headers"]["user-agent"], "Nuvel");
    EXPECT_EQ(seen["basic"], "ana:pä ss:word");
    for (const auto& line : c.headers) {
      // "Depth: 1" splits at its first ": " into "Depth" and "1". The name is then lowered to
      // "depth", since the record keeps header names in lower case.
      const auto colon = line.find(": ");
      std::string name = line.substr(0, colon);
      for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(seen["headers"][name], line.substr(colon + 2));
    }
    if (c.body.empty()) {
      // A missing Content-Length and one of 0 both mean an empty body, so either is accepted.
      EXPECT_EQ(seen["headers"].value("content-length", "0"), "0");
    }
  }
}

TEST_F(WebdavClientTest, StatusesReachTheCallerAndRedirectsAreNotFollowed) {
  // An HTTP failure is still an answer: `send` returns it with its status and leaves the choice of
  // an error code to the caller.
  for (int status : {301, 404, 418, 500, 507}) {
    auto answer = fetch("/status/" + std::to_string(status) + "/");
    ASSERT_TRUE(answer.ok()) << status;
    EXPECT_EQ(answer->status, status);
    EXPECT_FALSE(answer->body) << "the body of a failure is not read";
  }
  EXPECT_EQ(count("/status/301/"), 1);
  EXPECT_EQ(count("/echo/followed"), 0);
  // https only, whatever the address says.
  auto client = WebdavClient::create(pinned_to(*server), quick());
  // The request fails as a network error and not with URL_NO_HTTPS, which belongs to the check of
  // the configured address and is not made here.
  EXPECT_EQ(code_of(client->send(client->request("GET", "http://127.0.0.1:" + std::to_string(server->port())))),
            "WEBDAV_RED");
}

TEST_F(WebdavClientTest, BodiesAreBoundedAndMustBeText) {
  const auto limit = std::to_string(kListingLimit);
  const auto over = std::to_string(kListingLimit + 1);
  // The limit is inclusive: exactly `kListingLimit` bytes pass and one more fails. A chunked
  // answer announces no length beforehand, so there the limit has to hold on the bytes as they
  // arrive.
  EXPECT_EQ(fetch("/size/" + limit)->body->size(), kListingLimit);
  EXPECT_EQ(fetch("/chunked/" + limit)->body->size(), kListingLimit);
  EXPECT_EQ(code_of(fetch("/size/" + over)), "WEBDAV_RESPUESTA_ENORME");
  EXPECT_EQ(code_of(fetch("/chunked/" + over)), "WEBDAV_RESPUESTA_ENORME");
  EXPECT_EQ(code_of(fetch("/short/1000")), "WEBDAV_RED");
  // The path gives the body in hex. The byte FF cannot occur in UTF-8, so the body is refused as
  // text.
  EXPECT_EQ(code_of(fetch("/bytes/3c613effff3c2f613e")), "WEBDAV_RESPUESTA_INVALIDA");
  // A leading byte order mark is valid UTF-8 and stays in the body; a reader of the body has to
  // expect it.
  EXPECT_EQ(*fetch("/bytes/efbbbf3c613e")->body, "\xEF\xBB\xBF<a>");
  // Without a read limit the body is not read at all.
  auto unread = fetch("/size/" + over, std::nullopt);
  ASSERT_TRUE(unread.ok());
  EXPECT_FALSE(unread->body);
}

TEST_F(WebdavClientTest, MkcolCreatesTheFolderOrSaysWhy) {
  // 405 counts as success because a server answers MKCOL that way when the folder already exists.
  // 409 has a meaning of its own here, a missing parent, while `webdav_status_error` gives the
  // plain WEBDAV_HTTP_409.
  const std::vector<std::pair<int, std::string>> cases = {{201, ""},
                                                          {204, ""},
                                                          {405, ""},
                                                          {409, "WEBDAV_RUTA_PADRE"},
                                                          {403, "WEBDAV_CREDENCIALES"},
                                                          {500, "WEBDAV_HTTP_500"}};
  for (const auto& [status, code] : cases) {
    // `mkcol_folder` takes no address and works on the configured one, so the wanted status is put
    // into the folder's path.
    auto client = WebdavClient::create(pinned_to(*server, "/status/" + std::to_string(status) + "/"), quick());
    auto made = client->mkcol_folder();
    EXPECT_EQ(made ? "" : made.error().text(), code) << status;
  }
}

// Each case is ended by the time-out it is about while the other is made
// ten minutes long, so which of them cut the request never hangs on the
// machine's speed: the case ends, and well before the other could.
TEST_F(WebdavClientTest, SilentAndSlowServersTimeOut) {
  using Clock = std::chrono::steady_clock;
  ConfigWebdav silent{"https://127.0.0.1:" + std::to_string(server->silent_port()) + "/", "ana", "pw",
                      server->huella()};
  // The first setting is the connect time-out and the second the total: 1.5 s against 600 s, so an
  // end within 60 s can only come from the first.
  auto client = WebdavClient::create(silent, ClientSettings{1500ms, 600'000ms, std::nullopt});
  auto started = Clock::now();
  EXPECT_EQ(code_of(client->send(client->request("PROPFIND", silent.url))), "WEBDAV_RED");
  EXPECT_LT(Clock::now() - started, 60'000ms) << "bounded by the connect time-out";

  // A body of a byte a second for 100 s.
  auto slow = WebdavClient::create(pinned_to(*server), ClientSettings{600'000ms, 3000ms, std::nullopt});
  auto request = slow->request("GET", server->url("/slow"));
  // The limit makes the client wait for the body, which keeps the request open. Bytes keep
  // arriving, so it takes the total time-out of 3 s to end it.
  request.read_limit = kListingLimit;
  started = Clock::now();
  EXPECT_EQ(code_of(slow->send(request)), "WEBDAV_RED");
  EXPECT_LT(Clock::now() - started, 60'000ms) << "bounded by the total time-out";
}

TEST_F(WebdavClientTest, APinTrustsOneCertificateWhateverElseItSays) {
  // The server's certificate is expired and names another host.
  EXPECT_EQ(fetch("/echo/pinned")->status, 200);

  // Changes one digit to another hex digit: the pin stays well formed, `create` accepts it, and
  // the mismatch appears only on connecting.
  std::string wrong = server->huella();
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  ConfigWebdav config = pinned_to(*server);
  config.huella = wrong;
  auto mismatched = WebdavClient::create(config, quick());
  EXPECT_EQ(code_of(mismatched->send(mismatched->request("GET", server->url("/echo/mismatched")))), "WEBDAV_RED");

  // With no pin the usual verification applies, which a self-signed, expired certificate fails.
  config.huella.reset();
  auto unpinned = WebdavClient::create(config, quick());
  EXPECT_EQ(code_of(unpinned->send(unpinned->request("GET", server->url("/echo/unpinned")))), "WEBDAV_RED");

  // Pins are read by their hex digits, and "SHA256:" adds four of them (A, 2, 5, 6). That makes 68
  // instead of 64, so `create` refuses before a connection is tried.
  config.huella = "SHA256:" + server->huella();
  EXPECT_EQ(WebdavClient::create(config, quick()).error().text(), "WEBDAV_HUELLA_INVALIDA");

  // The certificate is checked before the request goes out, so the password in its header was not
  // sent either.
  EXPECT_EQ(count("/echo/mismatched") + count("/echo/unpinned"), 0) << "nothing reached the server";
}

TEST(WebdavPublicVerification, ChainAndNameAreChecked) {
  ScriptedServer issued("issued");
  ClientSettings settings = quick();
  settings.trusted_roots = issued.roots();
  const auto status = [&](const std::string& url, ClientSettings s) {
    ConfigWebdav config{url, "ana", "pw", std::nullopt};
    auto client = WebdavClient::create(config, s);
    return code_of(client->send(client->request("GET", url)));
  };
  // Each refused case differs from this one in a single point: first the host name, then the
  // roots. With no pin set, both the name and the chain have to hold.
  EXPECT_EQ(status(issued.url("/echo/", "localhost"), settings), "status 200");
  EXPECT_EQ(status(issued.url("/echo/", "127.0.0.1"), settings), "WEBDAV_RED") << "the name must match";
  EXPECT_EQ(status(issued.url("/echo/", "localhost"), quick()), "WEBDAV_RED") << "the system roots did not issue it";
}

TEST_F(WebdavClientTest, TheEnvironmentsProxyCarriesTheConnection) {
  const std::string proxy = "http://127.0.0.1:" + std::to_string(server->proxy_port());
  // The size of this record is the number of connections the proxy has carried. It is asked for
  // while no proxy variable is set, so the question does not count itself.
  const auto proxied = [&] { return parse_json(*fetch("/proxied")->body).value().size(); };
  const std::size_t before = proxied();

  for (const char* variable : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    SCOPED_TRACE(variable);
    setenv(variable, proxy.c_str(), 1);
    auto answer = fetch("/echo/through-proxy");
    // Removed before the next round, so each variable is tried alone and the later count goes
    // directly to the server.
    unsetenv(variable);
    EXPECT_EQ(code_of(answer), "status 200");
  }
  const std::size_t after = proxied();
  EXPECT_EQ(after - before, 4u) << "each variable sent its request through the proxy";

  setenv("HTTPS_PROXY", proxy.c_str(), 1);
  // Both variables are set at once, so an unchanged proxy count shows that NO_PROXY wins over
  // HTTPS_PROXY.
  setenv("NO_PROXY", "127.0.0.1", 1);
  EXPECT_EQ(code_of(fetch("/echo/direct")), "status 200");
  unsetenv("HTTPS_PROXY");
  unsetenv("NO_PROXY");
  EXPECT_EQ(proxied(), after) << "NO_PROXY names the server";
}
