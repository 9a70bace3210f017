// Installing a story package from a ZIP archive. An archive is outside
// input: its names may climb out of the folder ("../x.png", "/etc/x",
// "C:\x"), hide a second `theme.json` in a sub-folder, or unpack to far more
// than it weighs. So every file lands flat in the package folder under the
// last component of its name, only the root entry may write `theme.json`,
// sizes and counts are capped, and the whole package is unpacked into a
// scratch folder that replaces the installed one only when complete. The old
// package waits in the scratch space, under its id, until the new one
// stands; one that an install could not put back (or was killed before it
// could) goes back to its place at the next start or install.
#include <zip.h>

#include <memory>
#include <random>
#include <system_error>
#include <vector>

#include "files/files.h"
#include "gamification/story_store.h"
#include "package_files.h"

namespace nuvel::gamification {
namespace fs = std::filesystem;

namespace {

constexpr const char* kManifest = "theme.json";
constexpr const char* kScratch = ".instalando";
constexpr const char* kNoManifestText = "el ZIP no trae theme.json en la raíz";
constexpr const char* kManifestNotJsonText = "theme.json inválido: no es un texto JSON";
constexpr const char* kNoIdText = "theme.json no trae un id válido";
// The interface's validator refuses a pack of any other format with this
// sentence; the store refuses it before storing anything, in the same words.
constexpr const char* kUnsupportedFormatText = "Formato de tema no soportado (se esperaba formato: 1).";
// What an install could not do, each followed by ": " and the ZIP reader's
// or the file system's own words.
constexpr const char* kEntryUnreadableText = "el ZIP trae un archivo que no se pudo leer";
constexpr const char* kNotStoredText = "no se pudo guardar la historia";
// The most numbers past a double's range that one manifest may hold.
constexpr int kMostOverflowingNumbers = 16;

struct ArchiveClose {
  void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveClose>;

struct EntryClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryClose>;

Result<Archive> open_archive(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The ZIP reader takes no bytes at all for an archive without entries, but
  // even that archive has its closing record: no bytes are no archive.
  zip_source_t* source = nullptr;
  if (bytes.empty())
    zip_error_set(&error, ZIP_ER_NOZIP, 0);
  else
    source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* za = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!za) {
    if (source) zip_source_free(source);
    std::string text = std::string("el ZIP no se pudo leer: ") + zip_error_strerror(&error);
    zip_error_fini(&error);
    return Error(std::move(text));
  }
  zip_error_fini(&error);
  return Archive(za);
}

// The index of the root `theme.json`: the name exactly, no folder part.
Result<zip_uint64_t> locate_manifest(zip_t* za) {
  const zip_int64_t index = zip_name_locate(za, kManifest, 0);
  if (index < 0) return Error(kNoManifestText);
  Entry entry(zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0));
  if (!entry) return Error(kNoManifestText);
  return static_cast<zip_uint64_t>(index);
}

// Streams one entry's bytes (decompressed, CRC-checked at the end) to `sink`,
// refusing to go past `limit` bytes whatever the archive declares.
template <class Sink>
Result<void> read_entry(zip_t* za, zip_uint64_t index, std::int64_t limit, const std::string& name, Sink sink) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  const bool sized = zip_stat_index(za, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
  const std::string too_big = "el ZIP trae un archivo demasiado grande: " + name;
  if (sized && stat.size > static_cast<zip_uint64_t>(limit)) return Error(too_big);

  auto unreadable = [&name](zip_error_t* error) {
    return Error::with_detail(kEntryUnreadableText, name + ": " + zip_error_strerror(error));
  };
  Entry entry(zip_fopen_index(za, index, 0));
  if (!entry) return unreadable(zip_get_error(za));
  char buffer[64 * 1024];
  std::int64_t total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
    if (n < 0) return unreadable(zip_file_get_error(entry.get()));
    if (n == 0) break;
    total += n;
    if (total > limit) return Error(too_big);
    NUVEL_TRY(sink(buffer, static_cast<std::size_t>(n)));
  }
  return success();
}

// The file name an entry lands under: the last ordinary component of its
// name, "/" and "\" both separating, roots, a drive prefix, "." and ".."
// dropped; nothing for a folder entry or a name with no such component.
std::optional<std::string> flat_name(std::string_view name) {
  if (name.empty() || name.back() == '/' || name.back() == '\\') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  std::optional<std::string> last;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != "." && part != "..") last = std::string(part);
    start = end + 1;
  }
  return last;
}

