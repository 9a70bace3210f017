#pragma once
// The files of an installed package that its listing reads, and what they
// add to the listing's answer, which is bounded for all packages together.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvel::gamification {

struct AssetFile {
  std::string name;
  std::string mime;
  std::uint64_t size;
};

struct PackageFiles {
  std::uint64_t manifest_size;
  // Regular files directly in the folder (a link is not followed) whose
  // names are UTF-8 and have an image type; `theme.json` apart.
  std::vector<AssetFile> assets;
  // The most this package can add to the listing's answer.
  std::uint64_t listed_bytes() const;
};

// A manifest's text as the page reads a file: UTF-8 with a leading
// byte-order mark dropped (an editor may write one; the page's own reading of
// a picked file drops it, and its JSON reader refuses it). The install's check
// and the listing both read it so, and so take the same manifests.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
void drop_byte_order_mark(std::string& manifest);

// The image type by the file name's ending (.svg, .png, .jpg, .jpeg, .webp,
// .gif, any case); "application/octet-stream" for anything else, which is
// not an asset.
std::string asset_mime_type(std::string_view file_name);

// Nothing when the folder has no regular `theme.json`, and so is not listed.
std::optional<PackageFiles> package_files(const std::filesystem::path& folder);

// The folders of `historias` that the listing looks into: real folders and
// links to folders, in listing order.
std::vector<std::filesystem::path> package_folders(const std::filesystem::path& historias);

// What every package in `historias` but the one named `except` adds to the
// listing's answer.
std::uint64_t listed_bytes_of_others(const std::filesystem::path& historias, std::string_view except);

}  // namespace nuvel::gamification
