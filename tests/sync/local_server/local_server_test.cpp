// The local sync server: its certificate files and password, the login rule,
// and the running server against curl and our own WebDAV client. Runs in a
// network namespace of its own (see tests/sync/in_netns.sh), so port 8443 on
// every interface is only this test's loopback.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <thread>

#include "core/base64.h"
#include "credentials/memory_store.h"
#include "files/other_writer.h"
#include "local_server/routes.h"
#include "local_server/serving.h"
#include "sync/discovery.h"
#include "sync/local_server.h"
#include "sync/webdav.h"
#include "testkit/raw_http.h"
#include "testkit/testkit.h"
#include "transfer/sync_files.h"

using namespace nuvel;
using namespace nuvel::sync;
using namespace nuvel::credentials;
namespace fs = std::filesystem;
namespace bhttp = boost::beast::http;

namespace {

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_all(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

std::string sha256_pairs(const std::string& bytes) {
  std::array<unsigned char, 32> digest{};
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &n, EVP_sha256(), nullptr);
  std::string text;
  char pair[4];
  for (unsigned char b : digest) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += (text.empty() ? "" : ":") + std::string(pair);
  }
  return text;
}

std::string own_name(const char* device) { return transfer::own_sync_file_name(device); }

}  // namespace

// ---- Files and password ----

TEST(LocalServerFiles, FirstStartWritesAConsistentSetThatLaterStartsReuse) {
  testkit::TempDir dir;
  const ServerFiles files = server_files(dir.path());
  auto der = prepare_server_files(files);
  ASSERT_TRUE(der) << der.error().text();

  EXPECT_EQ(read_all(files.cert_der), *der);
  EXPECT_TRUE(fs::is_directory(files.compartido));
  EXPECT_TRUE(fs::is_empty(files.compartido));
  EXPECT_EQ(mode_of(files.key_pem), 0600u);
  EXPECT_EQ(mode_of(files.folder), 0700u);
  const std::string pem = read_all(files.cert_pem);
  EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----\r\n", 0), 0u);
  EXPECT_EQ(pem.find("\n"), pem.find("\r\n") + 1);  // CR LF line ends
  EXPECT_EQ(read_all(files.key_pem).rfind("-----BEGIN PRIVATE KEY-----\r\n", 0), 0u);

  // What the certificate says: self-signed P-256 with SHA-256, the one name
  // nuvel.local, valid 1975 to 4096.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509* x = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  ASSERT_NE(x, nullptr);
  EVP_PKEY* key = X509_get0_pubkey(x);
  char group[32] = {0};
  size_t group_length = 0;
  EVP_PKEY_get_group_name(key, group, sizeof group, &group_length);
  EXPECT_STREQ(group, "prime256v1");
  EXPECT_EQ(X509_get_signature_nid(x), NID_ecdsa_with_SHA256);
  EXPECT_EQ(X509_verify(x, key), 1);
  EXPECT_EQ(X509_check_host(x, "nuvel.local", 0, 0, nullptr), 1);
  EXPECT_EQ(X509_check_host(x, "other.local", 0, 0, nullptr), 0);
  int days = 0, seconds = 0;
  ASN1_TIME* from = ASN1_TIME_new();
  ASN1_TIME_set_string_X509(from, "19750101000000Z");
  ASN1_TIME_diff(&days, &seconds, from, X509_get0_notBefore(x));
  EXPECT_EQ(days * 86400 + seconds, 0);
  ASN1_TIME_set_string_X509(from, "40960101000000Z");
  ASN1_TIME_diff(&days, &seconds, from, X509_get0_notAfter(x));
  EXPECT_EQ(days * 86400 + seconds, 0);
  ASN1_TIME_free(from);
  X509_free(x);

  // The published fingerprint is the SHA-256 of cert.der, in pairs.
  EXPECT_EQ(format_huella(*der), sha256_pairs(read_all(files.cert_der)));
  EXPECT_EQ(format_huella(*der).size(), 95u);

  // A later start reuses the set; a missing compartido is made again.
  fs::remove(files.compartido);
  EXPECT_EQ(*prepare_server_files(files), *der);
  EXPECT_TRUE(fs::is_directory(files.compartido));
}

TEST(LocalServerFiles, ASetThatIsMissingAFileOrDoesNotHoldTogetherIsMadeAnew) {
  testkit::TempDir dir;
  const ServerFiles files = server_files(dir.path());
  const std::string first = *prepare_server_files(files);
  struct Case {
    const char* what;
    void (*spoil)(const ServerFiles&);
  };
  const Case cases[] = {
      {"cert.der removed", [](const ServerFiles& f) { fs::remove(f.cert_der); }},
      {"key.pem holds no key", [](const ServerFiles& f) { write_all(f.key_pem, "no key here\r\n"); }},
      {"cert.der of another certificate", [](const ServerFiles& f) { write_all(f.cert_der, "\x30\x03\x02\x01\x01"); }},
  };
  std::string last = first;
  for (const Case& c : cases) {
    c.spoil(files);
    auto der = prepare_server_files(files);
    ASSERT_TRUE(der) << c.what;
    EXPECT_NE(*der, last) << c.what;
    EXPECT_EQ(read_all(files.cert_der), *der) << c.what;
    last = *der;
  }
}

// Only missing files are made anew: a set that is there but cannot be read
// answers why, and the identity that devices pinned stays on the disk.
TEST(LocalServerFiles, AFileThatCannotBeReadIsAnErrorNotANewIdentity) {
  testkit::TempDir dir;
  const ServerFiles files = server_files(dir.path());
  const std::string der = *prepare_server_files(files);
  const std::string cert_pem = read_all(files.cert_pem), key_pem = read_all(files.key_pem);
  for (const fs::path* file : {&files.cert_pem, &files.cert_der, &files.key_pem}) {
    const std::string kept = read_all(*file);
    // A folder in the file's place: it is there, and reading it fails.
    fs::remove(*file);
    fs::create_directory(*file);
    auto answer = prepare_server_files(files);
    ASSERT_FALSE(answer) << *file;
    EXPECT_EQ(answer.error().text(), file->string() + ": Is a directory");
    for (const auto& [other, content] :
         {std::pair{&files.cert_pem, &cert_pem}, std::pair{&files.cert_der, &der}, std::pair{&files.key_pem, &key_pem}})
      if (other != file) {
        EXPECT_EQ(read_all(*other), *content) << *file << " changed " << *other;
      }
    fs::remove(*file);
    write_all(*file, kept);
    EXPECT_EQ(*prepare_server_files(files), der) << *file;
  }
}

