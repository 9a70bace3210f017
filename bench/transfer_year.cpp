// `export_data` and `import_data` on a year of data, through the command
// table as the hosts call them, beside the C floor on the same rows: reading
// every exported table, reading them and writing the same pretty document,
// one bulk insert of the same rows into an empty data folder, and writing the
// document to a file and reading it back (what a host that saves the export
// where the user chose adds to the command).
//   transfer-year [--source DIR] [--once --json]
// Without --source the year of data is made in memory (/dev/shm); with it,
// copies of DIR's database are used in folders beside DIR, so the disk is
// the same as the hosts' (bench/desktop_transfer.py). --once --json takes one
// sample of each and prints them as one JSON object, for a caller that
// interleaves them with its own. NUVEL_BENCH_QUICK=1 takes fewer samples.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/synced_tables.h"
#include "measure.h"
#include "shell/plugins.h"
#include "testkit/testkit.h"
#include "year_data.h"

using namespace nuvel;
using namespace nuvel::bench;
namespace fs = std::filesystem;

namespace {

class ScratchDir {
 public:
  explicit ScratchDir(const fs::path& root) {
    std::string pattern = (root / "nuvel-transfer-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed in " + root.string());
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A data folder with a backend on it, removed with it.
struct Folder {
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<testkit::Backend> app;
};

Folder empty_folder(const fs::path& root) {
  Folder f{std::make_unique<ScratchDir>(root), nullptr};
  f.app = std::make_unique<testkit::Backend>(f.dir->path() / "data");
  return f;
}

Folder copied_folder(const fs::path& root, const fs::path& from) {
  Folder f{std::make_unique<ScratchDir>(root), nullptr};
  const fs::path data = f.dir->path() / "data";
  fs::create_directories(data);
  for (const char* name : {"vuro.db", "device_id.txt"})
    if (fs::exists(from / name)) fs::copy_file(from / name, data / name);
  f.app = std::make_unique<testkit::Backend>(data);
  return f;
}

// ---- The floor ----

// Every exported table, each cell read once.
std::int64_t read_tables(sqlite3* db) {
  std::int64_t sum = 0;
  for (const char* table : kExportedTables) sum += read_query(db, std::string("SELECT * FROM ") + table);
  return sum;
}

void append_string(std::string& out, const unsigned char* text, int bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  int run = 0;
  for (int i = 0; i < bytes; ++i) {
    const unsigned char c = text[i];
    if (c != '"' && c != '\\' && c >= 0x20) continue;
    out.append(reinterpret_cast<const char*>(text) + run, static_cast<std::size_t>(i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
  }
  out.append(reinterpret_cast<const char*>(text) + run, static_cast<std::size_t>(bytes - run));
  out += '"';
}

// The document the export writes, in its form (members and columns in byte
// order, two-space indent), by the plainest writer: what reading and writing
// the rows as JSON costs at least.
std::string write_document(sqlite3* db, std::size_t reserve) {
  std::array<std::string_view, kExportedTables.size()> tables;
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = kExportedTables[i];
  std::sort(tables.begin(), tables.end());
  std::string out;
  out.reserve(reserve);
  out += "{\n  \"app\": \"Nuvel\",\n  \"exported_at\": \"2026-12-15 10:00:00\"";
  for (std::string_view table : tables) {
    out += ",\n  \"";
    out += table;
    out += "\": [";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM " + std::string(table)).c_str(), -1, &stmt, nullptr);
    const int n = sqlite3_column_count(stmt);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) order[c] = c;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      return std::string_view(sqlite3_column_name(stmt, a)) < std::string_view(sqlite3_column_name(stmt, b));
    });
    std::vector<std::string> prefixes;
    for (int c : order) prefixes.push_back(std::string("\n      \"") + sqlite3_column_name(stmt, c) + "\": ");
    bool first_row = true;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      out += first_row ? "\n    {" : ",\n    {";
      first_row = false;
      for (int k = 0; k < n; ++k) {
        if (k) out += ',';
        out += prefixes[k];
        const int c = order[k];
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: out += std::to_string(sqlite3_column_int64(stmt, c)); break;
          case SQLITE_FLOAT: out += std::to_string(sqlite3_column_double(stmt, c)); break;
          case SQLITE_NULL: out += "null"; break;
          default: append_string(out, sqlite3_column_text(stmt, c), sqlite3_column_bytes(stmt, c));
        }
      }
      out += "\n    }";
    }
    out += first_row ? "]" : "\n  ]";
    sqlite3_finalize(stmt);
  }
  out += ",\n  \"version\": 3\n}";
  return out;
}

using Cell = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
struct TableRows {
  std::string insert_sql;
  std::vector<std::vector<Cell>> rows;
};

