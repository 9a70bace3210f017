// The installed story package store: listing, checks, removal, and
// installing from archives this test builds itself.
#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gamification/story_store.h"
#include "package_files.h"
#include "testkit/testkit.h"

using namespace nuvel;
using testkit::read_file;
using namespace nuvel::gamification;
namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// Files directly in a folder, by name, sorted.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct ZipEntry {
  std::string name;
  std::string bytes;  // a name ending in "/" is a folder entry
};

// A ZIP archive with these entries, in order; `stored` keeps them
// uncompressed, so a byte of their data can be found and changed.
std::string make_zip(const std::vector<ZipEntry>& entries, bool stored = false) {
  testkit::TempDir dir;
  const fs::path file = dir.path() / "p.zip";
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) throw std::runtime_error("zip_open failed");
  for (const auto& e : entries) {
    zip_int64_t index = 0;
    if (!e.name.empty() && e.name.back() == '/') {
      index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(za, e.bytes.data(), e.bytes.size(), 0);
      index = zip_file_add(za, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    if (index < 0) throw std::runtime_error(std::string("zip add failed: ") + zip_strerror(za));
    if (stored) zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(za) != 0) throw std::runtime_error("zip_close failed");
  return read_file(file);
}

std::string manifest(const std::string& id, const std::string& extra = "") {
  return "{\"formato\":1,\"id\":\"" + id + "\"" + extra + "}";
}

class StoryStore : public ::testing::Test {
 protected:
  testkit::Backend app;
  fs::path historias() const { return app.data_dir() / "historias"; }
};

TEST_F(StoryStore, ListsEachPackageWithItsImagesAsDataAddresses) {
  EXPECT_EQ(app.call("list_theme_packages").json, "[]");  // no folder at all

  write_file(historias() / "solo" / "theme.json", manifest("solo"));
  write_file(historias() / "cielo" / "theme.json", "no es JSON");
  write_file(historias() / "cielo" / "Cielo.PNG", "\x89PNG");
  write_file(historias() / "cielo" / "fondo.jpeg", "abc");
  write_file(historias() / "cielo" / ".png", "x");
  write_file(historias() / "cielo" / "nota.txt", "texto");
  write_file(historias() / "cielo" / "a.gi", "x");
  write_file(historias() / "cielo" / "img" / "sol.png", "x");
  fs::create_directories(historias() / "cielo" / "carpeta.svg");
  write_file(historias() / "sin_manifiesto" / "sol.png", "x");
  write_file(historias() / "roto" / "theme.json", "{\"id\":\"ro\xFFto\"}");
  fs::create_directories(historias() / "manifiesto_carpeta" / "theme.json");
  write_file(historias() / "suelto.png", "x");

  const Answer answer = app.call("list_theme_packages");
  EXPECT_EQ(answer.json.rfind("[{\"json\":", 0), 0u) << answer.json;  // keys in record order
  const Json listed = Json::parse(answer.json);
  std::map<std::string, Json> by_json;
  for (const auto& p : listed) {
    ASSERT_EQ(p.size(), 2u);
    by_json[p["json"].get<std::string>()] = p["assets"];
  }
  ASSERT_EQ(by_json.size(), 2u) << listed.dump();
  EXPECT_EQ(by_json[manifest("solo")], Json::object());
  EXPECT_EQ(by_json["no es JSON"], (Json{{"Cielo.PNG", "data:image/png;base64,iVBORw=="},
                                         {"fondo.jpeg", "data:image/jpeg;base64,YWJj"},
                                         {".png", "data:image/png;base64,eA=="}}));
}

TEST(StoryStoreRules, MimeTypesByEnding) {
  struct Case {
    const char* name;
    const char* mime;
  } cases[] = {
      {"a.svg", "image/svg+xml"},
      {"A.SVG", "image/svg+xml"},
      {"x.png", "image/png"},
      {"x.jpg", "image/jpeg"},
      {"x.JPeG", "image/jpeg"},
      {"x.webp", "image/webp"},
      {"x.gif", "image/gif"},
      {".gif", "image/gif"},
      {"gif", "application/octet-stream"},
      {"x.gi", "application/octet-stream"},
      {"x.png.txt", "application/octet-stream"},
      {"x.svgz", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(asset_mime_type(c.name), c.mime) << c.name;
}

TEST(StoryStoreRules, PackageIds) {
  for (const char* id : {"ab", "montana", "jardin_zen", "a-1", "0123456789012345678901234567890x"})
    EXPECT_TRUE(is_package_id(id)) << id;
  for (const char* id :
       {"", "a", "..", ".", "Montana", "a b", "a/b", "a\\b", "ñu", "a.b", "0123456789012345678901234567890xy", "ab\n"})
    EXPECT_FALSE(is_package_id(id)) << id;
}

TEST_F(StoryStore, InstalledMeansARegularManifestUnderAValidId) {
  write_file(historias() / "montana" / "theme.json", manifest("montana"));
  fs::create_directories(historias() / "carpeta" / "theme.json");
  write_file(historias() / "a" / "theme.json", manifest("a"));
  write_file(app.data_dir() / "theme.json", "{}");  // what "historias/.." would reach
  const std::pair<const char*, bool> cases[] = {
      {"montana", true}, {"carpeta", false}, {"a", false},       {"nada", false},
      {"..", false},     {"", false},        {"Montana", false},
  };
  for (const auto& [id, installed] : cases) EXPECT_EQ(app.ok("historia_instalada", {{"id", id}}), installed) << id;
}

TEST_F(StoryStore, RemovalTouchesOnlyAValidIdsFolder) {
  write_file(historias() / "montana" / "theme.json", manifest("montana"));
  write_file(historias() / "montana" / "img" / "sol.png", "x");
  write_file(historias() / "Montana" / "theme.json", "{}");
  for (const char* id : {"..", "", ".", "Montana", "nada"})
    EXPECT_TRUE(app.ok("quitar_historia", {{"id", id}}).is_null()) << id;
  EXPECT_TRUE(fs::exists(app.data_dir() / "vuro.db"));
  EXPECT_EQ(files_in(historias()), (std::vector<std::string>{"Montana", "montana"}));
  EXPECT_TRUE(app.ok("quitar_historia", {{"id", "montana"}}).is_null());
  EXPECT_EQ(files_in(historias()), std::vector<std::string>{"Montana"});
}

// A package that is not there is removed, wherever the path to it stops.
TEST_F(StoryStore, RemovingAPackageThatIsNotThereSucceeds) {
  EXPECT_TRUE(app.ok("quitar_historia", {{"id", "montana"}}).is_null());  // no `historias` at all
  write_file(historias(), "no es una carpeta");
  EXPECT_TRUE(app.ok("quitar_historia", {{"id", "montana"}}).is_null());
  EXPECT_EQ(read_file(historias()), "no es una carpeta");
}

TEST(StoryArchive, PackageIdErrors) {
  // No bytes at all are no archive either, though the ZIP reader opens them
  // as one with no entries.
  for (const std::string not_zip : {"PK\x03\x04 esto no es un ZIP", ""}) {
    testkit::TempDir target;
    EXPECT_EQ(read_story_package_id(not_zip).error().text(), "el ZIP no se pudo leer: Not a zip archive") << not_zip;
    EXPECT_EQ(extract_story_package(not_zip, target.path() / "pack").error().text(),
              "el ZIP no se pudo leer: Not a zip archive")
        << not_zip;
  }
  struct Case {
    std::vector<ZipEntry> entries;
    const char* error;
  } cases[] = {
      {{{"pack/theme.json", manifest("pack")}}, "el ZIP no trae theme.json en la raíz"},
      {{{"Theme.json", manifest("pack")}}, "el ZIP no trae theme.json en la raíz"},
      {{{"theme.json", "{\"formato\":1,\"id\":7}"}}, "theme.json no trae un id válido"},
      {{{"theme.json", manifest("mi pack")}}, "theme.json no trae un id válido"},
      {{{"theme.json", manifest("Pack")}}, "theme.json no trae un id válido"},
      {{{"theme.json", manifest("../../x")}}, "theme.json no trae un id válido"},
      {{{"theme.json", "{\"formato\":1}"}}, "theme.json no trae un id válido"},
  };
  for (const auto& c : cases) {
    auto id = read_story_package_id(make_zip(c.entries));
    ASSERT_FALSE(id.ok()) << c.error;
    EXPECT_EQ(id.error().text(), c.error);
  }
  // In the store's own words, not the JSON library's.
  for (const char* text : {"{\"id\":", "", "{\"formato\":1,\"id\":\"pack\"} x"}) {
    auto bad_json = read_story_package_id(make_zip({{"theme.json", text}}));
    ASSERT_FALSE(bad_json.ok()) << text;
    EXPECT_EQ(bad_json.error().text(), "theme.json inválido: no es un texto JSON") << text;
  }
  EXPECT_EQ(*read_story_package_id(make_zip({{"img/", ""}, {"theme.json", manifest("pack")}})), "pack");
}

// What the interface's validator refuses for its format is not stored: it
// would sit installed and never open. The refusal is the validator's own.
TEST_F(StoryStore, OnlyAManifestOfFormatOneIsInstalled) {
  const std::pair<const char*, const char*> refused[] = {
      {"1e400", "{\"formato\":1e400,\"id\":\"pack\"}"},
      {"-1e400", "{\"formato\":-1e400,\"id\":\"pack\",\"x\":[1e999,-1e999]}"},
      {"-1", "{\"formato\":-1,\"id\":\"pack\"}"},
      {"2^64", "{\"formato\":18446744073709551616,\"id\":\"pack\"}"},
      {"2^64 + 1", "{\"formato\":18446744073709551617,\"id\":\"pack\"}"},
      {"a fraction", "{\"formato\":1.5,\"id\":\"pack\"}"},
      {"a text", "{\"formato\":\"1\",\"id\":\"pack\"}"},
      {"true", "{\"formato\":true,\"id\":\"pack\"}"},
      {"none", "{\"id\":\"pack\"}"},
      {"a list for a manifest", "[{\"formato\":1,\"id\":\"pack\"}]"},
  };
  for (const auto& [what, text] : refused) {
    auto installed = install_story_package(app.data_dir(), make_zip({{"theme.json", text}, {"a.png", "a"}}));
    ASSERT_FALSE(installed.ok()) << what;
    EXPECT_EQ(installed.error().text(), "Formato de tema no soportado (se esperaba formato: 1).") << what;
    EXPECT_FALSE(fs::exists(historias() / "pack")) << what;
    EXPECT_TRUE(app.ok("list_theme_packages").empty()) << what;
  }
  // The format 1 however it is written, and a number past a double's range
  // where the page reads it as an infinity and the validator asks nothing.
  const char* accepted[] = {
      "{\"formato\":1.0,\"id\":\"uno\"}",
      "{\"formato\":1e0,\"id\":\"dos\"}",
      "{\"formato\":1,\"id\":\"tres\",\"escena\":{\"ancho\":1e400}}",
  };
  for (const char* text : accepted) {
    auto installed = install_story_package(app.data_dir(), make_zip({{"theme.json", text}}));
    EXPECT_TRUE(installed.ok()) << text << ": " << installed.error().text();
  }
  EXPECT_EQ(files_in(historias()), (std::vector<std::string>{"dos", "tres", "uno"}));
}

// A manifest that an editor began with a byte-order mark is the manifest
// after it, as the page reads a picked file: installed and listed without the
// mark, which the page's JSON reader would refuse, so the package shows.
TEST_F(StoryStore, AManifestIsReadWithoutALeadingByteOrderMark) {
  const std::string mark = "\xEF\xBB\xBF";
  auto id = install_story_package(app.data_dir(), make_zip({{"theme.json", mark + manifest("marca")}}));
  ASSERT_TRUE(id.ok()) << id.error().text();
  EXPECT_EQ(*id, "marca");
  write_file(historias() / "a_mano" / "theme.json", mark + manifest("a_mano"));  // stored before this rule
  std::set<std::string> listed;
  for (const Json& package : app.ok("list_theme_packages")) listed.insert(package["json"].get<std::string>());
  EXPECT_EQ(listed, (std::set<std::string>{manifest("marca"), manifest("a_mano")}));

  // Only the one mark: the page would refuse a second one.
  auto twice = install_story_package(app.data_dir(), make_zip({{"theme.json", mark + mark + manifest("doble")}}));
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.error().text(), "theme.json inválido: no es un texto JSON");
}

TEST_F(StoryStore, InstallWritesEveryFileFlatInsideThePackageFolder) {
  const std::string archive = make_zip({
      {"img/", ""},
      {"theme.json", manifest("cumbre")},
      {"img/sol.png", "sol"},
      {"../../x.png", "x"},
      {"/tmp/abs.svg", "<svg/>"},
      {"C:\\evil\\z.gif", "z"},
      {"a/./b/../luna.webp", "luna"},
      {"..", "nada"},
      {"arte/theme.json", manifest("otra")},
  });
  auto id = install_story_package(app.data_dir(), archive);
  ASSERT_TRUE(id.ok()) << id.error().text();
  EXPECT_EQ(*id, "cumbre");
  const fs::path folder = historias() / "cumbre";
  EXPECT_EQ(files_in(folder),
            (std::vector<std::string>{"abs.svg", "luna.webp", "sol.png", "theme.json", "x.png", "z.gif"}));
  // The deeper manifest did not replace the root one whose id was checked.
  EXPECT_EQ(read_file(folder / "theme.json"), manifest("cumbre"));
  EXPECT_EQ(read_file(folder / "sol.png"), "sol");
  // Nothing landed beside the packages or above the data folder.
  EXPECT_EQ(files_in(historias()), std::vector<std::string>{"cumbre"});
  EXPECT_FALSE(fs::exists(app.data_dir().parent_path() / "x.png"));
  EXPECT_FALSE(fs::exists(app.data_dir() / "x.png"));

  EXPECT_EQ(app.ok("historia_instalada", {{"id", "cumbre"}}), true);
  const Json listed = app.ok("list_theme_packages");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["json"], manifest("cumbre"));
  EXPECT_EQ(listed[0]["assets"].size(), 5u);
  EXPECT_EQ(listed[0]["assets"]["sol.png"], "data:image/png;base64,c29s");

  // Installing the same id again replaces the whole folder.
  ASSERT_TRUE(install_story_package(app.data_dir(), make_zip({{"theme.json", manifest("cumbre", ",\"v\":2")}})));
  EXPECT_EQ(files_in(folder), std::vector<std::string>{"theme.json"});
}

TEST_F(StoryStore, ABadArchiveLeavesTheInstalledPackageAsItWas) {
  ASSERT_TRUE(install_story_package(app.data_dir(), make_zip({{"theme.json", manifest("cumbre")}, {"a.png", "a"}})));
  const std::string big(kMaxPackageFileBytes + 1, '\0');
  const std::string piece(kMaxPackageFileBytes, '\0');

  std::vector<ZipEntry> many = {{"theme.json", manifest("cumbre")}};
  for (int i = 0; i < kMaxPackageEntries; ++i) many.push_back({"f" + std::to_string(i) + ".png", ""});

  std::string corrupt = make_zip({{"theme.json", manifest("cumbre")}, {"b.png", "contenido-original"}}, true);
  corrupt.replace(corrupt.find("contenido-original"), 9, "CONTENIDO");

  struct Case {
    const char* what;
    std::string archive;
    std::string error;
  } cases[] = {
      {"oversized entry", make_zip({{"theme.json", manifest("cumbre")}, {"dir/big.png", big}}),
       "el ZIP trae un archivo demasiado grande: dir/big.png"},
      {"too much in all",
       make_zip({{"theme.json", manifest("cumbre")},
                 {"1.png", piece},
                 {"2.png", piece},
                 {"3.png", piece},
                 {"4.png", piece},
                 {"5.png", piece}}),
       "el ZIP ocupa demasiado al descomprimirlo"},
      {"too many entries", make_zip(many), "el ZIP trae demasiados archivos"},
      {"wrong CRC-32", corrupt, "el ZIP trae un archivo que no se pudo leer: b.png: CRC error"},
  };
  for (const auto& c : cases) {
    auto installed = install_story_package(app.data_dir(), c.archive);
    ASSERT_FALSE(installed.ok()) << c.what;
    EXPECT_EQ(installed.error().text(), c.error) << c.what;
    EXPECT_EQ(files_in(historias() / "cumbre"), (std::vector<std::string>{"a.png", "theme.json"})) << c.what;
    EXPECT_EQ(files_in(historias()), std::vector<std::string>{"cumbre"}) << c.what;
  }
}

// The listing answers every package at once, so what the packages weigh
// together is bounded: an install past the bound is refused, and packages
// put in by hand past it are left out of the listing, whole.
TEST_F(StoryStore, ThePackagesTogetherStayWithinWhatTheListingAnswers) {
  const std::string image(std::size_t{12} << 20, 'a');
  auto heavy = [&image](const std::string& id) {
    return make_zip({{"theme.json", manifest(id)}, {"1.png", image}, {"2.png", image}});
  };
  ASSERT_TRUE(install_story_package(app.data_dir(), heavy("cumbre")).ok());
  auto refused = install_story_package(app.data_dir(), heavy("valle"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(), kNoRoomForPackageText);
  EXPECT_EQ(files_in(historias()), std::vector<std::string>{"cumbre"});
  // A new version of an installed package takes that package's room.
  ASSERT_TRUE(install_story_package(app.data_dir(), heavy("cumbre")).ok());
  ASSERT_TRUE(install_story_package(app.data_dir(), make_zip({{"theme.json", manifest("valle")}, {"a.png", "a"}})));

  for (const std::string id : {"lago", "rio"}) {
    write_file(historias() / id / "theme.json", manifest(id));
    write_file(historias() / id / "1.png", image);
  }
  const Answer listed = app.call("list_theme_packages");
  ASSERT_TRUE(listed.ok);
  EXPECT_LE(listed.json.size(), kMaxListedBytes);
  std::set<std::string> ids;
  const Json packages = parse_json(listed.json).value();
  for (const Json& package : packages)
    ids.insert(parse_json(package["json"].get<std::string>()).value()["id"].get<std::string>());
  // Of the two heavy packages put in by hand, or of one of them and
  // "cumbre", only the first listed fits beside the other.
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_TRUE(ids.count("valle"));
}

// A package whose listing alone passes the bound could not be installed
// even in an empty store: it is too large, not a question of room.
TEST_F(StoryStore, APackageThatCouldNeverFitIsTooLarge) {
  ASSERT_TRUE(install_story_package(app.data_dir(), make_zip({{"theme.json", manifest("valle")}})));
  const std::string image(std::size_t{12} << 20, 'a');
  auto padded = [](const std::string& id, std::size_t bytes) {
    return manifest(id, ",\"relleno\":\"" + std::string(bytes, 'a') + "\"");
  };
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      // Each manifest byte may take six in the answer.
      {"a manifest alone", make_zip({{"theme.json", padded("grande", kMaxListedBytes / 6 + 1)}})},
      {"a manifest with its images",
       make_zip({{"theme.json", padded("grande", std::size_t{6} << 20)}, {"1.png", image}, {"2.png", image}})},
  };
  for (const auto& c : cases) {
    auto installed = install_story_package(app.data_dir(), c.archive);
    ASSERT_FALSE(installed.ok()) << c.what;
    EXPECT_EQ(installed.error().text(), kPackageTooLargeText) << c.what;
    EXPECT_EQ(files_in(historias()), std::vector<std::string>{"valle"}) << c.what;
  }
}

// An install that stopped after it had put the old package aside (killed,
// or unable to put it back) leaves it in the scratch space: it goes back to
// its place at the next start, and the next install does not clear it away.
TEST_F(StoryStore, APackageLeftAsideByAnInterruptedInstallIsPutBack) {
  const auto aside_manifest = [](const std::string& id) { return manifest(id, ",\"aparte\":true"); };
  auto leave_aside = [&](const std::string& id) {
    const fs::path aside = historias() / ".instalando" / "123" / id;
    write_file(aside / "theme.json", aside_manifest(id));
    write_file(aside / "a.png", "a");
  };
  leave_aside("cumbre");
  testkit::Backend restarted(app.data_dir());
  EXPECT_EQ(files_in(historias() / "cumbre"), (std::vector<std::string>{"a.png", "theme.json"}));
  EXPECT_EQ(restarted.ok("list_theme_packages").size(), 1u);
  EXPECT_EQ(restarted.ok("historia_instalada", {{"id", "cumbre"}}), true);

  leave_aside("valle");
  ASSERT_TRUE(install_story_package(app.data_dir(), make_zip({{"theme.json", manifest("otra")}})));
  EXPECT_EQ(files_in(historias()), (std::vector<std::string>{"cumbre", "otra", "valle"}));
  EXPECT_EQ(read_file(historias() / "valle" / "theme.json"), aside_manifest("valle"));

  // With a package of that id in its place, the one aside is the older copy.
  leave_aside("otra");
  ASSERT_TRUE(install_story_package(app.data_dir(), make_zip({{"theme.json", manifest("cumbre", ",\"v\":2")}})));
  EXPECT_EQ(read_file(historias() / "otra" / "theme.json"), manifest("otra"));
  EXPECT_EQ(files_in(historias()), (std::vector<std::string>{"cumbre", "otra", "valle"}));
}

}  // namespace