// A start killed while it wrote a new set leaves its temporary files, a
// private key's among them; the next start that writes a set clears them.
TEST(LocalServerFiles, ANewSetClearsWhatAKilledStartLeft) {
  testkit::TempDir dir;
  const ServerFiles files = server_files(dir.path());
  fs::create_directories(files.folder);
  const std::string ended = std::to_string(testkit::ended_process());
  for (const char* name : {"key.pem", "cert.pem"})
    write_all(files.folder / ("." + std::string(name) + "." + ended + "-0.tmp"), "-----BEGIN");
  ASSERT_TRUE(prepare_server_files(files));
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(files.folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"cert.der", "cert.pem", "compartido", "key.pem"}));
}

TEST(LocalServerFiles, ThePasswordIsMadeOnceAndKept) {
  auto store = std::make_shared<MemoryCredentialStore>();
  use_credential_store(store);
  // Absent, and stored empty: a new one of 48 lower-case hexadecimal digits.
  for (bool empty_first : {false, true}) {
    if (empty_first)
      ASSERT_TRUE(write_credential(kLocalServerPasswordEntry, ""));
    else
      ASSERT_TRUE(delete_credential(kLocalServerPasswordEntry));
    auto made = obtain_server_password();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->size(), 48u);
    EXPECT_EQ(made->find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(read_credential(kLocalServerPasswordEntry).value(), *made);
    EXPECT_EQ(*obtain_server_password(), *made);
  }
  EXPECT_NE(*generate_server_password(), *generate_server_password());
  // A store that refuses answers its own text.
  ASSERT_TRUE(delete_credential(kLocalServerPasswordEntry));
  store->fail_with("the keyring is locked");
  auto refused = obtain_server_password();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "the keyring is locked");
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}

// ---- The login rule ----

TEST(LocalServerLogin, OnlyBasicWithTheFixedUserAndTheExactPassword) {
  EstadoRutas state{"/nonexistent", "nuvel", std::make_shared<const std::string>("pa:ss")};
  const auto basic = [](const std::string& credentials) { return "Basic " + encode_base64(credentials); };
  struct Case {
    std::optional<std::string> authorization;
    bool admitted;
  };
  const Case cases[] = {
      {basic("nuvel:pa:ss"), true},  // everything after the first ":" is the password
      {std::nullopt, false},
      {"basic " + encode_base64("nuvel:pa:ss"), false},
      {"Basic", false},
      {"Basic  " + encode_base64("nuvel:pa:ss"), false},
      {"Basic " + encode_base64("nuvel:pa:ss").substr(0, 15), false},  // padding cut off
      {basic("nuvel"), false},
      {basic("Nuvel:pa:ss"), false},
      {basic("nuvel:pa:ss "), false},
      {basic("nuvel:pa:s"), false},
      {basic("nuvel:\xff\xfe"), false},  // not UTF-8
      {"Basic " + encode_base64("nuvel:pa:ss") + "\x01", false},
  };
  for (const Case& c : cases) {
    http::RequestHead head;
    if (c.authorization) head.set(bhttp::field::authorization, *c.authorization);
    EXPECT_EQ(check_basic_auth(state, head), c.admitted) << c.authorization.value_or("(none)");
  }
}

// Guessing the password is slowed per address: after a few bad logins in a
// minute each further refusal waits longer, while good logins and other
// addresses are not slowed. On a clock the test holds.
TEST(LocalServerLogin, BadLoginsAreSlowedPerAddressWithinAMinute) {
  EstadoRutas state{"/nonexistent", "nuvel", std::make_shared<const std::string>("pw")};
  LoginThrottle throttle;  // the server's own pace: five a minute, then 2 s doubling up to 8 s
  const LoginThrottle::Clock::time_point start{std::chrono::hours(1)};
  const auto decide = [&](const char* from, const char* password, int second) {
    http::RequestHead head;
    head.target("/");
    if (password) head.set(bhttp::field::authorization, "Basic " + encode_base64(std::string("nuvel:") + password));
    return check_head(state, throttle, head, boost::asio::ip::make_address(from), start + std::chrono::seconds(second));
  };
  struct Step {
    const char* from;
    const char* password;  // none: no credentials at all
    int second;
    int status;  // 0: let through
    int waits_ms;
    const char* what;
  };
  const Step steps[] = {
      {"10.0.0.1", "wrong", 0, 401, 0, "1st bad login"},
      {"10.0.0.1", "wrong", 1, 401, 0, "2nd"},
      {"10.0.0.1", "wrong", 2, 401, 0, "3rd"},
      {"10.0.0.1", "wrong", 3, 401, 0, "4th"},
      {"10.0.0.1", "pw ", 4, 401, 0, "5th"},
      {"10.0.0.1", "wrong", 5, 401, 2000, "the 6th in a minute waits"},
      {"10.0.0.1", "wrong", 6, 401, 4000, "each further one twice as long"},
      {"10.0.0.1", "wrong", 7, 401, 8000, "up to the longest"},
      {"10.0.0.1", "wrong", 8, 401, 8000, "and no longer"},
      {"10.0.0.2", "pw", 9, 0, 0, "a good login from another address is not slowed"},
      {"10.0.0.2", "wrong", 9, 401, 0, "nor a bad one there: each address counts its own"},
      {"10.0.0.1", "pw", 12, 0, 0, "the right password is not slowed, and clears the count"},
      {"10.0.0.1", "wrong", 13, 401, 0, "so the next bad login is not either"},
      {"10.0.0.1", "wrong", 14, 401, 0, ""},
      {"10.0.0.1", nullptr, 14, 401, 0, "a request without credentials is only asked for them, not counted"},
      {"10.0.0.1", "wrong", 15, 401, 0, ""},
      {"10.0.0.1", "wrong", 16, 401, 0, ""},
      {"10.0.0.1", "wrong", 17, 401, 0, ""},
      {"10.0.0.1", "wrong", 18, 401, 2000, "until the 6th in a minute again"},
      {"10.0.0.1", "wrong", 79, 401, 0, "a minute after the last, the count begins anew"},
  };
  for (const Step& step : steps) {
    auto refused = decide(step.from, step.password, step.second);
    if (step.status == 0) {
      EXPECT_FALSE(refused) << step.what;
      continue;
    }
    ASSERT_TRUE(refused) << step.what;
    EXPECT_EQ(static_cast<int>(refused->response.result_int()), step.status) << step.what;
    EXPECT_EQ(refused->delay.count(), step.waits_ms) << step.what << " (at " << step.second << " s)";
  }

  // The addresses it keeps are bounded: while all of them are failing, a
  // stranger is refused as slowly as can be; once they are quiet for a
  // minute, they make room.
  LoginThrottle full;
  const auto now = start;
  for (std::size_t i = 0; i < LoginThrottle::kAddressesKept; ++i)
    full.failed(boost::asio::ip::address_v6(boost::asio::ip::address_v6::bytes_type{
                    0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<unsigned char>(i >> 8),
                    static_cast<unsigned char>(i & 0xff)}),
                now);
  const auto stranger = boost::asio::ip::make_address("10.9.9.9");
  EXPECT_EQ(full.failed(stranger, now + std::chrono::seconds(1)), LoginPace{}.longest_delay);
  EXPECT_EQ(full.failed(stranger, now + std::chrono::seconds(61)).count(), 0);
}

