#include "transfer/document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "envelope.h"

namespace nuvel::transfer {
namespace {


void append_integer(std::string& out, auto value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

void write_value(PrettyJsonWriter& w, const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      w.begin_object();
      for (const auto& [k, v] : value.items()) {
        w.key(k);
        write_value(w, v);
      }
      w.end_object();
      return;
    case Json::value_t::array:
      w.begin_array();
      for (const auto& v : value) write_value(w, v);
      w.end_array();
      return;
    case Json::value_t::string: w.string(value.get_ref<const std::string&>()); return;
    case Json::value_t::boolean: w.boolean(value.get<bool>()); return;
    case Json::value_t::number_integer: w.integer(value.get<std::int64_t>()); return;
    case Json::value_t::number_unsigned: w.unsigned_integer(value.get<std::uint64_t>()); return;
    case Json::value_t::number_float: w.real(value.get<double>()); return;
    default: w.null(); return;
  }
}

// ---- Export ----

// Reads the cell where SQLite holds it instead of copying it out first: with a
// copy of every text, transfer_bench's export takes a quarter to a half longer.
void append_cell(std::string& out, sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: append_integer(out, sqlite3_column_int64(stmt, column)); return;
    case SQLITE_FLOAT: append_json_real(out, sqlite3_column_double(stmt, column)); return;
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      append_json_string(out, text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view());
      return;
    }
    default: out += "null"; return;  // NULL, and BLOBs: the document carries no bytes
  }
}

struct Column {
  std::string name;
  int index;
  // What the row text holds before the value: the opening brace or a comma,
  // the line break and indent, the key and its colon. Made once per table,
  // so a row costs one append per cell plus its value; writing each row
  // through the writer's key and value calls makes transfer_bench's export
  // take about half as long again.
  std::string prefix;
};

// Writes one table's rows as an array of row objects, keys in byte order.
// The column names are read at the first row: a cached statement
// re-prepares itself there if the schema changed since it was prepared.
Result<void> write_table_rows(PrettyJsonWriter& w, Statement& stmt) {
  std::vector<Column> columns;
  std::string row, row_end;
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
        column.prefix = i == 0 ? "{\n" : ",\n";
        column.prefix.append(2 * (row_depth + 1), ' ');
        append_json_string(column.prefix, column.name);
        column.prefix += ": ";
      }
      if (!columns.empty()) row_end = "\n" + std::string(2 * row_depth, ' ');
      row_end += columns.empty() ? "{}" : "}";
    }
    row.clear();
    for (const Column& column : columns) {
      row += column.prefix;
      append_cell(row, stmt.raw(), column.index);
    }
    row += row_end;
    w.raw_value(row);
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

// ---- The pretty writer ----

// The shortest digits that read back to the same double, laid out as a
// number with a fraction for magnitudes in 1e-5..1e16 and with an exponent
// beyond: a whole number keeps ".0" so a reader can tell a real from an
// integer.
void append_json_real(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));  // [-]d[.ddd]e(+|-)dd
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  const std::size_t e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits += c;
  int exponent = 0;
  std::string_view exp_text = sci.substr(e_at + 1);
  if (exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // 10^(kk-1) <= |value| < 10^kk
  const int k = kk - length;    // |value| = digits * 10^k
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits, static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    append_integer(out, kk - 1);
  }
}

PrettyJsonWriter::PrettyJsonWriter(std::string& out, int base_depth)
    : out_(out), base_depth_(static_cast<std::size_t>(std::max(base_depth, 0))) {}

// A comma, a line break and indents, so that a separator is one append.
constexpr std::string_view kBreak =
    ",\n                                                                ";

void PrettyJsonWriter::newline_indent(std::size_t depth) {
  const std::size_t width = 2 * depth;
  if (width + 2 <= kBreak.size()) {
    out_.append(kBreak.substr(1, 1 + width));
  } else {
    out_ += '\n';
    out_.append(width, ' ');
  }
}

void PrettyJsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty()) return;
  unsigned char& has_items = has_items_.back();
  const std::size_t width = 2 * (base_depth_ + has_items_.size());
  if (width + 2 <= kBreak.size()) {
    // One append: the comma (after the first item), the line break, the indent.
    out_.append(kBreak.data() + (has_items ? 0 : 1), width + (has_items ? 2 : 1));
  } else {
    if (has_items) out_ += ',';
    newline_indent(base_depth_ + has_items_.size());
  }
  has_items = 1;
}

void PrettyJsonWriter::open(char bracket) {
  before_value();
  out_ += bracket;
  has_items_.push_back(0);
}

void PrettyJsonWriter::close(char bracket) {
  const bool had_items = has_items_.back() != 0;
  has_items_.pop_back();
  if (had_items) newline_indent(base_depth_ + has_items_.size());
  out_ += bracket;
}

void PrettyJsonWriter::begin_object() { open('{'); }
void PrettyJsonWriter::end_object() { close('}'); }
void PrettyJsonWriter::begin_array() { open('['); }
void PrettyJsonWriter::end_array() { close(']'); }

void PrettyJsonWriter::key(std::string_view name) {
  before_value();
  append_json_string(out_, name);
  out_ += ": ";
  after_key_ = true;
}

void PrettyJsonWriter::string(std::string_view text) {
  before_value();
  append_json_string(out_, text);
}

void PrettyJsonWriter::integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}

void PrettyJsonWriter::unsigned_integer(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}

void PrettyJsonWriter::real(double value) {
  before_value();
  append_json_real(out_, value);
}

void PrettyJsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void PrettyJsonWriter::null() {
  before_value();
  out_ += "null";
}

std::size_t PrettyJsonWriter::depth() const { return base_depth_ + has_items_.size(); }

void PrettyJsonWriter::raw_value(std::string_view text) {
  before_value();
  out_ += text;
}

std::string write_pretty_json(const Json& value) {
  std::string out;
  PrettyJsonWriter w(out);
  write_value(w, value);
  return out;
}

// ---- The document ----

namespace {

// The plain document; sealing it is left to the caller, so a caller that
// holds the database lock can let it go before the key derivation.
Result<std::string> build_plain_document(Database& db) {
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

  std::string document;
  document.reserve(capacity_hint(db));
  PrettyJsonWriter w(document);
  w.begin_object();
  w.key("app");
  w.string(DocumentoRespaldo::kApp);
  w.key("exported_at");
  w.string(exported_at);
  for (std::size_t i : order) {
    w.key(tables[i]);
    if (auto rows = write_table_rows(w, statements[i]); !rows) return first_failure(i, rows.error());
    read[i] = true;
  }
  w.key("version");
  w.integer(DocumentoRespaldo::kVersion);
  w.end_object();
  return document;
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

Result<std::string> export_data(EstadoApp& state, std::optional<std::string> password) {
  Result<std::string> document = std::string();
  {
    auto db = state.database.lock();
    if (!db) return db.error();
    document = build_plain_document(**db);
  }
  if (!document) return document.error();
  // The key derivation runs with the database free for other commands.
  return sealed_if_asked(std::move(*document), password);
}

}  // namespace nuvel::transfer
