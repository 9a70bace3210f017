#include "transfer/device_id.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

#include "core/text.h"
#include "envelope.h"

namespace nuvel::transfer {
namespace {

constexpr std::size_t kNewIdBytes = 16;
constexpr std::size_t kLongestId = 64;
// A file this large cannot hold an id; it is not read into memory.
constexpr std::uintmax_t kLargestIdFile = 64 * 1024;

std::optional<std::string> read_id_file(const std::filesystem::path& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > kLargestIdFile) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

}  // namespace

void encode_hex_lower(std::string_view bytes, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + 2 * bytes.size());
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
  }
}

bool is_valid_device_id(std::string_view id) {
  if (id.empty() || id.size() > kLongestId) return false;
  for (char c : id) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Result<std::string> load_device_id(const std::filesystem::path& data_dir) {
  const auto file = data_dir / kDeviceIdFile;
  if (auto content = read_id_file(file)) {
    // Kept as written (never normalised), but only if it is safe in a file name.
    std::string_view id = trim(*content);
    if (is_valid_device_id(id)) return std::string(id);
  }

  std::array<unsigned char, kNewIdBytes> random{};
  if (!secure_random_bytes(random.data(), random.size()))
    return Error("la fuente aleatoria segura del sistema no responde");
  std::string id;
  encode_hex_lower(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()), id);

  // A failed write only means the next start makes another id.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(id.data(), static_cast<std::streamsize>(id.size()));
  return id;
}

}  // namespace nuvel::transfer
