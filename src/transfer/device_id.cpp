#include "transfer/device_id.h"

#include <array>
#include <cstdint>

#include "core/text.h"
#include "envelope.h"
#include "files/files.h"

namespace nuvel::transfer {
namespace {

constexpr std::size_t kNewIdBytes = 16;
constexpr std::size_t kLongestId = 64;
// A file this large cannot hold an id; it is not read into memory.
constexpr std::uint64_t kLargestIdFile = 64 * 1024;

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
  if (auto content = files::read_file(file, kLargestIdFile)) {
    // Kept as written (never normalised), but only if it is safe in a file name.
    std::string_view id = trim(*content);
    if (is_valid_device_id(id)) return std::string(id);
  }

  std::array<unsigned char, kNewIdBytes> random{};
  if (!secure_random_bytes(random.data(), random.size()))
    return Error("la fuente aleatoria segura del sistema no responde");
  std::string id;
  encode_hex_lower(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()), id);

  // A failed write only means the next start makes another id; a crash
  // mid-write never leaves a cut id that the next start would take as
  // this device's.
  (void)files::write_file_atomically(file, id);
  return id;
}

}  // namespace nuvel::transfer
