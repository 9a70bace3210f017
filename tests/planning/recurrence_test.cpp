// Attending events: the date arithmetic as tables, then the command's
// journal row, dates and all-or-nothing writing. The local dates of real
// attendances are tried under a moved clock in local_date_test.py.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "recurrence.h"
#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning_test::poison;
using planning_test::sql;
using testkit::query_value;

namespace {

// Adding the largest 64-bit count to a day or month number would overflow unless it is checked
// first, so the tables expect the year 9999 refusal for it.
constexpr std::int64_t kHuge = std::numeric_limits<std::int64_t>::max();

// Puts success and failure into one string, so that a single table column can expect either a date
// or "error: " plus the message, and a failed result is not dereferenced.
std::string text_of(const Result<std::string>& r) { return r ? *r : "error: " + r.error().text(); }
const std::string kPast9999 = std::string("error: ") + kDatePastYear9999Text;

}  // namespace

// The leap year rows cover the century rule: 2000 divides by 400 and has a 29 February, 2100 does
// not. "+025-01-05" has the full ten characters, but a sign stands where a digit must be.
TEST(Recurrence, ReadsOnlyRealDatesWrittenInFull) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {{"2025-01-31", true},   {"2024-02-29", true},   {"2000-02-29", true},
               {"0000-01-01", true},   {"9999-12-31", true},   {"2025-02-29", false},
               {"2100-02-29", false},  {"2025-04-31", false},  {"2025-13-01", false},
               {"2025-00-10", false},  {"2025-01-00", false},  {"2025-1-5", false},
               {" 2025-01-05", false}, {"2025-01-05 ", false}, {"2025/01/05", false},
               {"+025-01-05", false},  {"x", false},           {"", false}};
  for (const auto& c : cases) EXPECT_EQ(planning::parse_iso_date(c.text).has_value(), c.valid) << c.text;
  // Day numbers count from 1970-01-01 as 0. A refused date gives an empty optional, which equals
  // no number, so it would fail here too.
  EXPECT_EQ(planning::parse_iso_date("1970-01-01"), 0);
  // 55 years of 365 days make 20075, the 14 leap days from 1972 to 2024 bring that to 20089, and
  // nine more days reach 10 January.
  EXPECT_EQ(planning::parse_iso_date("2025-01-10"), 20098);
}

// Today itself is not counted. Ten working days from Saturday 2025-01-11 make Monday 13 the first,
// Friday 17 the fifth and Friday 24 the tenth. Both ways of counting may reach 9999-12-31 but not
// pass it.
TEST(Recurrence, CalendarAndWorkingDaysFromToday) {
  struct Case {
    const char* today;
    std::int64_t n;
    bool working;
    std::string expected;
  } cases[] = {
      {"2025-01-10", 3, false, "2025-01-13"},
      {"2024-02-28", 1, false, "2024-02-29"},
      {"9999-12-30", 1, false, "9999-12-31"},
      {"9999-12-31", 1, false, kPast9999},
      {"2025-01-10", kHuge, false, kPast9999},
      // Friday, Saturday and Sunday all lead to Monday; five from Monday to Monday.
      {"2025-01-10", 1, true, "2025-01-13"},
      {"2025-01-11", 1, true, "2025-01-13"},
      {"2025-01-12", 1, true, "2025-01-13"},
      {"2025-01-13", 5, true, "2025-01-20"},
      {"2025-01-09", 1, true, "2025-01-10"},
      {"2025-01-08", 3, true, "2025-01-13"},
      {"2025-01-11", 10, true, "2025-01-24"},
      {"9999-12-30", 1, true, "9999-12-31"},
      {"9999-12-31", 1, true, kPast9999},
      {"2025-01-10", 9007199254740991, true, kPast9999},
      {"2025-01-10", kHuge, true, kPast9999},
  };
  for (const auto& c : cases) {
    auto r = c.working ? planning::add_working_days(c.today, c.n) : planning::add_calendar_days(c.today, c.n);
    EXPECT_EQ(text_of(r), c.expected) << c.today << " + " << c.n << (c.working ? " working" : "");
  }
}

