#include "transfer/document.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/sentences.h"
#include "core/utf8.h"
#include "envelope.h"
#include "pretty_json.h"
#include "transfer/commands.h"

namespace nuvel::transfer {
namespace {

// Appended as views: a C string's length is measured on every append, which
// made up a twentieth of the export.
constexpr std::string_view kEscapedQuote = "\\\"";
constexpr std::string_view kNull = "null";

// Reads the cell where SQLite holds it instead of copying it out first: with a
// copy of every text, transfer_bench's export takes a quarter to a half longer.
// The cell is taken once as a value, since each column call checks the
// statement and its error state again, and three of them a cell made up a
// tenth of the export. Numbers and null read the same escaped or not; a text
// is written as a JSON string, or with `twice` as that string's escaped
// content.
void append_cell(std::string& out, sqlite3_stmt* stmt, int column, bool twice) {
  sqlite3_value* cell = sqlite3_column_value(stmt, column);
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER: append_json_integer(out, sqlite3_value_int64(cell)); return;
    case SQLITE_FLOAT: append_json_real(out, sqlite3_value_double(cell)); return;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(cell));
      const int size = sqlite3_value_bytes(cell);
      const std::string_view value = text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
      if (twice) {
        out += kEscapedQuote;
        append_json_string_content_twice(out, value);
        out += kEscapedQuote;
      } else {
        append_json_string(out, value);
      }
      return;
    }
    default: out += kNull; return;  // NULL, and BLOBs: the document carries no bytes
  }
}

struct Column {
  std::string name;
  int index;
  // What the row text holds before the value: the opening brace or a comma,
  // the line break and indent, the key and its colon, in the form of the
  // output. Made once per table, so a row costs one append per cell plus its
  // value; writing each row through the writer's key and value calls makes
  // transfer_bench's export take about half as long again.
  std::string prefix;
};

// Where the document text goes: into the text itself, or, for the export's
// answer, escaped as the content of a JSON string. The writer's few bytes
// between the rows wait in a small buffer and are escaped into the text
// before each row; the rows, nearly all of the document, are written in
// their final form straight into the text, so the document is never held
// whole and then escaped in a second pass (that pass and its copy made up
// most of the export's time), nor row by row through a buffer.
class DocumentOut {
 public:
  DocumentOut(std::string& text, bool as_json_string) : text_(text), escape_(as_json_string) {}
  bool escapes() const { return escape_; }
  // The buffer the writer writes into.
  std::string& writer_text() { return escape_ ? pending_ : text_; }
  // Text in its final form goes here, after what the writer wrote.
  std::string& final_text() {
    flush();
    return text_;
  }
  // Called between whole values, so no UTF-8 sequence is ever split.
  void flush() {
    if (!escape_ || pending_.empty()) return;
    append_json_string_content(text_, pending_);
    pending_.clear();
  }
  // What `text` becomes in the output.
  std::string output_form(std::string_view text) const {
    if (!escape_) return std::string(text);
    std::string escaped;
    append_json_string_content(escaped, text);
    return escaped;
  }

 private:
  std::string& text_;
  bool escape_;
  std::string pending_;
};

// Writes one table's rows as an array of row objects, keys in byte order.
// The column names are read at the first row: a cached statement
// re-prepares itself there if the schema changed since it was prepared.
Result<void> write_table_rows(PrettyJsonWriter& w, DocumentOut& out, Statement& stmt) {
  std::vector<Column> columns;
  std::string row_end;
  w.begin_array();
  for (bool first = true;; first = false) {
    auto step = stmt.step();
    if (!step) return step.error();
    if (!*step) break;
    if (first) {
      for (int c = 0; c < stmt.column_count(); ++c) columns.push_back({stmt.column_name(c), c, ""});
      std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.name < b.name; });
      const std::size_t row_depth = w.depth();  // the depth of the row objects' braces
      for (std::size_t i = 0; i < columns.size(); ++i) {
        Column& column = columns[i];
        std::string prefix = i == 0 ? "{\n" : ",\n";
        prefix.append(2 * (row_depth + 1), ' ');
        append_json_string(prefix, column.name);
        prefix += ": ";
        column.prefix = out.output_form(prefix);
      }
      if (!columns.empty()) row_end = "\n" + std::string(2 * row_depth, ' ');
      row_end = out.output_form(row_end + (columns.empty() ? "{}" : "}"));
    }
    w.raw_value({});  // the separator and indent before the row
    std::string& text = out.final_text();
    for (const Column& column : columns) {
      text += column.prefix;
      append_cell(text, stmt.raw(), column.index, out.escapes());
    }
    text += row_end;
  }
  w.end_array();
  return success();
}

Result<void> step_through(Statement& stmt) {
  for (;;) {
    auto row = stmt.step();
    if (!row) return row.error();
    if (!*row) return success();
  }
}

// The document runs to a few times the size of the database file. Reserving
// that much up front spares the copies of a growing buffer (transfer_bench's
// export takes several times as long without it); the pages that are never
// written are never touched.
std::size_t capacity_hint(Database& db) {
  auto stmt = db.prepare("SELECT page_count * page_size FROM pragma_page_count(), pragma_page_size()");
  if (!stmt) return 0;
  auto row = stmt->step();
  if (!row || !*row) return 0;
  auto bytes = stmt->integer(0);
  if (!bytes || *bytes <= 0) return 0;
  constexpr std::int64_t kLargestHint = std::int64_t{1} << 32;
  return static_cast<std::size_t>(std::min(*bytes * 3, kLargestHint));
}