// ---- The running server ----

namespace {

struct Curl {
  int status = 0;
  std::string body;
};

// curl checks the certificate properly: it is trusted as its own root and
// must name nuvel.local. Each call has its own output file, so several may
// run at once.
Curl curl(const fs::path& data_dir, const std::string& arguments) {
  static std::atomic<int> calls{0};
  const auto out = data_dir / ("curl-" + std::to_string(calls++) + ".out");
  std::string command = "curl -s -o '" + out.string() +
                        "' -w '%{http_code}' --max-time 10 --resolve nuvel.local:8443:127.0.0.1 "
                        "--cacert '" +
                        server_files(data_dir).cert_pem.string() + "' " + arguments + " 2>/dev/null";
  Curl result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char code[16] = {0};
  std::size_t n = std::fread(code, 1, sizeof code - 1, pipe);
  ::pclose(pipe);
  result.status = std::atoi(std::string(code, n).c_str());
  result.body = read_all(out);
  fs::remove(out);
  return result;
}

class LocalServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = start_local_server(dir.path(), kLocalServerPort, "s3cret:pw", options);
    ASSERT_TRUE(started) << started.error().text();
    server = *started;
  }
  void TearDown() override {
    if (server) stop_local_server(*server);
  }

  fs::path shared() const { return server_files(dir.path()).compartido; }
  std::string login(const std::string& password = "s3cret:pw") const { return "-u 'nuvel:" + password + "' "; }
  Curl ask(const std::string& arguments) { return curl(dir.path(), login() + arguments); }

  WebdavClient client() {
    ConfigWebdav config{"https://127.0.0.1:8443/", "nuvel", "s3cret:pw", server->huella};
    auto made = WebdavClient::create(
        config, ClientSettings{std::chrono::milliseconds(5000), std::chrono::milliseconds(10000), std::nullopt});
    return std::move(made.value());
  }

  ServingOptions options;  // every IPv4 interface: in this namespace, only its loopback
  testkit::TempDir dir;
  std::shared_ptr<ServidorActivo> server;
};

const std::string kUrl = "https://nuvel.local:8443/";

// Polls until `done` holds, for as long as a loaded machine could need.
template <class Done>
bool eventually(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

TEST_F(LocalServerTest, OurWebdavClientUploadsListsAndDownloads) {
  WebdavClient webdav = client();
  const std::string name = own_name("device-a");
  auto put = webdav.request("PUT", "https://127.0.0.1:8443/" + name);
  put.body = std::string(1000, 'x');
  ASSERT_EQ(webdav.send(put)->status, 201);
  put.body = "short";  // a shorter upload leaves nothing of the longer one
  ASSERT_EQ(webdav.send(put)->status, 201);

  auto list = webdav.request("PROPFIND", "https://127.0.0.1:8443/");
  list.headers = {"Depth: 1"};
  list.body = std::string(kPropfindBody);
  list.read_limit = kListingLimit;
  auto listed = webdav.send(list);
  ASSERT_EQ(listed->status, 207);
  EXPECT_EQ(parse_sync_listing(*listed->body), std::vector<std::string>{name});

  auto get = webdav.request("GET", "https://127.0.0.1:8443/" + name);
  get.read_limit = kSyncFileLimit;
  EXPECT_EQ(webdav.send(get)->body, "short");
  EXPECT_TRUE(webdav.mkcol_folder());  // 405: the folder is there
  EXPECT_EQ(local_server_status(*server).huella, server->huella);
}

TEST_F(LocalServerTest, TheFolderListingIsExactAndFiltered) {
  for (const char* name : {"nuvel-sync-b.nuvel_bk", "nuvel-sync-B.nuvel_bk", "nuvel-sync-.nuvel_bk",
                           "nuvel-sync-a b.nuvel_bk", "nuvel-sync-a.nuvel_bk.nuvel_bk", "other.txt"})
    write_all(shared() / name, "x");
  fs::create_directory(shared() / "nuvel-sync-dir.nuvel_bk");
  const std::string head = R"(<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:">)";
  const auto entry = [](const std::string& href, const std::string& type) {
    return "<d:response><d:href>" + href + "</d:href><d:propstat><d:prop><d:resourcetype>" + type +
           "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
  };
  Curl zero = ask("-X PROPFIND -H 'Depth: 0' " + kUrl);
  EXPECT_EQ(zero.status, 207);
  EXPECT_EQ(zero.body, head + entry("/", "<d:collection/>") + "</d:multistatus>");
  EXPECT_EQ(zero.body.size(), 253u);
  Curl all = ask("-X PROPFIND " + kUrl);
  EXPECT_EQ(all.body, head + entry("/", "<d:collection/>") + entry("nuvel-sync-B.nuvel_bk", "") +
                          entry("nuvel-sync-b.nuvel_bk", "") + entry("nuvel-sync-dir.nuvel_bk", "") +
                          "</d:multistatus>");
  EXPECT_EQ(ask(kUrl + "nuvel-sync-dir.nuvel_bk").status, 404);
}

