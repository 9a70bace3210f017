#pragma once
// A merge decides by the text of change times, so a device whose clock runs
// far ahead would win every conflict while it stays ahead. This tells whether
// a document's newest change lies more than 48 hours past this device's clock.
#include <optional>
#include <string_view>

#include "backup_rows.h"
#include "core/database.h"
#include "core/result.h"

namespace nuvel::transfer {

inline constexpr int kClockMarginHours = 48;

// The newest change time among rows, gathered while they are read: the
// `updated_at` texts of the tables that carry one, and the tombstones'
// `borrado_at`. The texts are views into the rows' document.
class NewestChange {
 public:
  void see(std::string_view time) {
    if (!newest_ || *newest_ < time) newest_ = time;
  }
  // Whether it lies more than 48 hours past this device's clock; false, and
  // no query, when no time was seen.
  Result<bool> ahead(Database& db) const;

 private:
  std::optional<std::string_view> newest_;
};

// Only reads; no query runs when the document has no change time at all.
Result<bool> detect_suspicious_clock(Database& db, const BackupRows& document);

}  // namespace nuvel::transfer