// Compares add_working_days with a plain walk over the calendar. Fourteen starts take in every
// weekday twice, and forty counts from each cross weekends at every offset.
TEST(Recurrence, WorkingDaysMatchCountingDayByDay) {
  // Every start over two weeks and every count up to eight weeks' worth.
  const std::int64_t first = *planning::parse_iso_date("2024-12-28");
  for (std::int64_t start = first; start < first + 14; ++start) {
    const std::string today = text_of(planning::add_calendar_days("2024-12-28", start - first));
    // This is not reset between counts: each n moves it one working day on from where n - 1 left
    // it.
    std::int64_t day = start;
    for (std::int64_t n = 1; n <= 40; ++n) {
      // The step comes before the weekend test, so the start day is not counted even when it is a
      // working day. With Monday as 0, day 20098 gives 20101 % 7 = 4, a Friday; the next two days
      // give 5 and 6 and are skipped.
      do {
        ++day;
      } while ((day + 3) % 7 >= 5);  // 1970-01-01 was a Thursday; 5 and 6 are the weekend
      // A failed sum becomes an "error: " text that does not parse as a date, so it shows up as a
      // mismatch with the day walked to.
      EXPECT_EQ(planning::parse_iso_date(text_of(planning::add_working_days(today, n))), day) << today << " + " << n;
    }
  }
}