// Each file lands whole and on the disk before the package folder that
// holds it takes the installed one's place.
Result<void> write_entry(zip_t* za, zip_uint64_t index, const std::string& name, const fs::path& file,
                         std::int64_t& unpacked) {
  auto out = files::AtomicWriter::open(file);
  if (!out) return Error::with_detail(kNotStoredText, out.error().text());
  auto sink = [&](const char* data, std::size_t size) -> Result<void> {
    if (unpacked + static_cast<std::int64_t>(size) > kMaxPackageBytes)
      return Error("el ZIP ocupa demasiado al descomprimirlo");
    unpacked += static_cast<std::int64_t>(size);
    if (auto appended = out->append(std::string_view(data, size)); !appended)
      return Error::with_detail(kNotStoredText, appended.error().text());
    return success();
  };
  NUVEL_TRY(read_entry(za, index, kMaxPackageFileBytes, name, sink));
  if (auto committed = out->commit(); !committed) return Error::with_detail(kNotStoredText, committed.error().text());
  return success();
}

// The new package, with every other installed one, must fit the bound of
// the listing that answers them all.
Result<void> check_room(const fs::path& fresh, const fs::path& target) {
  const auto contents = package_files(fresh);
  const std::uint64_t needed = contents ? contents->listed_bytes() : 0;
  // Removing other packages would not make room for this one.
  if (needed > kMaxListedBytes) return Error(kPackageTooLargeText);
  const std::uint64_t others = listed_bytes_of_others(target.parent_path(), target.filename().string());
  if (others > kMaxListedBytes - needed) return Error(kNoRoomForPackageText);
  return success();
}

// A new, empty folder inside `root` with a name of its own.
Result<fs::path> make_scratch_folder(const fs::path& root) {
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return Error::with_detail(kNotStoredText, ec.message());
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path candidate = root / std::to_string(random());
    if (fs::create_directory(candidate, ec)) return candidate;
    if (ec) return Error::with_detail(kNotStoredText, ec.message());
  }
  return Error::with_detail(kNotStoredText, std::make_error_code(std::errc::file_exists).message());
}

// Puts the complete `fresh` folder in the place of `target`, keeping the old
// one aside, under its id, until the new one stands.
Result<void> swap_in(const fs::path& fresh, const fs::path& target, const fs::path& scratch_root) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (ec) return Error::with_detail(kNotStoredText, ec.message());
  fs::path old;
  if (fs::exists(fs::symlink_status(target, ec))) {
    auto aside = make_scratch_folder(scratch_root);
    if (!aside) return aside.error();
    old = *aside / target.filename();
    fs::rename(target, old, ec);
    if (ec) return Error::with_detail(kNotStoredText, ec.message());
  }
  fs::rename(fresh, target, ec);
  if (ec) {
    std::error_code restore;
    if (!old.empty()) fs::rename(old, target, restore);
    return Error::with_detail(kNotStoredText, ec.message());
  }
  return success();
}

bool is_real_folder(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
  return entries;
}

// What installs left in the scratch space: a package set aside goes back to
// its place when that is free (when a package stands there, the one aside is
// the older copy), and everything else is cleared. A package that cannot be
// put back stays, to be tried again.
void clear_scratch(const fs::path& historias) {
  const fs::path scratch_root = historias / kScratch;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(scratch_root, ec))) return;
  if (!is_real_folder(scratch_root)) {
    fs::remove(scratch_root, ec);
    return;
  }
  bool kept = false;
  for (const fs::path& install : entries_of(scratch_root)) {
    bool keep = false;
    // A folder of the new files holds files only; a package set aside is the
    // one folder, named by its id, of a scratch folder of its own.
    if (is_real_folder(install)) {
      for (const fs::path& aside : entries_of(install)) {
        const std::string id = aside.filename().string();
        if (!is_real_folder(aside) || !is_package_id(id)) continue;
        std::error_code moved;
        if (!fs::exists(fs::symlink_status(historias / id, moved))) fs::rename(aside, historias / id, moved);
        keep = keep || bool(moved);
      }
    }
    if (keep)
      kept = true;
    else
      fs::remove_all(install, ec);
  }
  if (!kept) fs::remove(scratch_root, ec);
}

Result<void> unpack_into(zip_t* za, zip_uint64_t manifest, const fs::path& folder) {
  const zip_int64_t count = zip_get_num_entries(za, 0);
  if (count > kMaxPackageEntries) return Error("el ZIP trae demasiados archivos");
  std::int64_t unpacked = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* raw_name = zip_get_name(za, i, 0);
    if (!raw_name) return Error::with_detail(kEntryUnreadableText, zip_error_strerror(zip_get_error(za)));
    const auto name = flat_name(raw_name);
    if (!name) continue;
    // A `theme.json` deeper down would replace the manifest whose id was
    // checked; only the root one is the package's.
    if (*name == kManifest && i != manifest) continue;
    NUVEL_TRY(write_entry(za, i, raw_name, folder / *name, unpacked));
  }
  return success();
}