std::string local_export_time(Database& db) {
  auto stmt = db.prepare("SELECT datetime('now','localtime')");
  if (!stmt) return "";
  auto row = stmt->step();
  if (!row || !*row) return "";
  auto text = stmt->text(0);
  return text ? *text : "";
}

}  // namespace

namespace {

// The plain document, written into `document` as it is or, with
// `as_json_string`, as the content of a JSON string (without the quotation
// marks). Sealing is left to the caller, so a caller that holds the
// database lock can let it go before the key derivation.
Result<void> write_plain_document(Database& db, std::string& document, bool as_json_string) {
  const std::string exported_at = local_export_time(db);
  const auto& tables = DocumentoRespaldo::kTables;
  std::vector<Statement> statements;
  statements.reserve(tables.size());
  std::vector<bool> read(tables.size(), false);
  // The tables are read in a fixed order, and of two unreadable tables the
  // first in that order is the one reported. The document is written in
  // member order, so on a failure the earlier tables not yet read are read
  // first (a cached statement only finds a dropped table when stepped).
  auto first_failure = [&](std::size_t failed, Error error) -> Error {
    for (std::size_t j = 0; j < failed && j < statements.size(); ++j)
      if (!read[j])
        if (auto earlier = step_through(statements[j]); !earlier) return earlier.error();
    return error;
  };
  for (const char* table : tables) {
    auto stmt = db.prepare(std::string("SELECT * FROM ") + table);
    if (!stmt) return first_failure(statements.size(), stmt.error());
    statements.push_back(std::move(*stmt));
  }
  // Written straight in member order (ascending bytes) into one buffer: no
  // per-table copies of what can be a large text.
  std::vector<std::size_t> order(tables.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return std::string_view(tables[a]) < std::string_view(tables[b]); });

  document.reserve(capacity_hint(db));
  DocumentOut out(document, as_json_string);
  PrettyJsonWriter w(out.writer_text());
  w.begin_object();
  w.key("app");
  w.string(DocumentoRespaldo::kApp);
  w.key("exported_at");
  w.string(exported_at);
  for (std::size_t i : order) {
    w.key(tables[i]);
    if (auto rows = write_table_rows(w, out, statements[i]); !rows) return first_failure(i, rows.error());
    read[i] = true;
  }
  w.key("version");
  w.integer(DocumentoRespaldo::kVersion);
  w.end_object();
  out.flush();
  return success();
}

Result<std::string> build_plain_document(Database& db) {
  std::string document;
  NUVEL_TRY(write_plain_document(db, document, false));
  return document;
}

JsonText as_json_string(std::string_view text) {
  JsonText answer;
  answer.text.reserve(text.size() + text.size() / 8 + 2);
  append_json_string(answer.text, text);
  return answer;
}

Result<std::string> sealed_if_asked(std::string document, const std::optional<std::string>& password) {
  if (!password || password->empty()) return document;
  return seal_backup_document(document, *password);
}

}  // namespace

Result<std::string> build_export_document(Database& db, const std::optional<std::string>& password) {
  auto document = build_plain_document(db);
  if (!document) return document.error();
  return sealed_if_asked(std::move(*document), password);
}

Result<JsonText> export_data(EstadoApp& state, std::optional<std::string> password) {
  const bool sealed = password && !password->empty();
  // The plain export is answered as a JSON string written straight from the
  // rows; a sealed one needs the document itself first.
  JsonText answer;
  std::string document;
  {
    auto db = state.database.lock();
    if (!db) return db.error();
    if (sealed) {
      NUVEL_TRY(write_plain_document(**db, document, false));
    } else {
      answer.text = take_answer_buffer(capacity_hint(**db));
      answer.text += '"';
      NUVEL_TRY(write_plain_document(**db, answer.text, true));
      answer.text += '"';
      return answer;
    }
  }
  // The key derivation runs with the database free for other commands.
  auto envelope = seal_backup_document(document, *password);
  if (!envelope) return envelope.error();
  return as_json_string(*envelope);
}

Result<void> export_to_file(EstadoApp& state, PickedFiles& files, std::string ruta,
                            std::optional<std::string> password) {
  std::string document;
  {
    auto db = state.database.lock();
    if (!db) return db.error();
    // In a buffer kept from earlier long answers: a year's document is
    // megabytes, and every page of a fresh buffer faults on its first write.
    document = take_answer_buffer(capacity_hint(**db));
    if (auto read = write_plain_document(**db, document, false); !read)
      return Error::with_detail(kExportNotReadText, read.error().text());
  }
  // The key derivation runs with the database free for other commands.
  auto text = sealed_if_asked(std::move(document), password);
  if (!text) return text.error();
  Result<void> written = Error(kExportCameOutEmptyText);
  // A file system that answers a write as done can still leave nothing: the
  // file is read back, and written once more when it came out empty.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (written = files.write_text(ruta, *text); !written) break;
    if (auto held = files.holds_text(ruta); held && *held) break;
    written = Error(kExportCameOutEmptyText);
  }
  give_back_answer_buffer(std::move(*text));
  return written;
}

}  // namespace nuvel::transfer
