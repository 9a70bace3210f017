#pragma once
// Helpers for the merge tests: in-memory devices with the real schema, exact
// dumps for "nothing changed", and a canonical form for "the same data".
#include <memory>
#include <string>

#include "core/database.h"
#include "core/json.h"

namespace nuvel::transfer::testing {

// A fresh in-memory database with the full schema and triggers.
std::unique_ptr<Database> fresh_db();

// Every row of every table (hitos and the AUTOINCREMENT counters included),
// with storage classes, in a fixed order: equal texts mean equal databases.
std::string dump_database(Database& db);

// The plain export of the database, parsed.
Json export_document(Database& db);

// The data as another device would see it: rows by identity without local
// ids, sessions pointing at their task's uuid, gamification maps as values
// (their change time is the moment of the merge), and tombstones that a live
// row outdates left out (they can never decide anything).
Json canonical(Database& db);

}  // namespace nuvel::transfer::testing