// The library's tree builder, noting where the text holds a number past a
// double's range (the one failure of the library that the page's reader
// does not share), and stopping where the nesting passes the usual cap.
class OverflowFinder : public nlohmann::detail::json_sax_dom_parser<Json> {
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;

 public:
  explicit OverflowFinder(Json& root) : Base(root, /*allow_exceptions_=*/false) {}

  bool start_object(std::size_t elements) { return ++depth_ <= kMaxJsonDepth && Base::start_object(elements); }
  bool start_array(std::size_t elements) { return ++depth_ <= kMaxJsonDepth && Base::start_array(elements); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
    if (ex.id == 406) overflow_ = std::make_pair(position, token);
    return Base::parse_error(position, token, ex);
  }
  const std::optional<std::pair<std::size_t, std::string>>& overflow() const { return overflow_; }

 private:
  std::optional<std::pair<std::size_t, std::string>> overflow_;
  int depth_ = 0;
};

// The manifest as the page's reader takes it: that reader reads a number past
// a double's range as an infinity, where the library refuses the whole text.
// Such a number is read here as the largest double of its sign, which holds
// for what the checks below ask of it (it is no format 1). Nothing for a text
// that is no JSON.
std::optional<Json> parse_manifest(std::string text) {
  // The library skips a mark left after the one dropped; the page refuses it.
  if (text.starts_with(kByteOrderMark)) return std::nullopt;
  for (int round = 0; round <= kMostOverflowingNumbers; ++round) {
    if (auto parsed = parse_json(text)) return std::move(*parsed);
    Json ignored;
    OverflowFinder finder(ignored);
    Json::sax_parse(text.begin(), text.end(), &finder, nlohmann::detail::input_format_t::json, /*strict=*/true);
    if (!finder.overflow()) return std::nullopt;
    const auto& [end, token] = *finder.overflow();
    const std::size_t at = end >= token.size() ? text.rfind(token, end - token.size()) : std::string::npos;
    if (at == std::string::npos || token.empty()) return std::nullopt;
    text.replace(at, token.size(), token[0] == '-' ? "-1.7976931348623157e308" : "1.7976931348623157e308");
  }
  return std::nullopt;
}

// The id of a manifest that the interface's validator would let past its
// first two checks, or the sentence that refuses it.
Result<std::string> check_manifest(std::string text) {
  drop_byte_order_mark(text);
  const auto parsed = parse_manifest(std::move(text));
  if (!parsed) return Error(kManifestNotJsonText);
  if (!parsed->is_object()) return Error(kUnsupportedFormatText);
  const auto formato = parsed->find("formato");
  if (formato == parsed->end() || !formato->is_number() || formato->get<double>() != 1.0)
    return Error(kUnsupportedFormatText);
  const auto id = parsed->find("id");
  if (id == parsed->end() || !id->is_string() || !is_package_id(id->get_ref<const std::string&>()))
    return Error(kNoIdText);
  return id->get<std::string>();
}

}  // namespace

Result<std::string> read_story_package_id(std::string_view archive) {
  auto za = open_archive(archive);
  if (!za) return za.error();
  auto manifest = locate_manifest(za->get());
  if (!manifest) return manifest.error();
  std::string text;
  NUVEL_TRY(read_entry(za->get(), *manifest, kMaxPackageFileBytes, kManifest,
                       [&text](const char* data, std::size_t size) -> Result<void> {
                         text.append(data, size);
                         return success();
                       }));
  return check_manifest(std::move(text));
}

Result<void> extract_story_package(std::string_view archive, const fs::path& target) {
  auto za = open_archive(archive);
  if (!za) return za.error();
  auto manifest = locate_manifest(za->get());
  if (!manifest) return manifest.error();

  // Scratch space beside the packages, one level down, so the listing (which
  // looks for `theme.json` directly inside each folder) never shows a
  // half-written package. What an interrupted install left is dealt with
  // first.
  const fs::path scratch_root = target.parent_path() / kScratch;
  clear_scratch(target.parent_path());
  auto fresh = make_scratch_folder(scratch_root);
  if (!fresh) return fresh.error();

  Result<void> done = unpack_into(za->get(), *manifest, *fresh);
  if (done) done = check_room(*fresh, target);
  if (done) done = swap_in(*fresh, target, scratch_root);
  clear_scratch(target.parent_path());
  return done;
}

void restore_interrupted_installs(const fs::path& data_dir) {
  if (!data_dir.empty()) clear_scratch(data_dir / "historias");
}

Result<std::string> install_story_package(const fs::path& data_dir, std::string_view archive) {
  auto id = read_story_package_id(archive);
  if (!id) return id.error();
  if (data_dir.empty()) return Error(kNoDataFolderReason);
  NUVEL_TRY(extract_story_package(archive, data_dir / "historias" / *id));
  return id;
}

}  // namespace nuvel::gamification
