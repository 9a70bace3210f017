#pragma once
// Installed story packages: one folder per package under the data folder's
// `historias`, named by the package id, holding `theme.json` and its images
// flat beside it. The store only reads and writes files; the interface's
// story engine parses and validates `theme.json`. It keeps no state and
// takes no lock.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "core/shell_inputs.h"

namespace nuvel::gamification {

// One listed package: its `theme.json` exactly as read, and its images as
// data addresses by file name.
struct ThemePackage {
  std::string json;
  std::map<std::string, std::string> assets;
};
void to_json(OrderedJson& j, const ThemePackage& p);

// 2 to 32 of a-z, 0-9, "_" and "-". Only such an id becomes a folder name,
// so no id reaches outside `historias`.
bool is_package_id(std::string_view id);

// The commands over the store are in gamification/commands.h.

// Installing from a ZIP archive held in memory, with `theme.json` at its
// root. No command takes an archive today; these are the store's own steps.
// The id of the archive's `theme.json`, checked against the rule.
Result<std::string> read_story_package_id(std::string_view archive);
// Writes the archive's files flat into `target`, replacing what was there
// only once every file is written: a bad archive leaves `target` as it was.
Result<void> extract_story_package(std::string_view archive, const std::filesystem::path& target);
// Both steps into `historias/<id>` of `data_dir`; answers the id.
Result<std::string> install_story_package(const std::filesystem::path& data_dir, std::string_view archive);
// The start-up step: a package that an interrupted install had set aside
// goes back to its place, and the install's scratch space is cleared.
void restore_interrupted_installs(const std::filesystem::path& data_dir);

// The most the listing of all installed packages together answers (their
// images Base64-encoded), well within what the page takes in one answer; an
// install that would pass it is refused, and a package put in by hand past
// it is left out of the listing.
inline constexpr std::uint64_t kMaxListedBytes = std::uint64_t{64} << 20;
// Limits on what an archive may unpack to, so a small archive cannot fill
// the disk; a package at the limit still fits the listing on its own.
inline constexpr std::int64_t kMaxPackageEntries = 1000;
inline constexpr std::int64_t kMaxPackageFileBytes = std::int64_t{16} << 20;
inline constexpr std::int64_t kMaxPackageBytes = std::int64_t{40} << 20;
static_assert(kMaxPackageBytes / 3 * 4 < static_cast<std::int64_t>(kMaxListedBytes) * 7 / 8);
inline constexpr const char* kNoRoomForPackageText =
    "no caben más historias instaladas: quita alguna antes de instalar esta";
// A package whose listing alone would pass the bound, in an empty store too.
inline constexpr const char* kPackageTooLargeText =
    "la historia es demasiado grande para instalarla, aunque quites las demás";

}  // namespace nuvel::gamification