// The exported rows held in memory, with the insert that stores each table's.
std::vector<TableRows> hold_rows(sqlite3* db) {
  std::vector<TableRows> held;
  for (const char* table : kExportedTables) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &stmt, nullptr);
    const int n = sqlite3_column_count(stmt);
    TableRows t;
    // Start-up has seeded settings of its own.
    t.insert_sql = std::string("INSERT OR REPLACE INTO ") + table + " (";
    std::string marks;
    for (int c = 0; c < n; ++c) {
      t.insert_sql += std::string(c ? ", " : "") + sqlite3_column_name(stmt, c);
      marks += (c ? ", ?" : "?") + std::to_string(c + 1);
    }
    t.insert_sql += ") VALUES (" + marks + ")";
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<Cell> row;
      for (int c = 0; c < n; ++c) switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: row.emplace_back(sqlite3_column_int64(stmt, c)); break;
          case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(stmt, c)); break;
          case SQLITE_NULL: row.emplace_back(nullptr); break;
          default:
            row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(stmt);
    held.push_back(std::move(t));
  }
  return held;
}

// One transaction, one prepared insert per table.
void bulk_insert(sqlite3* db, const std::vector<TableRows>& held) {
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error(sqlite3_errmsg(db));
  for (const TableRows& t : held) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, t.insert_sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db));
    for (const auto& row : t.rows) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        const int at = static_cast<int>(c + 1);
        if (auto* i = std::get_if<std::int64_t>(&row[c]))
          sqlite3_bind_int64(stmt, at, *i);
        else if (auto* d = std::get_if<double>(&row[c]))
          sqlite3_bind_double(stmt, at, *d);
        else if (auto* s = std::get_if<std::string>(&row[c]))
          sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
        else
          sqlite3_bind_null(stmt, at);
      }
      if (sqlite3_step(stmt) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

void write_whole_file(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("could not write " + file.string());
}

std::size_t read_whole_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  char block[64 * 1024];
  while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
  return text.size();
}

Answer checked(testkit::Backend& app, const char* name, Json args) {
  Answer a = app.call(name, std::move(args));
  if (!a.ok) throw std::runtime_error(std::string(name) + ": " + a.json);
  return a;
}

struct Options {
  std::optional<fs::path> source;
  bool once = false;
  bool json = false;
};

