#pragma once
#include "core/database.h"

namespace nuvel {

// The SQL expression of a new version-4 UUID, evaluated anew for each row.
inline constexpr const char* kUuidSql =
    "lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
    "substr(lower(hex(randomblob(2))),2) || '-' || substr('89ab', abs(random()) % 4 + 1, 1) || "
    "substr(lower(hex(randomblob(2))),2) || '-' || lower(hex(randomblob(6)))";

// Creates the tables, brings an older file up to date and installs the sync
// triggers. Re-run at every start; schema changes are additive.
Result<void> init_schema(Database& db);

}  // namespace nuvel
