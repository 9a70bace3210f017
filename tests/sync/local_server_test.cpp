// The local sync server: its certificate files and password, the login rule,
// and the running server against curl and our own WebDAV client. Runs in a
// network namespace of its own (see in_netns.sh), so port 8443 on every
// interface is only this test's loopback.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "core/base64.h"
#include "credentials/memory_store.h"
#include "files/other_writer.h"
#include "local_server/routes.h"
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
    auto started = start_local_server(dir.path(), kLocalServerPort, "s3cret:pw");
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

  testkit::TempDir dir;
  std::shared_ptr<ServidorActivo> server;
};

const std::string kUrl = "https://nuvel.local:8443/";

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
  fs::remove(file);
  fs::remove(file + ".exact");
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
TEST_F(LocalServerTest, ASyncFinishesUnderHundredsOfIdleSocketsFromItsOwnAddress) {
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
  const auto start = std::chrono::steady_clock::now();
  Answer synced = device.call("sincronizar_webdav", {{"automatico", false}});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(synced.ok) << synced.json;
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_TRUE(fs::exists(shared() / own_name(device.state().device_id.c_str())));
  use_credential_store(std::make_shared<MemoryCredentialStore>());
}

namespace {

struct Timed {
  int status = 0;
  std::chrono::milliseconds took{0};
};

// One PROPFIND from the given local address, with the given password (none
// for an empty one), timed from outside.
Timed timed_propfind(const fs::path& data_dir, const std::string& from, const std::string& password) {
  const std::string who = password.empty() ? "" : "-u 'nuvel:" + password + "' ";
  const auto start = std::chrono::steady_clock::now();
  Timed result;
  result.status = curl(data_dir, "--interface " + from + " " + who + "-X PROPFIND " + kUrl).status;
  result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return result;
}

}  // namespace

// Guessing the password is slowed per address: after a few bad logins in a
// minute each further refusal waits, on a timer, while good logins and other
// addresses are answered at once.
TEST_F(LocalServerTest, RepeatedBadLoginsFromOneAddressAreRefusedSlowly) {
  const auto wait = LoginThrottle::kFirstDelay;
  struct Step {
    const char* from;
    const char* password;
    int status;
    bool slow;
    const char* what;
  };
  const Step steps[] = {
      {"127.0.0.1", "wrong", 401, false, "1st bad login"},
      {"127.0.0.1", "wrong", 401, false, "2nd"},
      {"127.0.0.1", "wrong", 401, false, "3rd"},
      {"127.0.0.1", "wrong", 401, false, "4th"},
      {"127.0.0.1", "s3cret:pw ", 401, false, "5th"},
      {"127.0.0.1", "wrong", 401, true, "the 6th in a minute waits"},
      {"127.0.0.2", "s3cret:pw", 207, false, "a good login from another address does not"},
      {"127.0.0.2", "wrong", 401, false, "nor a bad one there: each address counts its own"},
      {"127.0.0.1", "", 401, false, "a request without credentials is only asked for them"},
      {"127.0.0.1", "s3cret:pw", 207, false, "the right password is not slowed, and clears the count"},
      {"127.0.0.1", "wrong", 401, false, "so the next bad login is answered at once"},
  };
  for (const Step& step : steps) {
    Timed t = timed_propfind(dir.path(), step.from, step.password);
    EXPECT_EQ(t.status, step.status) << step.what;
    if (step.slow) {
      EXPECT_GE(t.took, wait) << step.what;
    } else {
      EXPECT_LT(t.took, wait * 3 / 4) << step.what;
    }
  }

  // Waiting refusals hold no thread of the server (it has two): with two of
  // them pending, another address is still served at once.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(timed_propfind(dir.path(), "127.0.0.3", "wrong").status, 401);
  std::vector<Timed> slowed(2);
  std::vector<std::thread> guessing;
  for (auto& t : slowed) guessing.emplace_back([&] { t = timed_propfind(dir.path(), "127.0.0.3", "wrong"); });
  std::this_thread::sleep_for(wait / 4);  // both sent; the test does not rely on it
  Timed good = timed_propfind(dir.path(), "127.0.0.2", "s3cret:pw");
  for (auto& thread : guessing) thread.join();
  EXPECT_EQ(good.status, 207);
  EXPECT_LT(good.took, wait * 3 / 4);
  for (const Timed& t : slowed) {
    EXPECT_EQ(t.status, 401);
    EXPECT_GE(t.took, wait);
  }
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
