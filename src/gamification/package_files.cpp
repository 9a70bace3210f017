#include "package_files.h"

#include <system_error>

#include "files/files.h"

namespace nuvel::gamification {
namespace fs = std::filesystem;
namespace {

// One byte of a text takes at most six in the answer, which writes every
// character beyond ASCII, and every control character, as \uXXXX.
constexpr std::uint64_t kMostAnsweredPerByte = 6;
// The quotation marks, colon and comma around a member, and the data
// address's "data:" and ";base64,".
constexpr std::uint64_t kMemberFrame = 4 + 13;

std::uint64_t base64_length(std::uint64_t size) { return (size + 2) / 3 * 4; }

}  // namespace

void drop_byte_order_mark(std::string& manifest) {
  if (manifest.starts_with(kByteOrderMark)) manifest.erase(0, kByteOrderMark.size());
}

std::string asset_mime_type(std::string_view file_name) {
  // ASCII lower-casing decides exactly as full Unicode lower-casing would
  // here: no other character lower-cases to a text ending in one of these
  // ASCII endings.
  std::string lower(file_name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto ends_with = [&lower](std::string_view ending) {
    return lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (ends_with(".svg")) return "image/svg+xml";
  if (ends_with(".png")) return "image/png";
  if (ends_with(".jpg") || ends_with(".jpeg")) return "image/jpeg";
  if (ends_with(".webp")) return "image/webp";
  if (ends_with(".gif")) return "image/gif";
  return "application/octet-stream";
}

std::uint64_t PackageFiles::listed_bytes() const {
  std::uint64_t total = manifest_size * kMostAnsweredPerByte;
  for (const AssetFile& asset : assets)
    total += asset.name.size() * kMostAnsweredPerByte + kMemberFrame + asset.mime.size() + base64_length(asset.size);
  return total;
}

std::optional<PackageFiles> package_files(const fs::path& folder) {
  auto entries = files::list_folder(folder);
  if (!entries) return std::nullopt;
  std::optional<PackageFiles> package;
  std::vector<AssetFile> assets;
  for (const files::FolderEntry& entry : *entries) {
    if (!entry.regular_file()) continue;
    std::error_code ec;
    const std::uint64_t size = fs::file_size(folder / entry.name, ec);
    if (ec) continue;
    if (entry.name == "theme.json") {
      package = PackageFiles{size, {}};
      continue;
    }
    std::string mime = asset_mime_type(entry.name);
    if (mime != "application/octet-stream") assets.push_back({entry.name, std::move(mime), size});
  }
  if (package) package->assets = std::move(assets);
  return package;
}

std::vector<fs::path> package_folders(const fs::path& historias) {
  std::vector<fs::path> folders;
  auto entries = files::list_folder(historias);
  if (!entries) return folders;
  for (const files::FolderEntry& entry : *entries) {
    std::error_code ec;
    const fs::path folder = historias / entry.name;
    if (entry.kind == files::EntryKind::directory ||
        (entry.kind == files::EntryKind::other && fs::is_directory(folder, ec)))
      folders.push_back(folder);
  }
  return folders;
}

std::uint64_t listed_bytes_of_others(const fs::path& historias, std::string_view except) {
  std::uint64_t total = 0;
  for (const fs::path& folder : package_folders(historias))
    if (folder.filename() != except)
      if (auto package = package_files(folder)) total += package->listed_bytes();
  return total;
}

}  // namespace nuvel::gamification
