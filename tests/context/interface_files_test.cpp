/*
 * Checks how a request path becomes an embedded file, first on small tables built in memory and
 * then on the table generated from the real interface build. The tests compress their own
 * contents, hand them to InterfaceFiles as a table, and compare the decompressed bytes, content
 * type and sometimes the address of what lookup returns. In the small site each file contains its
 * own path, so the bytes of an answer name the file that was served.
 */
#include "context/interface_files.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nuvel::context {
namespace {

namespace fs = std::filesystem;

// size goes in as the capacity of the buffer, the worst case for this input, and comes back as the
// length really written; the resize cuts off the unused zero bytes, which would otherwise count as
// compressed data.
std::string brotli(const std::string& bytes) {
  std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
  std::string out(size, '\0');
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

// A small table in the shape of the interface build, each file's content its own key.
class Fixture {
 public:
  // Sorting comes first so that the entries end up in path order, as the generated table is
  // required to be, and index i means the same file in both vectors. The entries are made last,
  // once both vectors have stopped growing, so an entry that refers to a string's bytes is not
  // left behind by a reallocation. The size in an entry is that of the uncompressed content.
  explicit Fixture(std::vector<std::string> keys) : keys_(std::move(keys)) {
    std::sort(keys_.begin(), keys_.end());
    for (const auto& k : keys_) compressed_.push_back(brotli(k));
    for (std::size_t i = 0; i < keys_.size(); ++i) files_.push_back({keys_[i], compressed_[i], keys_[i].size()});
  }
  EmbeddedFileTable table() const { return {files_, {}}; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::string> compressed_;
  std::vector<EmbeddedFile> files_;
};

// Built on the first call and kept until the program ends, so whatever a table refers to in it
// stays in place.
const Fixture& site() {
  static const Fixture fixture({"/index.html", "/favicon.png", "/_app/version.json",
                                "/_app/immutable/entry/start.Ab1.js", "/_app/immutable/assets/0.Cd2.css",
                                "/_app/immutable/assets/logo.svg", "/docs.html", "/guia/index.html"});
  return fixture;
}

TEST(LookupInterfaceFile, AnswersTheFileOrThePageShellByTheFallbackOrder) {
  struct Case {
    std::string request;
    std::string served;
    std::string type;
  };
  // A path that names no file is tried as a page before the shell answers: /docs finds /docs.html,
  // /guia finds /guia/index.html, and /ajustes finds neither and gets /index.html. Escapes are
  // decoded before separators are handled, so %2F works as a slash. A query string is not cut off:
  // /favicon.png?v=1 names no file.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/ajustes", "/index.html", "text/html"},
      {"/ajustes/", "/index.html", "text/html"},
      {"/registro", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/%5Fapp/version.json", "/_app/version.json", "application/json"},
      {"/%5fapp%2Fversion.json", "/_app/version.json", "application/json"},
      {"/_app/version.json/", "/_app/version.json", "application/json"},
      {"/_app/immutable/entry/start.Ab1.js", "/_app/immutable/entry/start.Ab1.js", "text/javascript"},
      {"/_app/immutable/assets/0.Cd2.css", "/_app/immutable/assets/0.Cd2.css", "text/css"},
      {"/_app/immutable/assets/logo.svg", "/_app/immutable/assets/logo.svg", "image/svg+xml"},
      {"/favicon.png", "/favicon.png", "image/png"},
      // A missing script is answered with the page shell, as HTML, not an error.
      {"/_app/immutable/entry/missing.js", "/index.html", "text/html"},
      {"/docs", "/docs.html", "text/html"},
      {"/guia", "/guia/index.html", "text/html"},
      {"/guia/", "/guia/index.html", "text/html"},
      // Repeated and backslash separators form the same key.
      {"//favicon.png", "/favicon.png", "image/png"},
      {"/_app\\version.json", "/_app/version.json", "application/json"},
      {"/_app//immutable/entry/start.Ab1.js", "/_app/immutable/entry/start.Ab1.js", "text/javascript"},
      // Dot components stay in the key, so they name no file.
      {"/./favicon.png", "/index.html", "text/html"},
      {"/_app/../favicon.png", "/index.html", "text/html"},
      {"/%2e%2e/favicon.png", "/index.html", "text/html"},
      // Exact, case-sensitive paths.
      {"/FAVICON.png", "/index.html", "text/html"},
      {"/favicon.png?v=1", "/index.html", "text/html"},
  };
  InterfaceFiles files(site().table());
  for (const auto& c : cases) {
    auto file = files.lookup(c.request);
    ASSERT_TRUE(file.has_value()) << c.request;
    EXPECT_EQ(file->bytes, c.served) << c.request;
    EXPECT_EQ(file->content_type, c.type) << c.request;
  }
}

// The shell is itself a table entry: without /index.html an unmatched path has nothing to fall
// back on, while a direct match still answers.
TEST(LookupInterfaceFile, FailsOnlyWithoutAPageShell) {
  Fixture bare({"/favicon.png"});
  InterfaceFiles files(bare.table());
  EXPECT_FALSE(files.lookup("/ajustes").has_value());
  EXPECT_FALSE(files.lookup("/").has_value());
  EXPECT_TRUE(files.lookup("/favicon.png").has_value());
}

// The dev host answers from several threads at once: every request of a file,
// the first ones included, gets the one decompressed copy, whole.
TEST(LookupInterfaceFile, DecompressesEachFileOnceAcrossThreads) {
  std::string big(300000, '\0');
  // Each step moves 15 letters on, since 7919 % 26 is 15: a, p, e, t and so on, repeating every 26
  // bytes. A truncated or shifted copy therefore differs from the expected text.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7919 % 26));
  const std::string packed = brotli(big);
  const std::string shell = "<!doctype html>";
  const std::string packed_shell = brotli(shell);
  // Written in path order by hand: '_' sorts before 'i'. The packed strings are named locals
  // declared before files, so they outlive it.
  const EmbeddedFile entries[] = {{"/_app/immutable/chunks/big.js", packed, big.size()},
                                  {"/index.html", packed_shell, shell.size()}};
  InterfaceFiles files(EmbeddedFileTable{entries, {}});

  constexpr int kThreads = 8;
  // Sized before the threads start, and each thread writes only its own two slots (thread 3 writes
  // 6 and 7), so no lock is needed and nothing moves.
  std::vector<std::optional<InterfaceFile>> seen(kThreads * 2);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Only stored here; the checks wait until all threads have been joined.
      seen[2 * t] = files.lookup("/_app/immutable/chunks/big.js");
      seen[2 * t + 1] = files.lookup("/ajustes");
    });
  for (auto& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_TRUE(seen[2 * t] && seen[2 * t + 1]);
    // Equal addresses show that the threads share one copy; equal contents alone would also pass
    // with a copy per thread.
    EXPECT_EQ(seen[2 * t]->bytes.data(), seen[0]->bytes.data());
    EXPECT_EQ(seen[2 * t]->bytes, big);
    EXPECT_EQ(seen[2 * t]->content_type, "text/javascript");
    EXPECT_EQ(seen[2 * t + 1]->bytes.data(), seen[1]->bytes.data());
    EXPECT_EQ(seen[2 * t + 1]->bytes, shell);
  }
  // Served from memory afterwards: the same bytes at the same place.
  EXPECT_EQ(files.lookup("/").value().bytes.data(), seen[1]->bytes.data());
}

TEST(LookupInterfaceFile, PercentDecodingAndKeyForming) {
  // Decoding is a single pass: in %2541 the %25 becomes a percent sign and the 41 after it stays,
  // giving %41. Incomplete or non-hex escapes are kept as they are, and a plus is not a space.
  const std::pair<std::string, std::string> decoded[] = {
      {"%41b", "Ab"}, {"%5F%5f", "__"},       {"%zz", "%zz"},   {"%4", "%4"},
      {"a%", "a%"},   {"%c3%a9", "\xc3\xa9"}, {"%2541", "%41"}, {"+ ", "+ "},
  };
  for (const auto& [in, out] : decoded) EXPECT_EQ(percent_decode(in), out) << in;

  // A key has one leading slash, single separators and no trailing slash, so a//b/ becomes /a/b.
  // Dot components are never resolved.
  const std::pair<std::string, std::string> keys[] = {
      {"", "/"},        {"a", "/a"},     {"a/b", "/a/b"},       {"a//b/", "/a/b"},
      {"a\\b", "/a/b"}, {"./a", "/./a"}, {"a/../b", "/a/../b"}, {"a/..", "/a/.."},
  };
  for (const auto& [in, out] : keys) EXPECT_EQ(interface_file_key(in), out) << in;
}

// Binary mode keeps line endings as stored, so the bytes can be compared exactly. A file that
// cannot be opened reads as empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The generated table against the interface build it was made from.
TEST(EmbeddedInterfaceFiles, HoldEveryBuiltFileCompressedAndAnswerItUnchanged) {
  const fs::path build = NUVEL_UI_BUILD_DIR;
  const auto& table = embedded_interface_files();
  ASSERT_TRUE(std::is_sorted(table.files.begin(), table.files.end(),
                             [](const EmbeddedFile& a, const EmbeddedFile& b) { return a.path < b.path; }));

  std::vector<std::string> built;
  std::size_t scripts = 0;
  for (const auto& entry : fs::recursive_directory_iterator(build)) {
    if (!entry.is_regular_file()) continue;
    // generic_string gives forward slashes on every platform, as the table keys have.
    std::string key = "/" + fs::relative(entry.path(), build).generic_string();
    built.push_back(key);
    if (key.ends_with(".js")) ++scripts;
    auto file = lookup_interface_file(key);
    ASSERT_TRUE(file.has_value()) << key;
    // The bytes are what prove the match: a file left out of the table would still get an answer,
    // the page shell.
    EXPECT_EQ(file->bytes, read_file(entry.path())) << key;
    EXPECT_NE(file->content_type, "application/octet-stream") << key;
  }
  // The loop above covers built files missing from the table; equal counts cover entries with no
  // built file.
  EXPECT_EQ(built.size(), table.files.size());
  for (const char* key : {"/index.html", "/favicon.png", "/_app/version.json"})
    EXPECT_NE(std::find(built.begin(), built.end(), key), built.end()) << key;
  // A new file at the top level of the build fails here until it is added to this list.
  for (const auto& key : built) {
    EXPECT_TRUE(key.starts_with("/_app/immutable/") || key == "/index.html" || key == "/favicon.png" ||
                key == "/_app/version.json")
        << key;
  }

  // One digest for each .js file of the build.
  EXPECT_EQ(table.script_digests.size(), scripts);
  for (auto digest : table.script_digests) {
    // 53 is 8 characters for the opening quote and sha256-, 44 for a 32-byte hash in padded
    // base64, and 1 for the closing quote.
    EXPECT_EQ(digest.size(), 53u);
    EXPECT_TRUE(digest.starts_with("'sha256-") && digest.ends_with("'")) << digest;
  }

  // Names no built file, so the real table must fall back to its shell.
  auto shell = lookup_interface_file("/registro");
  ASSERT_TRUE(shell.has_value());
  EXPECT_EQ(shell->content_type, "text/html");
  EXPECT_NE(shell->bytes.find("<title>Nuvel</title>"), std::string::npos);
  auto stamp = lookup_interface_file("/%5Fapp/version.json");
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->content_type, "application/json");
  EXPECT_NE(stamp->bytes.find("\"version\""), std::string::npos);
}

}  // namespace
}  // namespace nuvel::context
