/*
 * Gives the merge tests their databases and a way to compare results as text or JSON. One group
 * opens and copies in-memory SQLite databases and dumps their contents, or reduces an export to
 * the parts two merged devices should agree on. The other group describes one backup document
 * twice, through the streaming BackupRows reader and through a parsed Json tree. Both descriptions
 * must use the same wording and order, because expect_reads_as_tree compares them as plain
 * strings. Setup failures throw std::runtime_error, so a test stops at the cause.
 */
#include "merge_test_util.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <set>
#include <span>
#include <stdexcept>

#include "core/schema.h"
#include "core/synced_tables.h"
#include "core/text.h"
#include "envelope.h"
#include "gamification/counter_maps.h"
#include "gamification/keys.h"
#include "merge_rows.h"
#include "transfer/document.h"

namespace nuvel::transfer::testing {

// Opening ":memory:" gives a separate empty database on each call, so tests share no data, and the
// contents vanish with the returned pointer. The result is never null, since a failed open or
// schema setup throws.
std::unique_ptr<Database> fresh_db() {
  auto db = Database::open(":memory:");
  if (!db) throw std::runtime_error(db.error().text());
  auto schema = init_schema(**db);
  if (!schema) throw std::runtime_error(schema.error().text());
  return std::move(*db);
}

// Uses SQLite's backup API, which overwrites the schema fresh_db just made with the source's own
// pages. Rowids therefore survive, and the dump of a clone equals the dump of its source.
std::unique_ptr<Database> clone(Database& from) {
  auto to = fresh_db();
  sqlite3_backup* backup = sqlite3_backup_init(to->handle(), "main", from.handle(), "main");
  if (!backup) throw std::runtime_error(sqlite3_errmsg(to->handle()));
  // Passing -1 copies all remaining pages in one step, so any result but SQLITE_DONE means the
  // copy is incomplete. The backup is finished before that check so its handle is released on the
  // failing path too.
  const int stepped = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) throw std::runtime_error(sqlite3_errstr(stepped));
  return to;
}

namespace {

// The times of the hour around now, in UTC and in local time.
struct NowWindow {
  std::string utc_from, utc_to, local_from, local_to;
  // datetime() text has a fixed width with the largest unit first, so comparing strings compares
  // times. The length test comes first and turns away other shapes, such as a date without a time.
  bool holds(std::string_view text) const {
    return text.size() == utc_from.size() &&
           ((text >= utc_from && text <= utc_to) || (text >= local_from && text <= local_to));
  }
};

NowWindow now_window(Database& db) {
  // One statement reads all four bounds, so they come from the same reading of the clock.
  auto stmt = db.prepare(
      "SELECT datetime('now', '-1 hour'), datetime('now', '+1 hour'), datetime('now', 'localtime', '-1 hour'), "
      "datetime('now', 'localtime', '+1 hour')");
  if (!stmt || !*stmt->step()) throw std::runtime_error("no clock");
  return {*stmt->text(0), *stmt->text(1), *stmt->text(2), *stmt->text(3)};
}

// Tables are sorted by name and rows by rowid, so equal dumps mean the same rows under the same
// rowids. A table without a rowid would make the prepare fail and throw.
std::string dump(Database& db, const NowWindow* now) {
  std::string out;
  std::vector<std::string> tables;
  {
    auto stmt = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    if (!stmt) throw std::runtime_error(stmt.error().text());
    while (*stmt->step()) tables.push_back(*stmt->text(0));
  }
  for (const auto& table : tables) {
    out += "## " + table + "\n";
    auto stmt = db.prepare("SELECT * FROM \"" + table + "\" ORDER BY rowid");
    if (!stmt) throw std::runtime_error(stmt.error().text());
    while (*stmt->step()) {
      for (int c = 0; c < stmt->column_count(); ++c) {
        // The type must be read before sqlite3_column_text, which may convert the value in place.
        // Writing the type code also keeps NULL apart from an empty string: "5:" against "3:".
        const int type = stmt->column_type(c);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt->raw(), c));
        std::string value =
            text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt->raw(), c))) : "";
        if (now && type == SQLITE_TEXT && now->holds(value)) value = "now";
        out += stmt->column_name(c) + "=" + std::to_string(type) + ":" + value + "|";
      }
      out += "\n";
    }
  }
  return out;
}

}  // namespace

