#include "recurrence.h"

#include <algorithm>
#include <cstdio>

#include "core/text.h"

namespace nuvel::planning {
namespace {

struct CivilDate {
  std::int64_t year;
  std::int64_t month;  // 1..12
  std::int64_t day;    // 1..31
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the
// era-based conversion: 400-year eras of 146,097 days, March-based years).
std::int64_t days_from_civil(CivilDate c) {
  const std::int64_t y = c.month <= 2 ? c.year - 1 : c.year;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (c.month > 2 ? c.month - 3 : c.month + 9) + 2) / 5 + c.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 = Monday .. 6 = Sunday.
std::int64_t weekday_from_monday(std::int64_t days) {
  // 1970-01-01 was a Thursday (3).
  const std::int64_t w = (days + 3) % 7;
  return w < 0 ? w + 7 : w;
}

bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t month_length(std::int64_t year, std::int64_t month) {
  static constexpr std::int64_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kLengths[month - 1];
}

const std::int64_t kLastDay = days_from_civil({9999, 12, 31});

std::string format_date(CivilDate c) {
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(c.year),
                static_cast<long long>(c.month), static_cast<long long>(c.day));
  return text;
}

// `days` plus `n` (n >= 0), refused past 9999-12-31; `days` is a parsed date,
// so neither the check nor the sum can overflow.
Result<std::string> date_after(std::int64_t days, std::int64_t n) {
  if (n > kLastDay - days) return Error(kDatePastYear9999Text);
  return format_date(civil_from_days(days + n));
}

Result<std::int64_t> today_days(std::string_view today) {
  auto days = parse_iso_date(today);
  if (!days) return Error("fecha local ilegible: " + std::string(today));
  return *days;
}

// Characters [from, from + length) read as a signed decimal integer, or
// `fallback` when the text is shorter or they are not a number.
std::int64_t number_at(std::string_view text, std::size_t from, std::size_t length, std::int64_t fallback) {
  if (text.size() < from + length) return fallback;
  return parse_i64_strict(text.substr(from, length)).value_or(fallback);
}

}  // namespace

std::optional<std::int64_t> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t length) {
    std::int64_t value = 0;
    for (std::size_t i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const CivilDate c{digits(0, 4), digits(5, 2), digits(8, 2)};
  if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > month_length(c.year, c.month)) return std::nullopt;
  return days_from_civil(c);
}

Result<std::string> add_calendar_days(std::string_view today, std::int64_t n) {
  auto days = today_days(today);
  if (!days) return days.error();
  return date_after(*days, std::max<std::int64_t>(n, 0));
}

Result<std::string> add_working_days(std::string_view today, std::int64_t n) {
  auto days = today_days(today);
  if (!days) return days.error();
  n = std::max<std::int64_t>(n, 1);
  // From a weekend the count runs as from the Friday before it.
  std::int64_t base = *days;
  std::int64_t weekday = weekday_from_monday(base);
  if (weekday > 4) {
    base -= weekday - 4;
    weekday = 4;
  }
  // n working days span at least n calendar days; this bound keeps the
  // arithmetic below far from overflowing.
  if (n > kLastDay - base) return Error(kDatePastYear9999Text);
  const std::int64_t position = weekday + n;  // working days counted from this week's Monday
  const std::int64_t offset = position / 5 * 7 + position % 5 - weekday;
  return date_after(base, offset);
}

Result<std::string> add_months_keep_day(std::string_view fecha, std::string_view today, std::int64_t n) {
  const std::int64_t year = number_at(today, 0, 4, 2026);
  const std::int64_t month = number_at(today, 5, 2, 1);
  // A day below 1 (a stored date such as "2025-01--5") would write no date.
  const std::int64_t day = std::max<std::int64_t>(number_at(fecha, 8, 2, 1), 1);
  // Past 120,000 months no year of four digits is left; checking first keeps
  // the sum below in range.
  n = std::max<std::int64_t>(n, 1);
  if (n > 120000) return Error(kDatePastYear9999Text);
  const std::int64_t t = (month - 1) + n;
  const std::int64_t new_year = year + (t >= 0 ? t / 12 : (t - 11) / 12);
  const std::int64_t new_month = (t % 12 + 12) % 12 + 1;
  if (new_year > 9999 || new_year < 0) return Error(kDatePastYear9999Text);
  return format_date({new_year, new_month, std::min(day, month_length(new_year, new_month))});
}

}  // namespace nuvel::planning