// The day of the month comes from fecha, while the month is counted from today. With fecha
// 2024-02-29 and today 2027-02-10, twelve months lead to February 2028, which has a 29th again.
// 120000 months are 10000 years, far past 9999.
TEST(Recurrence, MonthsKeepTheDayClampedToTheMonth) {
  struct Case {
    const char* fecha;
    const char* today;
    std::int64_t n;
    std::string expected;
  } cases[] = {
      {"2025-01-31", "2025-01-31", 1, "2025-02-28"},
      {"2024-01-31", "2024-01-31", 1, "2024-02-29"},
      {"2100-01-31", "2100-01-31", 1, "2100-02-28"},
      {"2000-01-31", "2000-01-31", 1, "2000-02-29"},
      {"2024-02-29", "2024-02-29", 12, "2025-02-28"},
      {"2024-02-29", "2027-02-10", 12, "2028-02-29"},
      // Late attendance counts from today's month; a clamped day stays clamped.
      {"2025-01-15", "2025-03-02", 1, "2025-04-15"},
      {"2025-02-28", "2025-02-28", 1, "2025-03-28"},
      {"2025-12-31", "2025-12-15", 1, "2026-01-31"},
      {"2025-01-30", "2025-01-30", 25, "2027-02-28"},
      // A day that cannot be read restarts on the 1st.
      {"2025-1-5", "2025-03-02", 1, "2025-04-01"},
      {"2025-01-xx", "2025-03-02", 1, "2025-04-01"},
      {"2025-01--5", "2025-03-02", 1, "2025-04-01"},
      {"2025-01-+9", "2025-03-02", 1, "2025-04-09"},
      {"9999-11-05", "9999-11-05", 1, "9999-12-05"},
      {"9999-11-05", "9999-11-05", 2, kPast9999},
      {"2025-01-05", "2025-01-05", 120000, kPast9999},
      {"2025-01-05", "2025-01-05", kHuge, kPast9999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(text_of(planning::add_months_keep_day(c.fecha, c.today, c.n)), c.expected)
        << c.fecha << " from " << c.today << " + " << c.n << " months";
}

namespace {

// Both repetitions are passed on just as given, so a test can ask for either, both or neither. The
// name and scope reappear in the journal entry that attending writes.
Json event(const char* fecha, int cada_dias, int cada_meses, bool solo_habiles = false) {
  return {{"nombre", "Cita"}, {"hora", "09:00"},         {"dias", "1111111"},     {"avisoMinAntes", 10},
          {"fecha", fecha},   {"cadaMeses", cada_meses}, {"cadaDias", cada_dias}, {"soloHabiles", solo_habiles},
          {"ambito", "Casa"}};
}

// Asks the database rather than the C++ clock, so the expected date has the same text form as the
// stored last_done.
std::string today(testkit::Backend& app) {
  return query_value(app.db(), "SELECT date('now','localtime')").get<std::string>();
}

// Joining NULL with || makes the whole text NULL in SQL, so both dates are coalesced to a visible
// word first.
std::string row(testkit::Backend& app, int id) {
  return query_value(app.db(),
                     "SELECT coalesce(fecha, 'NULL') || '|' || coalesce(last_done, 'NULL') FROM routines "
                     "WHERE id = " +
                         std::to_string(id))
      .get<std::string>();
}

}  // namespace

TEST(AttendRoutine, WritesTheDaysJournalEntryOnceAndMovesOnlyRepeatingDates) {
  testkit::Backend app;
  app.ok("add_routine", event("", 3, 2));            // weekly: no date even with repetitions stored
  app.ok("add_routine", event("2020-05-05", 0, 0));  // one-time
  app.ok("add_routine", event("2020-05-05", 3, 0));  // every three days
  app.ok("add_routine", event("2020-05-31", 0, 1));  // monthly
  // Setting the repetitions by SQL makes sure that row 1 really holds them, whatever add_routine
  // stored for an event without a date.
  sql(app,
      "UPDATE routines SET cada_dias = 3, cada_meses = 2 WHERE id = 1;"
      "UPDATE routines SET activa = 0 WHERE id = 3");  // switched off: can still be attended
  const std::string t = today(app);
  for (int id = 1; id <= 4; ++id) EXPECT_TRUE(app.ok("attend_routine", {{"id", id}}).is_null());
  EXPECT_EQ(row(app, 1), "NULL|" + t);
  EXPECT_EQ(row(app, 2), "2020-05-05|" + t);
  // The three days count from the attendance, not from the stored 2020-05-05, so a long overdue
  // event does not need catching up.
  EXPECT_EQ(row(app, 3), *planning::add_calendar_days(t, 3) + "|" + t);
  // The 31st is kept where the month has one: attended on 2025-03-02, this event would move to
  // 2025-04-30.
  EXPECT_EQ(row(app, 4), *planning::add_months_keep_day("2020-05-31", t, 1) + "|" + t);

  // Again on the same day: the same dates, no second journal entry.
  app.ok("update_routine", {{"id", 3},
                            {"nombre", "Cita nueva"},
                            {"hora", "10:00"},
                            {"dias", "1111111"},
                            {"avisoMinAntes", 0},
                            {"fecha", "2020-01-01"},
                            {"cadaMeses", 0},
                            {"cadaDias", 3},
                            {"soloHabiles", false}});
  // The update put back an old date, so this attendance must work out the next one again. The new
  // name would give away a second journal entry.
  app.ok("attend_routine", {{"id", 3}});
  EXPECT_EQ(row(app, 3), *planning::add_calendar_days(t, 3) + "|" + t);
  // The order in which group_concat joins the rows does not matter here, as all four entries read
  // the same. The final 1 says that the entry was created on the local date.
  EXPECT_EQ(query_value(app.db(),
                        "SELECT group_concat(kind || ':' || text || ':' || ambito || ':' || "
                        "(substr(created, 1, 10) = date('now','localtime')), ',') FROM journal"),
            "event:Cita:Casa:1,event:Cita:Casa:1,event:Cita:Casa:1,event:Cita:Casa:1");
}

TEST(AttendRoutine, AFailureLeavesNeitherTheEntryNorTheNewDate) {
  testkit::Backend app;
  app.ok("add_routine", event("2020-05-05", 3, 0));
  EXPECT_EQ(app.err("attend_routine", {{"id", 9}}), "Query returned no rows");

  // The date update fails after the journal insert has run.
  sql(app, "CREATE TRIGGER no_update BEFORE UPDATE ON routines BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  // The trigger's message comes out as the command's error, and the journal row inserted before it
  // must be rolled back, which the count below confirms.
  EXPECT_EQ(app.err("attend_routine", {{"id", 1}}), "disco lleno");
  sql(app, "DROP TRIGGER no_update");
  // A repeat so long that the next date would pass 9999 is refused at once.
  sql(app, "UPDATE routines SET cada_dias = 9223372036854775807 WHERE id = 1");
  // Stepping day by day through such a repeat would not end in any useful time, so the limit of
  // one second over all three refusals shows that the range is checked first. A steady clock
  // ignores changes to the system time.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(app.err("attend_routine", {{"id", 1}}), kDatePastYear9999Text);
  // The same repeat now goes through the count of working days, which needs its own guard.
  sql(app, "UPDATE routines SET solo_habiles = 1");
  EXPECT_EQ(app.err("attend_routine", {{"id", 1}}), kDatePastYear9999Text);
  // With the daily repeat at zero the monthly one applies, which takes the refusal to the month
  // arithmetic.
  sql(app, "UPDATE routines SET cada_dias = 0, cada_meses = 9223372036854775807");
  EXPECT_EQ(app.err("attend_routine", {{"id", 1}}), kDatePastYear9999Text);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));

  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM journal"), 0);
  // last_done is still NULL too, so a refused attendance does not mark the event as attended.
  EXPECT_EQ(row(app, 1), "2020-05-05|NULL");
  // Once the date can be written, one entry.
  sql(app, "UPDATE routines SET cada_meses = 1");
  app.ok("attend_routine", {{"id", 1}});
  app.ok("attend_routine", {{"id", 1}});
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM journal"), 1);

  poison(app);
  EXPECT_EQ(app.err("attend_routine", {{"id", 1}}), kPoisonedLockText);
}
