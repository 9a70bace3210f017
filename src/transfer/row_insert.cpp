/*
 * Builds INSERT statements from a row's own keys and derives stable identifiers for rows that lack
 * one. read_table_columns supplies the declared names, and RowInserter checks each key against
 * them before quoting it into SQL, then binds the values in the same order. The prepared statement
 * is kept while the keys stay the same. Separately, legacy_uuid_for hashes a row's id or position
 * with SipHash, so the same input gives the same identifier everywhere.
 */
#include "row_insert.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace nuvel::transfer {
namespace {

bool is_row_id_alias(std::string_view key) {
  // SQLite resolves these names case-insensitively to the hidden row id.
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (auto& ch : out)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
  };
  const std::string name = lower(key);
  return name == "rowid" || name == "oid" || name == "_rowid_";
}

// b must lie between 1 and 63, since a shift by 64 is undefined.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// The four words of SipHash state. Each message word goes into v3 before the rounds and into v0
// after them; that order is part of the algorithm, and changing it changes every identifier.
struct SipState {
  std::uint64_t v0, v1, v2, v3;
  // As SipHash is usually written: one line per half of a round.
  // clang-format off
  void round() {
    v0 += v1; v1 = rotl(v1, 13); v1 ^= v0; v0 = rotl(v0, 32);
    v2 += v3; v3 = rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = rotl(v1, 17); v1 ^= v2; v2 = rotl(v2, 32);
  }
  // clang-format on
  void absorb(std::uint64_t m, int c) {
    v3 ^= m;
    for (int i = 0; i < c; ++i) round();
    v0 ^= m;
  }
};

// Assembles the bytes by shifts, so the result does not depend on the machine's byte order: 01 02
// gives 0x0201. n is at most 8, and 0 gives 0.
std::uint64_t load_le(const unsigned char* p, std::size_t n) {
  std::uint64_t m = 0;
  for (std::size_t i = 0; i < n; ++i) m |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return m;
}

}  // namespace

bool TableColumns::accepts(std::string_view key) const {
  return !is_row_id_alias(key) && columns.find(key) != columns.end();
}

Error TableColumns::unknown_column(std::string_view key) const {
  return Error("table " + table + " has no column named " + std::string(key));
}

Result<TableColumns> read_table_columns(Database& db, const std::string& table) {
  auto stmt = db.prepare("SELECT name FROM pragma_table_info(?1)");
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind(1, table));
  TableColumns out{table, {}};
  for (;;) {
    auto row = stmt->step();
    if (!row) return row.error();
    if (!*row) break;
    auto name = stmt->text(0);
    if (!name) return name.error();
    out.columns.insert(std::move(*name));
  }
  if (out.columns.empty()) return Error("no such table: " + table);
  return out;
}

std::string quote_identifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out += '"';
  for (char ch : name) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