TEST_F(LocalServerTest, RefusalsComeInTheirOrderAndChangeNothing) {
  const std::string good = kUrl + own_name("a");
  write_all(shared() / own_name("a"), "kept");
  struct Case {
    std::string arguments;
    int status;
  };
  // Without a login, with a wrong one, and on both routes: 401 with the realm.
  for (const std::string& url : {kUrl, good}) {
    for (const std::string& who : {std::string(), login("s3cret:pw "), std::string("-u 'Nuvel:s3cret:pw' ")}) {
      Curl refused = curl(dir.path(), who + "-i -X PROPFIND " + url);
      EXPECT_EQ(refused.status, 401) << who << url;
      EXPECT_NE(refused.body.find("WWW-Authenticate: Basic realm=\"Nuvel\""), std::string::npos);
    }
  }
  const Case table[] = {
      {"-X GET " + kUrl, 405},
      {"-X PUT --data-binary x " + kUrl, 405},
      {"-X MKCOL " + kUrl, 405},
      {"-X propfind " + kUrl, 405},
      {"-X DELETE " + good, 405},
      {"-X PROPFIND " + good, 405},
      {"-X get " + good, 405},
      {"-X PUT --data-binary x " + kUrl + "..%2Fcert.pem", 400},
      {"-X GET " + kUrl + "..%2F..%2Fservidor_local%2Fkey.pem", 400},
      {"-X GET --path-as-is " + kUrl + "../key.pem", 404},
      {"-X GET " + kUrl + "a%2Fb", 400},
      {"-X GET " + kUrl + "%FF", 400},
      {"-X GET " + kUrl + "cert.pem", 400},
      {"-X GET " + kUrl + "x/" + own_name("a"), 404},
      {"-X GET " + kUrl + own_name("absent"), 404},
      // The folder's route whatever the query: a name in it is no file.
      {"-X GET '" + kUrl + "?" + own_name("a") + "'", 405},
      {"-X PUT --data-binary x '" + kUrl + "?x'", 405},
  };
  for (const Case& c : table) EXPECT_EQ(ask(c.arguments).status, c.status) << c.arguments;
  EXPECT_EQ(read_all(shared() / own_name("a")), "kept");
  EXPECT_FALSE(fs::exists(shared().parent_path() / "cert.pem.tmp"));
}

TEST(LocalServerRoutes, TheFileRouteWithoutANameAnswers404) {
  testkit::TempDir dir;
  EstadoRutas state{dir.path(), "nuvel", std::make_shared<const std::string>("pw")};
  for (const char* target : {"/", "/?x", "", "*", "https://nuvel.local/x"}) {
    http::Request request{bhttp::verb::get, target, 11};
    request.set(bhttp::field::authorization, "Basic " + encode_base64("nuvel:pw"));
    EXPECT_EQ(handle_sync_file(state, request).result(), bhttp::status::not_found) << target;
  }
}

TEST_F(LocalServerTest, UploadsUpToTheLimitAreStoredAndLargerOnesRefusedUnread) {
  const std::string file = shared() / "upload";
  write_all(file, std::string(kLocalServerUploadLimit + 1, 'u'));
  write_all(file + ".exact", std::string(kLocalServerUploadLimit, 'e'));
  const std::string url = kUrl + own_name("big");
  EXPECT_EQ(ask("-X PUT --data-binary '@" + file + ".exact' " + url).status, 201);
  EXPECT_EQ(fs::file_size(shared() / own_name("big")), kLocalServerUploadLimit);
  // One byte over: 413 with or without a login, also for a GET with a body.
  for (const std::string& who : {login(), std::string()}) {
    Curl refused = curl(dir.path(), who + "-X PUT --data-binary '@" + file + "' " + url);
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.body, "Failed to buffer the request body: length limit exceeded");
  }
  EXPECT_EQ(ask("-X GET --data-binary '@" + file + "' " + url).status, 413);
  EXPECT_EQ(fs::file_size(shared() / own_name("big")), kLocalServerUploadLimit);

  // Without the login the answer comes from the head, and nothing of the
  // body is stored, not even under a temporary name.
  EXPECT_EQ(curl(dir.path(), "-X PUT --data-binary '@" + file + ".exact' " + kUrl + own_name("other")).status, 401);
  // An upload cut short leaves the file it would have replaced as it was.
  write_all(file + ".cut", std::string(8 * 1024 * 1024, 'c'));
  // curl gives the last answer it saw: none, or the leave to send the body.
  const int cut = ask("--limit-rate 1M --max-time 2 -X PUT --data-binary '@" + file + ".cut' " + url).status;
  EXPECT_TRUE(cut == 0 || cut == 100) << cut;
  const auto temporaries = [&] {
    int found = 0;
    for (const auto& entry : fs::directory_iterator(shared())) found += entry.path().filename().string()[0] == '.';
    return found;
  };
  EXPECT_TRUE(eventually([&] { return temporaries() == 0; }));
  EXPECT_FALSE(fs::exists(shared() / own_name("other")));
  EXPECT_EQ(read_all(shared() / own_name("big")), std::string(kLocalServerUploadLimit, 'e'));
  for (const char* end : {"", ".exact", ".cut"}) fs::remove(file + end);
}

