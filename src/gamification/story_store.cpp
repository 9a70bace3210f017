// Listing, checking and removing installed story packages.
#include "gamification/story_store.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/base64.h"
#include "core/record_json.h"
#include "core/utf8.h"
#include "gamification/commands.h"

namespace nuvel::gamification {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> read_whole_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(bytes).str();
}

bool is_utf8(std::string_view text) { return !find_utf8_fault(text).has_value(); }

// What one package folder lists as, or nothing when it has no readable
// UTF-8 `theme.json`. Sub-folders are never entered.
std::optional<ThemePackage> load_theme_assets(const fs::path& folder) {
  std::error_code ec;
  const fs::path manifest = folder / "theme.json";
  if (!fs::is_regular_file(manifest, ec)) return std::nullopt;
  auto json = read_whole_file(manifest);
  if (!json || !is_utf8(*json)) return std::nullopt;
  ThemePackage package{std::move(*json), {}};

  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_regular_file(entry_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!is_utf8(name) || name == "theme.json") continue;
    const std::string mime = asset_mime_type(name);
    if (mime == "application/octet-stream") continue;
    auto bytes = read_whole_file(it->path());
    if (!bytes) continue;
    package.assets[name] = "data:" + mime + ";base64," + encode_base64(*bytes);
  }
  return package;
}

fs::path package_folder(const fs::path& data_dir, std::string_view id) { return data_dir / "historias" / id; }

}  // namespace

void to_json(OrderedJson& j, const ThemePackage& p) {
  static constexpr std::tuple fields{Field{"json", &ThemePackage::json}, Field{"assets", &ThemePackage::assets}};
  fields_to_json(j, p, fields);
}

bool is_package_id(std::string_view id) {
  if (id.size() < 2 || id.size() > 32) return false;
  for (char c : id) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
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

Result<std::vector<ThemePackage>> list_theme_packages(const AppHandle& app) {
  std::vector<ThemePackage> packages;
  if (app.data_dir.empty()) return packages;
  std::error_code ec;
  fs::directory_iterator it(app.data_dir / "historias", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (!it->is_directory(entry_ec)) continue;
    if (auto package = load_theme_assets(it->path())) packages.push_back(std::move(*package));
  }
  return packages;
}

Result<bool> historia_instalada(const AppHandle& app, const std::string& id) {
  if (app.data_dir.empty() || !is_package_id(id)) return false;
  std::error_code ec;
  return fs::is_regular_file(package_folder(app.data_dir, id) / "theme.json", ec);
}

Result<void> quitar_historia(const AppHandle& app, const std::string& id) {
  if (app.data_dir.empty()) return Error(kNoDataFolderReason);
  if (!is_package_id(id)) return success();
  std::error_code ec;
  fs::remove_all(package_folder(app.data_dir, id), ec);
  if (ec) return Error(ec.message());
  return success();
}

}  // namespace nuvel::gamification
