#pragma once
// Calendar arithmetic of repeating events, on local dates written YYYY-MM-DD.
// Every count is worked out in closed form, so a repeat of millions of days
// or months answers at once; a date past the year 9999 is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "core/sentences.h"

namespace nuvel::planning {

// Days since 1970-01-01 of a real calendar date written exactly YYYY-MM-DD
// (years 0000 to 9999); nothing for any other text.
std::optional<std::int64_t> parse_iso_date(std::string_view text);

// `today` plus `n` calendar days (n >= 0).
Result<std::string> add_calendar_days(std::string_view today, std::int64_t n);

// The n-th working day (Monday to Friday) after `today` (n >= 1); public
// holidays count as working days.
Result<std::string> add_working_days(std::string_view today, std::int64_t n);

// The date `n` months after today's month (n >= 1), on the day of month of
// `fecha`, clamped to the length of that month. A `fecha` whose day cannot be
// read restarts on the 1st.
Result<std::string> add_months_keep_day(std::string_view fecha, std::string_view today, std::int64_t n);

}  // namespace nuvel::planning