TEST_F(LocalServerTest, LinksPlantedInTheFolderAreNotFollowed) {
  write_all(dir.path() / "secret", "outside");
  fs::create_symlink(dir.path() / "secret", shared() / own_name("link"));
  EXPECT_EQ(ask(kUrl + own_name("link")).status, 404);
  // An upload replaces the link itself and leaves its target alone.
  EXPECT_EQ(ask("-X PUT --data-binary new " + kUrl + own_name("link")).status, 201);
  EXPECT_EQ(read_all(dir.path() / "secret"), "outside");
  EXPECT_FALSE(fs::is_symlink(shared() / own_name("link")));
  EXPECT_EQ(ask(kUrl + own_name("link")).body, "new");
}

TEST_F(LocalServerTest, MissingFolderFailsUploadsUntilMkcolMakesIt) {
  fs::remove_all(shared());
  EXPECT_EQ(ask("-X PUT --data-binary x " + kUrl + own_name("a")).status, 500);
  Curl listing = ask("-X PROPFIND " + kUrl);
  EXPECT_EQ(listing.status, 207);
  EXPECT_EQ(ask("-X MKCOL " + kUrl).status, 201);
  EXPECT_EQ(ask("-X PUT --data-binary x " + kUrl + own_name("a")).status, 201);
}

TEST_F(LocalServerTest, OnlyTls12AndNewerAndManyIdleConnectionsDoNotStopIt) {
  EXPECT_EQ(ask("--tls-max 1.1 -X PROPFIND " + kUrl).status, 0);  // no handshake
  EXPECT_EQ(ask("--tlsv1.2 --tls-max 1.2 -X PROPFIND " + kUrl).status, 207);
  std::vector<std::unique_ptr<testkit::RawClient>> idle;
  for (int i = 0; i < 100; ++i) idle.push_back(std::make_unique<testkit::RawClient>(kLocalServerPort));
  // Over the cap, idle connections give way to a client that asks, and they
  // go soon anyway.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    idle.clear();
  });
  EXPECT_EQ(ask("-X PROPFIND " + kUrl).status, 207);
  release.join();
}

// Idle sockets that never begin TLS, from the syncing device's own address:
// each new connection pushes out the oldest of them, so the sync goes on.
// None of them times out meanwhile, so giving way is the only way it can.
class IdleSocketsTest : public LocalServerTest {
 protected:
  IdleSocketsTest() { options.limits.opening_timeout = options.limits.idle_timeout = std::chrono::minutes(10); }
};

TEST_F(IdleSocketsTest, ASyncFinishesUnderHundredsOfIdleSocketsFromItsOwnAddress) {
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  std::vector<std::unique_ptr<testkit::RawClient>> idle;
  for (int i = 0; i < 300; ++i) idle.push_back(std::make_unique<testkit::RawClient>(kLocalServerPort));
  testkit::Backend device;
  auto store = std::make_shared<MemoryCredentialStore>();
  use_credential_store(store);
  ASSERT_EQ(
      device.ok(
          "aplicar_pareo_descubierto",
          {{"ip", "127.0.0.1"}, {"puerto", kLocalServerPort}, {"huella", server->huella}, {"password", "s3cret:pw"}}),
      nullptr);
  ASSERT_EQ(device.ok("guardar_password_backup", {{"password", "backup pass 123"}}), nullptr);
  device.ok("add_task", {{"text", "a pesar del ruido"}});
  Answer synced = device.call("sincronizar_webdav", {{"automatico", false}});
  EXPECT_TRUE(synced.ok) << synced.json;
  EXPECT_TRUE(fs::exists(shared() / own_name(device.state().device_id.c_str())));
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}

// The running server slows by the client's own address. A slowed refusal
// waits far longer here than curl is given, so it is seen not answered;
// everything else is answered well within curl's patience.
class SlowedLoginTest : public LocalServerTest {
 protected:
  SlowedLoginTest() { options.login_pace.first_delay = options.login_pace.longest_delay = std::chrono::seconds(60); }
};

TEST_F(SlowedLoginTest, TheServerSlowsBadLoginsByTheirAddress) {
  struct Step {
    const char* from;
    const char* password;  // empty: no credentials
    int status;            // 0: no answer yet when curl gives up
    const char* what;
  };
  const Step steps[] = {
      {"127.0.0.1", "wrong", 401, "1st bad login"},
      {"127.0.0.1", "wrong", 401, "2nd"},
      {"127.0.0.1", "wrong", 401, "3rd"},
      {"127.0.0.1", "wrong", 401, "4th"},
      {"127.0.0.1", "s3cret:pw ", 401, "5th"},
      {"127.0.0.1", "wrong", 0, "the 6th in a minute waits"},
      {"127.0.0.2", "s3cret:pw", 207, "a good login from another address does not"},
      {"127.0.0.2", "wrong", 401, "nor a bad one there"},
      {"127.0.0.1", "", 401, "a request without credentials is only asked for them"},
      {"127.0.0.1", "s3cret:pw", 207, "the right password is not slowed, and clears the count"},
      {"127.0.0.1", "wrong", 401, "so the next bad login is answered"},
  };
  for (const Step& step : steps) {
    const std::string who = *step.password ? "-u 'nuvel:" + std::string(step.password) + "' " : "";
    const std::string patience = step.status == 0 ? "--max-time 2 " : "";
    EXPECT_EQ(curl(dir.path(), patience + "--interface " + step.from + " " + who + "-X PROPFIND " + kUrl).status,
              step.status)
        << step.what;
  }
}