std::string dump_database(Database& db) { return dump(db, nullptr); }

// Lets two databases written at different seconds compare equal, because text stamps within an
// hour of now all become "now". Stamps outside that window, and times stored as numbers, still
// show as they are.
std::string dump_database_at_any_time(Database& db) {
  const NowWindow now = now_window(db);
  return dump(db, &now);
}

Json export_document(Database& db) {
  auto text = build_export_document(db, std::nullopt);
  if (!text) throw std::runtime_error(text.error().text());
  auto parsed = parse_json(*text);
  if (!parsed) throw std::runtime_error("export is not JSON");
  return std::move(*parsed);
}

// Keys rows by uuid, or by key for settings, and drops what differs between devices without
// mattering. If an identity appears twice in a table, the later row replaces the earlier one.
Json canonical(Database& db) {
  Json doc = export_document(db);
  Json out = Json::object();
  std::map<std::int64_t, std::string> task_uuid_by_id;
  for (const auto& task : doc["tasks"]) task_uuid_by_id[task["id"].get<std::int64_t>()] = task["uuid"];

  std::map<std::string, std::string> live;  // "table/identity" -> updated_at
  for (const char* table :
       {"tasks", "routines", "horarios", "journal", "settings", "focus_sessions", "tramos_trabajo"}) {
    const std::string identity = std::string(table) == "settings" ? "key" : "uuid";
    Json rows = Json::object();
    for (Json row : doc[table]) {
      const std::string id = row[identity];
      row.erase("id");
      if (row.contains("task_id")) {
        // Numeric ids are local to a database, so the link is compared by the task's uuid: task 7
        // here and task 12 there match if their uuids do. A link to a task the export does not
        // hold becomes "no task".
        const auto found = task_uuid_by_id.find(row["task_id"].get<std::int64_t>());
        row["task_id"] = found == task_uuid_by_id.end() ? Json("no task") : Json(found->second);
      }
      if (std::string(table) == "settings" && gamification::is_gamification_key(id)) {
        // Removing the stamp here also keeps these keys out of live further down, so a tombstone
        // for one of them is not dropped for being older.
        row.erase("updated_at");
        // A streak that reads as none is never written where the key is
        // absent, so a device that holds "0" and one without the key agree.
        const gamification::GamificationKey* entry = gamification::find_gamification_key(id);
        // Text that does not parse counts as 0, so "0", "-3" and "abc" are all left out while "5"
        // stays.
        if (entry->merge == gamification::MergeRule::larger_number && row["value"].is_string() &&
            parse_i64_strict(row["value"].get<std::string>()).value_or(0) <= 0)
          continue;
        if (id == "gam_logros") {
          // The set is what merges; a device's own text keeps its order and repeats.
          std::set<std::string> held;
          // For example, "b,a,b" becomes "a,b,", with repeats gone and the pieces sorted.
          for (auto& piece : gamification::split_comma_list(row["value"].get<std::string>())) held.insert(piece);
          std::string joined;
          for (const auto& piece : held) joined += piece + ",";
          row["value"] = joined;
        }
        // Parsing and writing back makes two texts that hold the same map come out the same.
        if (gamification::is_counter_map_key(id))
          row["value"] =
              gamification::write_counter_map(gamification::parse_counter_map(row["value"].get<std::string>()));
      }
      if (row.contains("updated_at") && row["updated_at"].is_string())
        live[std::string(table) + "/" + id] = row["updated_at"];
      rows[id] = row;
    }
    out[table] = rows;
  }
  Json tombstones = Json::object();
  for (const auto& t : doc["tombstones"]) {
    const std::string key = t["tabla"].get<std::string>() + "/" + t["uuid"].get<std::string>();
    const auto row = live.find(key);
    // A deletion older than the live row has lost to it, so it is left out. With a row updated at
    // 10:00, a tombstone from 09:00 is dropped and one from 10:00 is kept. The stamps are compared
    // as text, so both must use the same format.
    if (row != live.end() && t["borrado_at"].get<std::string>() < row->second) continue;
    tombstones[key] = t["borrado_at"];
  }
  out["tombstones"] = tombstones;
  return out;
}

