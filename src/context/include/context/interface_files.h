#pragma once
// The interface files embedded in the executable, and how a request of the
// web view for one of them is answered.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nuvel::context {

struct InterfaceFile {
  std::string_view bytes;         // decompressed, held by the InterfaceFiles that answered
  std::string_view content_type;  // e.g. "text/html", "text/javascript"
};

// One file of the interface build, keyed by its absolute path ("/index.html").
struct EmbeddedFile {
  std::string_view path;
  std::string_view brotli;  // the file's bytes, Brotli-compressed
  std::size_t size;         // length once decompressed
};

struct EmbeddedFileTable {
  std::span<const EmbeddedFile> files;  // in ascending byte order of `path`
  // "'sha256-" + Base64 of each script's SHA-256 + "'": what a content-security
  // policy sent by the host would have to admit. The page carries its own
  // policy (a meta tag with the hash of its inline start script) and the hosts
  // send none, so nothing reads them.
  std::span<const std::string_view> script_digests;
};

// The table generated from the interface build.
const EmbeddedFileTable& embedded_interface_files();

// Answers the requests for the files of one table. A file is decompressed at
// its first request and then served from memory, so a repeated request costs
// one lookup; the table stays the only copy of files never asked for. Safe to
// use from any thread; answers stay valid as long as this object.
class InterfaceFiles {
 public:
  explicit InterfaceFiles(const EmbeddedFileTable& table);
  ~InterfaceFiles();
  InterfaceFiles(const InterfaceFiles&) = delete;
  InterfaceFiles& operator=(const InterfaceFiles&) = delete;

  // Answers the file for a request path ("/", "/ajustes", "/_app/immutable/...");
  // paths that name no file fall back to the page shell. Not found only when
  // the table has no "/index.html".
  std::optional<InterfaceFile> lookup(std::string_view request_path) const;

 private:
  struct Decompressed;
  const EmbeddedFile* find(std::string_view key) const;

  EmbeddedFileTable table_;
  std::unique_ptr<Decompressed[]> decompressed_;  // one per file of the table, in its order
};

// The embedded table's files, for the life of the process.
std::optional<InterfaceFile> lookup_interface_file(std::string_view request_path);

// The table key of a path without its leading "/": "/" + its components,
// "/" and "\" both separating them.
std::string interface_file_key(std::string_view path);

// "%XX" becomes that byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

// By the name's extension; application/octet-stream for kinds the interface has none of.
std::string_view content_type_for(std::string_view name);

}  // namespace nuvel::context
