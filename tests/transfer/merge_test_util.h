#pragma once
// Helpers for the merge tests: in-memory devices with the real schema, exact
// dumps for "nothing changed", and a canonical form for "the same data".
#include <memory>
#include <optional>
#include <string>

#include "backup_rows.h"
#include "core/database.h"
#include "core/json.h"
#include "core/result.h"
#include "transfer/merge.h"

namespace nuvel::transfer::testing {

// A fresh in-memory database with the full schema and triggers.
std::unique_ptr<Database> fresh_db();

// A copy of a database as it is, into a fresh in-memory one.
std::unique_ptr<Database> clone(Database& from);

// Every row of every table (hitos and the AUTOINCREMENT counters included),
// with storage classes, in a fixed order: equal texts mean equal databases.
std::string dump_database(Database& db);
// The same, with every time of the last hour or the next (in UTC or local
// time) written as "now": what the schema's triggers and defaults stamp, so
// that two merges of one document a second apart dump alike.
std::string dump_database_at_any_time(Database& db);

// The plain export of the database, parsed.
Json export_document(Database& db);

// The data as another device would see it: rows by identity without local
// ids, sessions pointing at their task's uuid, gamification maps as values
// (their change time is the moment of the merge), and tombstones that a live
// row outdates left out (they can never decide anything).
Json canonical(Database& db);

// Everything the merge, the replace and the envelope read of a document's
// rows, reals by their bits: equal texts mean equal rows. With `by_cursor`
// the rows are read one at a time, as a merge reads them.
std::string describe(const BackupRows& rows, bool by_cursor = false);

// The rows of a document as the backup reader reads the text it writes.
BackupRows rows_of(const Json& document);
// A document merged (or replaced) from those rows.
Result<ResumenFusion> merge_json(Database& db, const Json& document, bool merge);

// What describe() says of the rows a JSON tree holds: the JSON library's own
// reading of a text, which the backup reader must match.
std::string describe_tree(const Json& document);

// The backup reader over a plain text against the JSON library: it accepts
// exactly what the library accepts (a byte-order mark aside) and gives the
// rows of the library's tree, built whole and read one at a time alike.
void expect_reads_as_tree(const std::string& text);

}  // namespace nuvel::transfer::testing