namespace {

// The kind is part of the text, so the integer 1, true and the string "1" read as int 1, true and
// text "1". describe_value must write the same words for the same values.
std::string describe(const RowValue& v) {
  switch (v.kind) {
    case RowValue::Kind::null: return "null";
    case RowValue::Kind::boolean: return v.boolean ? "true" : "false";
    case RowValue::Kind::integer: return "int " + std::to_string(v.integer);
    case RowValue::Kind::big_unsigned: return "u64 " + std::to_string(v.big_unsigned);
    case RowValue::Kind::real: {
      char bits[32];
      // For example, 1.0 is written as real 3ff0000000000000.
      std::snprintf(bits, sizeof bits, "%016llx",
                    static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(v.real)));
      return std::string("real ") + bits;  // the bits, so -0.0 and 0.0 differ
    }
    case RowValue::Kind::text: return "text " + dump_compact(Json(std::string(v.text())));
    // The tree side writes nested values with dump_compact, so the two agree when the reader's
    // text is in that same compact form.
    case RowValue::Kind::nested: return "nested " + std::string(v.text());
  }
  return "?";
}

std::string describe(const TopMember& m) {
  switch (m.shape) {
    case TopMember::Shape::missing: return "missing";
    case TopMember::Shape::array: return "array";
    case TopMember::Shape::object: return "object";
    case TopMember::Shape::scalar: return describe(m.scalar);
  }
  return "?";
}

}  // namespace

namespace {

// Cells are written in the order the row yields them, which has to match the order of items() in
// describe_tree. A row that is not an object is noted as "other" without its content, as the tree
// side does.
std::string describe_table(std::span<const Row> rows) {
  std::string out;
  for (const Row& row : rows) {
    if (!row.is_object()) {
      out += "  other\n";
      continue;
    }
    out += " ";
    for (const RowCell cell : row) out += " " + dump_compact(Json(std::string(cell.key))) + "=" + describe(cell.value);
    out += "\n";
  }
  return out;
}

// The rows walked one at a time, every second one kept as it goes by and the
// others kept at the end, so the description also shows that a kept row
// stays as it was while later ones are read.
std::string describe_by_cursor(const BackupRows& rows, std::size_t table) {
  std::vector<Row> kept;
  std::vector<std::string> seen;
  RowCursor cursor = rows.cursor(kExportedTables[table]);
  for (std::size_t i = 0; const Row* row = cursor.next(); ++i) {
    // The row is described before it is kept, so the text records what it held in place, before
    // the cursor moves on.
    seen.push_back(describe_table(std::span<const Row>(row, 1)));
    if (i % 2 == 0) kept.push_back(cursor.keep());
  }
  std::string out;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Rows 0, 2 and 4 were kept at positions 0, 1 and 2, hence i / 2. A difference adds a line
    // describe_tree does not write, which makes the comparison in expect_reads_as_tree fail.
    if (i % 2 == 0 && describe_table(std::span<const Row>(&kept[i / 2], 1)) != seen[i])
      out += "  changed after it was kept\n";
    out += seen[i];
  }
  return out;
}

}  // namespace

// Members are labelled with their enum values while describe_tree counts from 0 to 4, so the enum
// must number these five in this order. Both settings of by_cursor should give the same text for
// the same document.
std::string describe(const BackupRows& rows, bool by_cursor) {
  std::string out = rows.is_object() ? "object\n" : "not an object\n";
  for (auto m : {BackupRows::Member::encrypted, BackupRows::Member::salt, BackupRows::Member::nonce,
                 BackupRows::Member::ciphertext, BackupRows::Member::version})
    out += "member " + std::to_string(static_cast<int>(m)) + ": " + describe(rows.member(m)) + "\n";
  for (std::size_t t = 0; t < kExportedTables.size(); ++t) {
    out += std::string(kExportedTables[t]) + ": " + describe(rows.table_member(t)) + "\n";
    // Rows are asked for even when the table is missing or not an array. The tree side writes none
    // then, so the reader must yield none.
    out += by_cursor ? describe_by_cursor(rows, t) : describe_table(rows.rows(kExportedTables[t]));
  }
  return out;
}