namespace {

namespace net = boost::asio;

// Uploads that never end, as a client that knows the password could keep
// them: each logs in, announces a body and sends one byte of it every two
// seconds; when the server cuts one, or turns it away, it begins again.
class Tricklers {
 public:
  Tricklers(int count, int addresses, const std::string& password) {
    tls_.set_verify_mode(net::ssl::verify_none);
    const std::string login = "Basic " + encode_base64("nuvel:" + password);
    for (int i = 0; i < count; ++i) {
      const std::string head = "PUT /" + own_name(("trickle" + std::to_string(i)).c_str()) +
                               " HTTP/1.1\r\nHost: nuvel.local\r\nAuthorization: " + login +
                               "\r\nContent-Length: 1000000\r\n\r\n";
      uploads_.push_back(std::make_unique<Upload>(*this, "127.0.0." + std::to_string(11 + i % addresses), head));
    }
    for (auto& upload : uploads_) upload->begin();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~Tricklers() {
    net::post(io_, [this] {
      stopping_ = true;
      for (auto& upload : uploads_) upload->close();
    });
    work_.reset();
    thread_.join();
  }

  // Uploads whose body is coming now.
  int trickling() const { return trickling_; }
  // Bodies begun in all, the ones begun again after a cut included.
  int begun() const { return begun_; }

 private:
  class Upload {
   public:
    Upload(Tricklers& all, std::string from, std::string head)
        : all_(all), from_(std::move(from)), head_(std::move(head)), timer_(all.io_) {}

    void begin() {
      stream_.emplace(all_.io_, all_.tls_);
      const unsigned round = ++round_;
      auto& socket = stream_->lowest_layer();
      boost::system::error_code ec;
      socket.open(net::ip::tcp::v4(), ec);
      if (!ec) socket.bind({net::ip::make_address(from_), 0}, ec);
      if (ec) return again(round);
      socket.async_connect({net::ip::make_address("127.0.0.1"), kLocalServerPort}, [this, round](auto ec) {
        if (ec) return again(round);
        stream_->async_handshake(net::ssl::stream_base::client, [this, round](auto ec) {
          if (ec) return again(round);
          net::async_write(*stream_, net::buffer(head_), [this, round](auto ec, std::size_t) {
            if (ec) return again(round);
            trickling_ = true;
            ++all_.trickling_;
            ++all_.begun_;
            // Nothing is answered before the body is whole: any byte or the
            // end of the connection means the server cut it.
            stream_->async_read_some(net::buffer(reply_), [this, round](auto, std::size_t) { again(round); });
            tick(round);
          });
        });
      });
    }

    void close() {
      timer_.cancel();
      if (stream_) {
        boost::system::error_code ignored;
        stream_->lowest_layer().close(ignored);
      }
    }

   private:
    void tick(unsigned round) {
      timer_.expires_after(std::chrono::seconds(2));
      timer_.async_wait([this, round](auto ec) {
        if (ec || round != round_) return;
        net::async_write(*stream_, net::buffer("x", 1), [this, round](auto ec, std::size_t) {
          if (ec) return again(round);
          tick(round);
        });
      });
    }

    // Once per round, whichever of its steps fails first.
    void again(unsigned round) {
      if (round != round_) return;
      ++round_;
      if (trickling_) --all_.trickling_;
      trickling_ = false;
      close();
      if (all_.stopping_) return;
      timer_.expires_after(std::chrono::milliseconds(500));
      timer_.async_wait([this](auto ec) {
        if (!ec && !all_.stopping_) begin();
      });
    }

    Tricklers& all_;
    const std::string from_;
    const std::string head_;
    net::steady_timer timer_;
    std::optional<net::ssl::stream<net::ip::tcp::socket>> stream_;
    unsigned round_ = 0;
    bool trickling_ = false;
    std::array<char, 256> reply_{};
  };

  net::io_context io_;
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work_{io_.get_executor()};
  net::ssl::context tls_{net::ssl::context::tls_client};
  std::vector<std::unique_ptr<Upload>> uploads_;
  std::thread thread_;
  bool stopping_ = false;
  std::atomic<int> trickling_{0};
  std::atomic<int> begun_{0};
};

// The two devices of a sync through the server: `device` paired with it by
// its address and password, both with the same backup password.
void pair_with(testkit::Backend& device, const ServidorActivo& server, const std::string& password) {
  ASSERT_EQ(
      device.ok("aplicar_pareo_descubierto",
                {{"ip", "127.0.0.1"}, {"puerto", kLocalServerPort}, {"huella", server.huella}, {"password", password}}),
      nullptr);
  ASSERT_EQ(device.ok("guardar_password_backup", {{"password", "backup pass 123"}}), nullptr);
}

}  // namespace

// A client that knows the password holds uploads open from six addresses,
// 48 of them at a byte every two seconds, each begun again when it is cut:
// the paired device still syncs, every time.
TEST_F(LocalServerTest, APairedDeviceSyncsWhileLoggedInUploadsTrickleFromSixAddresses) {
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  use_credential_store(std::make_shared<MemoryCredentialStore>());
  testkit::Backend device;
  pair_with(device, *server, "s3cret:pw");
  Tricklers tricklers(48, 6, "s3cret:pw");
  // Every address holds what it may (and no more than 8 each would).
  ASSERT_TRUE(eventually([&] { return tricklers.trickling() >= 24; })) << tricklers.trickling();
  for (int round = 0; round < 3; ++round) {
    device.ok("add_task", {{"text", "entre subidas lentas " + std::to_string(round)}});
    Answer synced = device.call("sincronizar_webdav", {{"automatico", false}});
    EXPECT_TRUE(synced.ok) << "sync " << round << ": " << synced.json;
  }
  EXPECT_TRUE(fs::exists(shared() / own_name(device.state().device_id.c_str())));
  EXPECT_FALSE(fs::exists(shared() / own_name("trickle0")));
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}

// More than a year of data: a sealed sync file of over 25 MiB goes up to the
// server and comes down whole to the other device, which merges it.
TEST_F(LocalServerTest, ASealedSyncFileOfOver25MiBSyncsThroughTheServer) {
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  use_credential_store(std::make_shared<MemoryCredentialStore>());
  testkit::Backend a, b;
  pair_with(a, *server, "s3cret:pw");
  pair_with(b, *server, "s3cret:pw");
  // Texts that do not shrink in the envelope: random hexadecimal digits.
  testkit::run_sql(b,
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                   "INSERT INTO tasks (text) SELECT 'tarea ' || i || ' ' || hex(randomblob(2600)) FROM n");
  Answer up = b.call("sincronizar_webdav", {{"automatico", false}});
  ASSERT_TRUE(up.ok) << up.json;
  const auto uploaded = fs::file_size(shared() / own_name(b.state().device_id.c_str()));
  EXPECT_GT(uploaded, 25u * 1024 * 1024);
  EXPECT_LE(uploaded, kLocalServerUploadLimit);
  Answer down = a.call("sincronizar_webdav", {{"automatico", false}});
  ASSERT_TRUE(down.ok) << down.json;
  EXPECT_EQ(Json::parse(down.json)["tareas"], 4000);
  EXPECT_EQ(testkit::query_value(a.db(), "SELECT count(*) FROM tasks"), 4000);
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}
TEST(LocalServerStart, APortInUseFailsTheStartAndAStopFreesIt) {
  testkit::TempDir dir;
  auto first = start_local_server(dir.path(), kLocalServerPort, "pw");
  ASSERT_TRUE(first) << first.error().text();
  auto second = start_local_server(dir.path(), kLocalServerPort, "pw");
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().text().find("servidor_local: "), std::string::npos) << second.error().text();
  const std::string huella = (*first)->huella;
  stop_local_server(**first);
  auto again = start_local_server(dir.path(), kLocalServerPort, "pw");
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ((*again)->huella, huella);
  EXPECT_EQ(curl(dir.path(), "-u nuvel:pw -X PROPFIND " + kUrl).status, 207);
}

