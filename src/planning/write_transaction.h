#pragma once
// The one way planning commands open a transaction around several writes.
#include "core/database.h"

namespace nuvel::planning {

// IMMEDIATE takes the write lock at the start, so another connection to the
// same file (a second process on one data folder) cannot write between our
// reads and our writes, and a busy file waits here rather than failing halfway.
inline Result<Transaction> begin_write(Database& db) { return Transaction::begin(db, "BEGIN IMMEDIATE"); }

}  // namespace nuvel::planning