BackupRows rows_of(const Json& document) {
  auto rows = parse_backup_rows(document.dump());
  if (!rows) throw std::runtime_error("the reader refused a written document");
  return std::move(*rows);
}

// A document the reader refuses throws from rows_of, while a failure of the merge itself comes
// back in the Result.
Result<ResumenFusion> merge_json(Database& db, const Json& document, bool merge) {
  return merge_import_document(db, rows_of(document), merge);
}

namespace {

std::string describe_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return "int " + std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      // The JSON parser stores non-negative integers as unsigned, so a plain 5 arrives here and
      // must read "int 5". The change to u64 comes just above INT64_MAX: 9223372036854775807 is an
      // int and 9223372036854775808 is a u64.
      return n <= static_cast<std::uint64_t>(INT64_MAX) ? "int " + std::to_string(n) : "u64 " + std::to_string(n);
    }
    case Json::value_t::number_float: {
      // Borrows the RowValue overload so that both sides print the same bits.
      RowValue real;
      real.kind = RowValue::Kind::real;
      real.real = value.get<double>();
      return describe(real);
    }
    case Json::value_t::string: return "text " + dump_compact(value);
    default: return "nested " + dump_compact(value);
  }
}

// The tree's counterpart to describing a TopMember. An absent name gives "missing" and a present
// null gives "null", so the two stay distinct.
std::string describe_member(const Json& document, std::string_view name) {
  const auto found = document.find(name);
  if (found == document.end()) return "missing";
  if (found->is_array()) return "array";
  if (found->is_object()) return "object";
  return describe_value(*found);
}

}  // namespace

// Writes the text the reader's description is expected to equal, line for line. A document such as
// [1] gives "not an object" and then "missing" for the five members and for each exported table.
std::string describe_tree(const Json& document) {
  if (!document.is_object()) {
    std::string out = "not an object\n";
    for (int m = 0; m < 5; ++m) out += "member " + std::to_string(m) + ": missing\n";
    for (const char* table : kExportedTables) out += std::string(table) + ": missing\n";
    return out;
  }
  std::string out = "object\n";
  int m = 0;
  for (const char* name : {"encrypted", "salt", "nonce", "ciphertext", "version"})
    out += "member " + std::to_string(m++) + ": " + describe_member(document, name) + "\n";
  for (const char* table : kExportedTables) {
    out += std::string(table) + ": " + describe_member(document, table) + "\n";
    const auto rows = document.find(table);
    if (rows == document.end() || !rows->is_array()) continue;
    for (const Json& row : *rows) {
      if (!row.is_object()) {
        out += "  other\n";
        continue;
      }
      out += " ";
      for (const auto& [key, value] : row.items()) out += " " + dump_compact(Json(key)) + "=" + describe_value(value);
      out += "\n";
    }
  }
  return out;
}

void expect_reads_as_tree(const std::string& text) {
  // The library would skip a byte-order mark without a word.
  const std::optional<Json> tree = text.starts_with("\xEF\xBB\xBF") ? std::nullopt : parse_json(text);
  auto rows = parse_backup_rows(text);
  // Reader and library must agree on whether the text is valid at all. A mismatch returns here,
  // before either result is dereferenced, and text that both refuse passes with nothing more to
  // compare.
  ASSERT_EQ(rows.has_value(), tree.has_value()) << text;
  if (!tree) return;
  const std::string expected = describe_tree(*tree);
  EXPECT_EQ(describe(*rows), expected) << text;
  // Read again, its rows one at a time where the parser left them.
  auto again = parse_backup_rows(text);
  ASSERT_TRUE(again);
  EXPECT_EQ(describe(*again, /*by_cursor=*/true), expected) << text;
}

}  // namespace nuvel::transfer::testing