Result<void> bind_row_value(Statement& stmt, int index, const RowValue& value) {
  switch (value.kind) {
    case RowValue::Kind::boolean: return stmt.bind(index, static_cast<std::int64_t>(value.boolean ? 1 : 0));
    case RowValue::Kind::integer: return stmt.bind(index, value.integer);
    // A double holds about 16 significant digits, so the low digits of such a number may be
    // rounded.
    case RowValue::Kind::big_unsigned: return stmt.bind(index, static_cast<double>(value.big_unsigned));
    case RowValue::Kind::real: return stmt.bind(index, value.real);
    case RowValue::Kind::text:
    case RowValue::Kind::nested:
      // SQLITE_STATIC makes no copy: the characters must stay valid until the index is bound again
      // or the statement is finalised.
      if (sqlite3_bind_text64(stmt.raw(), index, value.chars, value.size, SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        return Error(sqlite3_errmsg(sqlite3_db_handle(stmt.raw())));
      return success();
    case RowValue::Kind::null: break;
  }
  return stmt.bind(index, nullptr);
}

// Order counts: a row with keys b, a does not match a statement prepared for a, b, since the
// values are bound by position.
bool RowInserter::same_keys(const Row& row) const {
  if (!stmt_) return false;
  std::size_t at = 0;
  for (const RowCell cell : row) {
    if (!skip_.empty() && cell.key == skip_) continue;
    if (at == keys_.size() || keys_[at] != cell.key) return false;
    ++at;
  }
  return at == keys_.size();
}

Result<bool> RowInserter::insert(Database& db, const Row& row) {
  if (!row.is_object()) return false;
  if (!same_keys(row)) {
    // Dropping the statement first keeps a failed rebuild harmless: without one, same_keys answers
    // false whatever keys_ holds, and the next row starts afresh.
    stmt_.reset();
    keys_.clear();
    std::string columns;
    std::string holes;
    for (const RowCell cell : row) {
      if (!skip_.empty() && cell.key == skip_) continue;
      if (!table_.accepts(cell.key)) return table_.unknown_column(cell.key);
      if (!keys_.empty()) {
        columns += ',';
        holes += ',';
      }
      keys_.emplace_back(cell.key);
      columns += quote_identifier(cell.key);
      // Numbered after the key is added, so the first hole is ?1, matching the order of the
      // binding loop below.
      holes += '?' + std::to_string(keys_.size());
    }
    if (keys_.empty()) return false;
    auto prepared = db.prepare("INSERT INTO " + table_.table + " (" + columns + ") VALUES (" + holes + ")");
    if (!prepared) {
      keys_.clear();
      return prepared.error();
    }
    stmt_.emplace(std::move(*prepared));
  }
  int index = 0;
  for (const RowCell cell : row) {
    // Must skip exactly what the building loop skipped, or the values would shift to other
    // columns.
    if (!skip_.empty() && cell.key == skip_) continue;
    NUVEL_TRY(bind_row_value(*stmt_, ++index, cell.value));
  }
  auto ran = stmt_->run();
  // Runs on failure too, so that the statement can be bound again. Old bindings need no clearing,
  // as every hole is bound anew for each row.
  sqlite3_reset(stmt_->raw());
  if (!ran) return ran.error();
  return true;
}

// Rows inserted before a failure stay until the caller rolls back.
Result<std::uint64_t> insert_json_rows(Database& db, const TableColumns& table, std::span<const Row> rows) {
  RowInserter inserter(table);
  std::uint64_t count = 0;
  for (const Row& row : rows) {
    auto inserted = inserter.insert(db, row);
    if (!inserted) return inserted.error();
    if (*inserted) ++count;
  }
  return count;
}

std::uint64_t siphash(std::uint64_t k0, std::uint64_t k1, std::string_view data, int c, int d) {
  SipState s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
             k1 ^ 0x7465646279746573ULL};
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  // 20 bytes give two whole words, 16 bytes, and leave 4 for the last word.
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8) s.absorb(load_le(p + i, 8), c);
  // The last word carries the length modulo 256 in its top byte and is absorbed even when no bytes
  // are left over.
  const std::uint64_t last = load_le(p + whole, data.size() - whole) | (static_cast<std::uint64_t>(data.size()) << 56);
  s.absorb(last, c);
  s.v2 ^= 0xff;
  for (int i = 0; i < d; ++i) s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The input and the hash parameters must stay as they are, or devices would give the same row
// different identifiers.
std::string legacy_row_uuid(std::string_view table, std::string_view id_text) {
  std::string input = "legacy:";
  input += table;
  input += ':';
  input += id_text;
  input += '\xFF';
  // Sixteen zero-padded digits and the terminating NUL.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(siphash(0, 0, input, 1, 3)));
  return "legacy-" + std::string(hex, 16);
}

std::optional<std::string> legacy_uuid_for(std::string_view table, const Row& row, std::size_t position) {
  if (!row.is_object()) return std::nullopt;
  const std::optional<std::string_view> uuid = row.text("uuid");
  if (uuid && !uuid->empty()) return std::nullopt;
  const RowValue* id = row.find("id");
  // With table "t", a row without an id at position 3 hashes "legacy:t:3" and the closing byte, so
  // its identifier changes if the row moves within the array.
  return legacy_row_uuid(table, id ? compact_text(*id) : std::to_string(position));
}

}  // namespace nuvel::transfer
