#pragma once
// Helpers for the merge tests: in-memory devices with the real schema, exact
// dumps for "nothing changed", and a canonical form for "the same data".
#include <memory>
#include <optional>
#include <string>

#include "backup_rows.h"
#include "core/database.h"
#include "core/json.h"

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

// Both backup readers over one text: the rows reader must accept exactly
// what the tree reader accepts, answer the same error text, and give the
// rows of the tree the other reads.
void expect_readers_agree(const std::string& text, const std::optional<std::string>& password = std::nullopt);

}  // namespace nuvel::transfer::testing