void run(const Options& options) {
  // The source folder: made here in memory, or a copy of the one given.
  std::unique_ptr<ScratchDir> made;
  fs::path root = "/dev/shm";
  fs::path source_dir;
  if (options.source) {
    source_dir = *options.source;
    root = fs::absolute(source_dir).parent_path();
  } else {
    if (!fs::is_directory(root)) root = fs::temp_directory_path();
    made = std::make_unique<ScratchDir>(root);
    source_dir = made->path() / "data";
    make_data_folder(source_dir, kYearProfile);
  }
  Folder source = copied_folder(root, source_dir);
  const std::string document = parse_json(checked(*source.app, "export_data", Json::object()).json)->get<std::string>();
  const Json import_args = {{"json", document}, {"modo", "fusionar"}};
  const std::vector<TableRows> held = hold_rows(source.app->db().handle());
  std::size_t rows = 0;
  for (const auto& t : held) rows += t.rows.size();

  Samples s;
  std::size_t floor_bytes = 0, answer_bytes = 0;
  std::string summary;
  const int rounds = options.once ? 1 : quick_mode() ? 3 : 5;
  for (int round = 0; round < rounds; ++round) {
    sqlite3* db = source.app->db().handle();
    // The reads take a few milliseconds, which a busy machine scatters most.
    for (int repeat = 0; repeat < 5; ++repeat) {
      measure(s, "read", [&] { (void)read_tables(db); });
      measure(s, "read + JSON", [&] { floor_bytes = write_document(db, document.size() * 9 / 8).size(); });
    }
    Answer exported;
    measure(s, "export_data", [&] { exported = checked(*source.app, "export_data", Json::object()); });
    answer_bytes = exported.json.size();
    // Handed back once read, as the hosts do once they have sent it on.
    give_back_answer_buffer(std::move(exported.json));
    // For scale: the import reads the document into rows, not into this tree.
    measure(s, "parse", [&] { (void)parse_json(document); });
    {
      ScratchDir files(root);
      const fs::path file = files.path() / "copia.json";
      measure(s, "file write", [&] { write_whole_file(file, document); });
      measure(s, "file read", [&] { (void)read_whole_file(file); });
      // The Datos tab's commands, on a file the user picked on the disk.
      context::FsScope scope;
      shell::DiskFiles disk;
      shell::ScopedFiles picked(scope, disk);
      picked.admit(file.string());
      const Json ruta = {{"ruta", file.string()}};
      source.app->use_picked_files(&picked);
      measure(s, "export_to_file", [&] { (void)checked(*source.app, "export_to_file", ruta); });
      measure(s, "check_import_file", [&] { (void)checked(*source.app, "check_import_file", ruta); });
      source.app->use_picked_files(nullptr);
      Folder equal = copied_folder(root, source_dir);
      equal.app->use_picked_files(&picked);
      const Json from_file = {{"ruta", file.string()}, {"modo", "fusionar"}};
      measure(s, "import_from_file into equal", [&] { (void)checked(*equal.app, "import_from_file", from_file); });
    }
    {
      Folder empty = empty_folder(root);
      measure(s, "bulk insert", [&] { bulk_insert(empty.app->db().handle(), held); });
    }
    // The arguments are made before the clock starts: a host hands over the
    // request it has read, and the command moves the document out of it.
    {
      Folder empty = empty_folder(root);
      Json args = import_args;
      measure(s, "import into empty", [&] { summary = checked(*empty.app, "import_data", std::move(args)).json; });
    }
    {
      Folder equal = copied_folder(root, source_dir);
      Json args = import_args;
      measure(s, "import into equal", [&] { (void)checked(*equal.app, "import_data", std::move(args)); });
    }
  }

  if (options.json) {
    std::string out = "{\"rows\": " + std::to_string(rows) + ", \"document_bytes\": " + std::to_string(document.size());
    for (const char* name :
         {"read", "read + JSON", "export_data", "parse", "bulk insert", "import into empty", "import into equal",
          "file write", "file read", "export_to_file", "check_import_file", "import_from_file into equal"})
      out += ", \"" + std::string(name) + "\": " + std::to_string(s.median_ms(name));
    std::cout << out << "}\n";
    return;
  }
  const auto ms = [&](const char* name) { return s.median_ms(name); };
  std::printf("transfer: %zu rows, a document of %.1f MB (the floor writes %.1f MB; the answer is %.1f MB)\n", rows,
              document.size() / 1e6, floor_bytes / 1e6, answer_bytes / 1e6);
  std::printf("median of %d interleaved rounds (the reads five times a round)\n", rounds);
  std::printf("  C read of the exported tables          %8.1f ms\n", ms("read"));
  std::printf("  C read + the same document as JSON     %8.1f ms\n", ms("read + JSON"));
  std::printf("  C bulk insert of the rows, one tx      %8.1f ms\n", ms("bulk insert"));
  std::printf("  the document as a JSON tree (unused)   %8.1f ms\n", ms("parse"));
  std::printf("  the document written to a file, read   %8.1f ms, %.1f ms\n", ms("file write"), ms("file read"));
  std::printf("  export_to_file                         %8.1f ms   %5.2fx export_data + the file's write\n",
              ms("export_to_file"), ms("export_to_file") / (ms("export_data") + ms("file write")));
  std::printf("  import_from_file, into equal folder    %8.1f ms   %5.2fx import_data + the file's read\n",
              ms("import_from_file into equal"),
              ms("import_from_file into equal") / (ms("import into equal") + ms("file read")));
  std::printf("  check_import_file                      %8.1f ms\n", ms("check_import_file"));
  std::printf(
      "  export_data                            %8.1f ms   %5.1fx the read, %4.1fx read + JSON (goal <= 1.5x)\n",
      ms("export_data"), ms("export_data") / ms("read"), ms("export_data") / ms("read + JSON"));
  std::printf("  import_data, merged into empty folder  %8.1f ms   %5.1fx the bulk insert (goal <= 3x)\n",
              ms("import into empty"), ms("import into empty") / ms("bulk insert"));
  std::printf("  import_data, merged into equal folder  %8.1f ms   %5.1fx the read (goal <= 1.5x), %.2fx into empty\n",
              ms("import into equal"), ms("import into equal") / ms("read"),
              ms("import into equal") / ms("import into empty"));
  std::printf("the same samples in CPU time of the process (the machine's other load aside)\n");
  const auto cpu = [&](const char* name) { return s.median_ms(std::string(name) + " cpu"); };
  std::printf("  C read of the exported tables          %8.1f ms\n", cpu("read"));
  std::printf("  C read + the same document as JSON     %8.1f ms\n", cpu("read + JSON"));
  std::printf("  C bulk insert of the rows, one tx      %8.1f ms\n", cpu("bulk insert"));
  std::printf("  export_data                            %8.1f ms   %5.1fx the read, %4.1fx read + JSON\n",
              cpu("export_data"), cpu("export_data") / cpu("read"), cpu("export_data") / cpu("read + JSON"));
  std::printf("  import_data, merged into empty folder  %8.1f ms   %5.1fx the bulk insert\n", cpu("import into empty"),
              cpu("import into empty") / cpu("bulk insert"));
  std::printf("  import_data, merged into equal folder  %8.1f ms   %5.1fx the read\n", cpu("import into equal"),
              cpu("import into equal") / cpu("read"));
  std::printf("  merge summary into the empty folder: %s\n", summary.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--source" && i + 1 < argc)
      options.source = argv[++i];
    else if (arg == "--once")
      options.once = true;
    else if (arg == "--json")
      options.json = true;
    else {
      std::cerr << "usage: transfer-year [--source DIR] [--once --json]\n";
      return 2;
    }
  }
  try {
    run(options);
  } catch (const std::exception& e) {
    std::cerr << "transfer-year: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