// An upload cut short when its process ended leaves its temporary file: the
// next start clears it, and leaves the one a live process still writes.
TEST(LocalServerStart, AStartClearsWhatUploadsOfEndedProcessesLeft) {
  testkit::TempDir dir;
  const fs::path shared = server_files(dir.path()).compartido;
  ASSERT_TRUE(prepare_server_files(server_files(dir.path())));
  testkit::WriterInAnotherProcess ended(shared / own_name("ended")), live(shared / own_name("live"));
  ASSERT_TRUE(ended.ready() && live.ready());
  ended.kill();
  auto started = start_local_server(dir.path(), kLocalServerPort, "pw");
  ASSERT_TRUE(started) << started.error().text();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(shared)) left.push_back(entry.path().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].find(own_name("live")), std::string::npos) << left[0];
  stop_local_server(**started);
}

// ---- The commands ----

TEST(LocalServerCommands, StartOnceStopAndStartAgainWithTheSameIdentity) {
  testkit::Backend app;
  auto store = std::make_shared<MemoryCredentialStore>();
  use_credential_store(store);  // after the fixture's own
  EXPECT_EQ(app.ok("estado_servidor_local"), nullptr);
  EXPECT_EQ(app.ok("desactivar_servidor_local"), nullptr);

  Json first = app.ok("activar_servidor_local");
  const std::string text = app.call("estado_servidor_local").json;
  EXPECT_EQ(text, "{\"puerto\":8443,\"huella\":\"" + first["huella"].get<std::string>() +
                      "\",\"ip\":null,\"anunciado\":false,\"password\":\"" + first["password"].get<std::string>() +
                      "\"}");
  EXPECT_EQ(first["puerto"], 8443);
  EXPECT_EQ(first["huella"], sha256_pairs(read_all(server_files(app.data_dir()).cert_der)));
  EXPECT_EQ(first["password"], read_credential(kLocalServerPasswordEntry).value().value());
  EXPECT_EQ(first["anunciado"], false);
  // Only loopback in this namespace: no default route, no local address.
  EXPECT_EQ(first["ip"], nullptr);

  // A second start answers the running server; the status is the same.
  EXPECT_EQ(app.ok("activar_servidor_local"), first);
  EXPECT_EQ(app.ok("estado_servidor_local"), first);
  EXPECT_EQ(curl(app.data_dir(), "-u 'nuvel:" + first["password"].get<std::string>() + "' -X PROPFIND " + kUrl).status,
            207);

  EXPECT_EQ(app.ok("desactivar_servidor_local"), nullptr);
  EXPECT_EQ(app.ok("estado_servidor_local"), nullptr);
  EXPECT_EQ(curl(app.data_dir(), "-X PROPFIND " + kUrl).status, 0);  // the port is closed
  EXPECT_EQ(app.ok("activar_servidor_local"), first);
  EXPECT_EQ(app.ok("desactivar_servidor_local"), nullptr);

  // A store that refuses: nothing starts.
  ASSERT_TRUE(delete_credential(kLocalServerPasswordEntry));
  store->fail_with("the keyring is locked");
  EXPECT_EQ(app.err("activar_servidor_local"), "the keyring is locked");
  EXPECT_EQ(app.ok("estado_servidor_local"), nullptr);
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}

// ---- Pairing ----

namespace {

std::string code_of(const std::string& json) { return encode_base64(json); }

}  // namespace

