// Listing, checking and removing installed story packages.
#include "gamification/story_store.h"

#include <optional>
#include <system_error>

#include "core/base64.h"
#include "core/record_json.h"
#include "core/sentences.h"
#include "files/files.h"
#include "gamification/commands.h"
#include "package_files.h"

namespace nuvel::gamification {
namespace fs = std::filesystem;

namespace {

// What one package folder lists as: its `theme.json` and its images, each
// read only up to the size it was measured at, so what the listing's
// budget let in is all it reads. A file that cannot be read, or changed
// meanwhile, is left out; the package is left out without its manifest.
std::optional<ThemePackage> load_theme_assets(const fs::path& folder, const PackageFiles& contents) {
  auto json = files::read_text_file(folder / "theme.json", contents.manifest_size);
  if (!json) return std::nullopt;
  drop_byte_order_mark(*json);
  ThemePackage package{std::move(*json), {}};
  for (const AssetFile& asset : contents.assets) {
    auto bytes = files::read_file(folder / asset.name, asset.size);
    if (bytes) package.assets[asset.name] = "data:" + asset.mime + ";base64," + encode_base64(*bytes);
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

Result<std::vector<ThemePackage>> list_theme_packages(const AppHandle& app) {
  std::vector<ThemePackage> packages;
  if (app.data_dir.empty()) return packages;
  // Installs keep within the bound; a package put in by hand past it is
  // left out, whole, rather than answered as more than the page can take.
  std::uint64_t room = kMaxListedBytes;
  for (const fs::path& folder : package_folders(app.data_dir / "historias")) {
    auto contents = package_files(folder);
    if (!contents || contents->listed_bytes() > room) continue;
    if (auto package = load_theme_assets(folder, *contents)) {
      room -= contents->listed_bytes();
      packages.push_back(std::move(*package));
    }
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
  const fs::path folder = package_folder(app.data_dir, id);
  std::error_code ec;
  // A package that is not there is removed, also where `historias` is
  // missing or is no folder at all (which the removal would call a failure).
  if (fs::symlink_status(folder, ec).type() == fs::file_type::not_found) return success();
  fs::remove_all(folder, ec);
  if (ec) return Error::with_detail(kStoryNotRemovedText, ec.message());
  return success();
}

}  // namespace nuvel::gamification
