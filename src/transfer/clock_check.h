#pragma once
// A merge decides by the text of change times, so a device whose clock runs
// far ahead would win every conflict while it stays ahead. This tells whether
// a document's newest change lies more than 48 hours past this device's clock.
#include "backup_rows.h"
#include "core/database.h"
#include "core/json.h"
#include "core/result.h"

namespace nuvel::transfer {

inline constexpr int kClockMarginHours = 48;

// Only reads; no query runs when the document has no change time at all.
Result<bool> detect_suspicious_clock(Database& db, const BackupRows& document);
Result<bool> detect_suspicious_clock(Database& db, const Json& document);

}  // namespace nuvel::transfer
