/*
 * Turns a request path into one file of an embedded, Brotli-compressed table and serves it from
 * memory. A lookup decodes the path, builds table keys from it, tries them by binary search and
 * decompresses the file found into its slot, which later requests share. The bytes returned are a
 * view into that slot, so they live as long as the InterfaceFiles object that holds it.
 */
#include "context/interface_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/text.h"

namespace nuvel::context {

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The table is built with the files, so bytes that do not decode are a fault
// of the build, not of the request.
std::string decompress(const EmbeddedFile& file) {
  std::string out(file.size, '\0');
  // In and out: the room in `out` at the call, the length written after it. A result shorter than
  // file.size is refused too.
  std::size_t decoded = file.size;
  auto status = BrotliDecoderDecompress(file.brotli.size(), reinterpret_cast<const std::uint8_t*>(file.brotli.data()),
                                        &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size)
    throw std::runtime_error("embedded interface file does not decompress: " + std::string(file.path));
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // One pass only: "%2541" gives "%41", which is not decoded again.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_digit_value(text[i + 1]);
      int lo = hex_digit_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string interface_file_key(std::string_view path) {
  std::string key = "/";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(start, end - start);
    // Empty components vanish, so "a//b\c/" gives "/a/b/c" and an empty path gives "/". "." and
    // ".." are kept as ordinary names.
    if (!component.empty()) {
      key.append(component);
      key.push_back('/');
    }
    start = end + 1;
  }
  if (key.size() > 1) key.pop_back();
  return key;
}

std::string_view content_type_for(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},     {".json", "application/json"},
      {".svg", "image/svg+xml"}, {".png", "image/png"},      {".ico", "image/x-icon"}, {".webp", "image/webp"},
      {".jpg", "image/jpeg"},    {".woff2", "font/woff2"},   {".txt", "text/plain"},
  };
  for (const auto& [extension, type] : kTypes)
    if (ends_with(name, extension)) return type;
  return "application/octet-stream";
}

// A once_flag can be neither copied nor moved, so the slots sit in an array whose size is fixed at
// construction.
struct InterfaceFiles::Decompressed {
  std::once_flag once;
  std::string bytes;
};

InterfaceFiles::InterfaceFiles(const EmbeddedFileTable& table)
    : table_(table), decompressed_(std::make_unique<Decompressed[]>(table.files.size())) {}

// Defined here because deleting the slots needs the complete type Decompressed, which the header
// only declares.
InterfaceFiles::~InterfaceFiles() = default;

const EmbeddedFile* InterfaceFiles::find(std::string_view key) const {
  auto it = std::lower_bound(table_.files.begin(), table_.files.end(), key,
                             [](const EmbeddedFile& f, std::string_view k) { return f.path < k; });
  if (it == table_.files.end() || it->path != key) return nullptr;
  return &*it;
}

std::optional<InterfaceFile> InterfaceFiles::lookup(std::string_view request_path) const {
  if (ends_with(request_path, "/")) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // For "/ajustes" the keys tried are "/ajustes", "/ajustes.html", "/ajustes/index.html" and last
  // "/index.html"; the first hit wins.
  const EmbeddedFile* file = find(interface_file_key(path));
  if (!file) file = find(interface_file_key(path + ".html"));
  if (!file) file = find(interface_file_key(path + "/index.html"));
  if (!file) file = find("/index.html");
  if (!file) return std::nullopt;

  // Concurrent first requests of one file decompress it once; the others wait for it.
  Decompressed& slot = decompressed_[static_cast<std::size_t>(file - table_.files.data())];
  // If decompress throws, call_once leaves the flag unset and the next request tries again.
  std::call_once(slot.once, [&] { slot.bytes = decompress(*file); });
  // The type follows the file found, not the request, so "/ajustes" answered by the page shell is
  // text/html.
  return InterfaceFile{slot.bytes, content_type_for(file->path)};
}

std::optional<InterfaceFile> lookup_interface_file(std::string_view request_path) {
  static const InterfaceFiles files(embedded_interface_files());
  return files.lookup(request_path);
}

}  // namespace nuvel::context