TEST(LocalServerPairing, TwoDevicesPairByCodeAndByDiscoveryThenSyncThroughTheServer) {
  for (const char* name : {"HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  testkit::Backend a, b;
  use_credential_store(std::make_shared<MemoryCredentialStore>());
  EXPECT_EQ(a.err("generar_codigo_pareo_local"), "SERVIDOR_INACTIVO");
  Json status = a.ok("activar_servidor_local");
  EXPECT_EQ(a.err("generar_codigo_pareo_local"), "SIN_IP_LOCAL");  // only loopback, no route yet
  // A default route through this namespace's loopback gives it a local address.
  ASSERT_EQ(std::system("ip addr add 10.9.8.7/32 dev lo && ip route add default dev lo src 10.9.8.7"), 0);
  EXPECT_EQ(a.ok("estado_servidor_local")["ip"], "10.9.8.7");
  // Started without a local address, it was not announced, and a network
  // change does not announce it later.
  EXPECT_EQ(a.ok("estado_servidor_local")["anunciado"], false);
  EXPECT_EQ(b.ok("buscar_servidores_locales"), Json::array());
  a.ok("desactivar_servidor_local");
  status = a.ok("activar_servidor_local");
  EXPECT_EQ(status["anunciado"], true);

  const std::string code = a.ok("generar_codigo_pareo_local").get<std::string>();
  EXPECT_EQ(a.ok("generar_codigo_pareo_local"), code);
  const std::string huella = status["huella"].get<std::string>(), password = status["password"].get<std::string>();
  EXPECT_EQ(decode_base64(code), R"({"url":"https://10.9.8.7:8443/","huella":")" + huella +
                                     R"(","usuario":"nuvel","password":")" + password + R"("})");

  // B finds A on the network and pairs by that entry, with the password A
  // shows; A pairs with its own code (as pasted, with white space around it):
  // the same configuration.
  Json found = b.ok("buscar_servidores_locales");
  ASSERT_EQ(found.size(), 1u) << found.dump();
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(
      found[0],
      Json({{"nombre", "Nuvel de " + announced_host(host)}, {"huella", huella}, {"ip", "10.9.8.7"}, {"puerto", 8443}}));
  EXPECT_EQ(b.ok("aplicar_pareo_descubierto", {{"ip", found[0]["ip"]},
                                               {"puerto", found[0]["puerto"]},
                                               {"huella", found[0]["huella"]},
                                               {"password", password}}),
            nullptr);
  EXPECT_EQ(a.ok("aplicar_codigo_pareo_local", {{"codigo", "  " + code + "\n"}}), nullptr);
  const Json paired = {{"url", "https://10.9.8.7:8443/"},
                       {"usuario", "nuvel"},
                       {"activo", true},
                       {"tiene_password", true},
                       {"huella", huella}};
  EXPECT_EQ(a.ok("leer_config_webdav"), paired);
  EXPECT_EQ(b.ok("leer_config_webdav"), paired);

  // A task written on B reaches A through A's own server.
  ASSERT_EQ(a.ok("guardar_password_backup", {{"password", "backup pass 123"}}), nullptr);
  b.ok("add_task", {{"text", "written on B"}});
  b.ok("sincronizar_webdav", {{"automatico", false}});
  a.ok("sincronizar_webdav", {{"automatico", false}});
  EXPECT_NE(a.ok("list_tasks").dump().find("written on B"), std::string::npos) << a.ok("list_tasks").dump();
  a.ok("desactivar_servidor_local");
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}

TEST(LocalServerPairing, CodesAndEntriesAreReadStrictly) {
  testkit::Backend app;
  use_credential_store(std::make_shared<MemoryCredentialStore>());
  const std::string pin(64, 'A');
  struct Case {
    std::string codigo;
    const char* answer;  // nullptr: accepted
  };
  const std::string good =
      R"({"url":"https://10.0.0.2:8443/","huella":")" + pin + R"(","usuario":" nuvel ","password":"pw"})";
  const std::string good_code = code_of(good);
  const Case cases[] = {
      {good_code, nullptr},
      {code_of(R"(["https://10.0.0.2:8443/",")" + pin + R"(","nuvel","pw"])"), nullptr},
      {code_of(R"({"extra":[1,{"x":null}],"url":"https://10.0.0.2:8443/","huella":")" + pin +
               R"(","usuario":"nuvel","password":"pw"})"),
       nullptr},
      {good_code.substr(0, 20) + "\n" + good_code.substr(20), "CODIGO_INVALIDO"},
      {good_code.substr(0, good_code.find_last_not_of('=') + 1), good_code.back() == '=' ? "CODIGO_INVALIDO" : nullptr},
      {code_of(R"({"url":"https://a/","url":"https://10.0.0.2:8443/","huella":")" + pin +
               R"(","usuario":"nuvel","password":"pw"})"),
       "CODIGO_INVALIDO"},
      {code_of(R"({"url":"https://10.0.0.2:8443/","huella":")" + pin + R"(","usuario":"nuvel"})"), "CODIGO_INVALIDO"},
      {code_of(R"({"url":"https://10.0.0.2:8443/","huella":")" + pin + R"(","usuario":"nuvel","password":null})"),
       "CODIGO_INVALIDO"},
      {code_of(good + " x"), "CODIGO_INVALIDO"},
      {code_of(R"(["a","b","c"])"), "CODIGO_INVALIDO"},
      {code_of(R"({"url":"http://10.0.0.2:8443/","huella":")" + pin + R"(","usuario":"nuvel","password":""})"),
       "URL_NO_HTTPS"},
      {code_of(R"({"url":"https://10.0.0.2:8443/","huella":"AB:CD","usuario":"nuvel","password":"pw"})"),
       "CODIGO_INVALIDO"},
      {code_of(R"({"url":"https://10.0.0.2:8443/","huella":")" + pin + R"(","usuario":"  ","password":"pw"})"),
       "CODIGO_INVALIDO"},
  };
  for (const Case& c : cases) {
    Answer answer = app.call("aplicar_codigo_pareo_local", {{"codigo", c.codigo}});
    if (c.answer)
      EXPECT_EQ(answer.json, Json(c.answer).dump()) << c.codigo;
    else
      EXPECT_TRUE(answer.ok) << c.codigo << " " << answer.json;
  }
  // The user is stored trimmed.
  app.ok("aplicar_codigo_pareo_local", {{"codigo", good_code}});
  EXPECT_EQ(app.ok("leer_config_webdav")["usuario"], "nuvel");

  // A discovered entry: only an address literal, a usable pin and a password.
  struct Entry {
    std::string ip;
    std::string huella;
    std::string password;
    const char* answer;
  };
  const Entry entries[] = {
      {"fe80::1", pin, "pw", nullptr},
      {"10.0.0.2/evil", pin, "pw", "CODIGO_INVALIDO"},
      {"10.0.0.2:1@x", pin, "pw", "CODIGO_INVALIDO"},
      {"fe80::1%eth0", pin, "pw", "CODIGO_INVALIDO"},
      {"10.0.0.2", "  ", "pw", "CODIGO_INVALIDO"},
      {"10.0.0.2", pin, "", "CODIGO_INVALIDO"},
  };
  for (const Entry& e : entries) {
    Answer answer = app.call("aplicar_pareo_descubierto",
                             {{"ip", e.ip}, {"puerto", 8443}, {"huella", e.huella}, {"password", e.password}});
    if (e.answer)
      EXPECT_EQ(answer.json, Json(e.answer).dump()) << e.ip;
    else
      EXPECT_TRUE(answer.ok) << e.ip << " " << answer.json;
  }
  EXPECT_EQ(app.ok("leer_config_webdav")["url"], "https://[fe80::1]:8443/");
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}
