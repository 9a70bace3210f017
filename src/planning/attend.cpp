// Attending an event: the day's journal entry once, the next date of a
// repeating dated event, and the local date of the attendance.
#include <string>

#include "core/columns.h"
#include "core/database.h"
#include "planning/commands.h"
#include "recurrence.h"

namespace nuvel::planning {
namespace {

struct Attendance {
  std::optional<std::string> last_done;
  std::optional<std::string> fecha;
  std::int64_t cada_meses = 0;
  std::int64_t cada_dias = 0;
  bool solo_habiles = false;
};

constexpr Column<Attendance> kAttendanceColumns[] = {
    {"last_done", &Attendance::last_done},       {"fecha", &Attendance::fecha},
    {"cada_meses", &Attendance::cada_meses},     {"cada_dias", &Attendance::cada_dias},
    {"solo_habiles", &Attendance::solo_habiles},
};

Result<Attendance> read_attendance(Database& db, std::int64_t id) {
  static const std::string sql = "SELECT " + select_list(kAttendanceColumns) + " FROM routines WHERE id = ?1";
  auto a = read_first_row(db, sql, kAttendanceColumns, id);
  if (!a) return a.error();
  if (!*a) return Error(kNoRowsText);
  return std::move(**a);
}

// The next `fecha` of a repeating dated event, counted from today whatever
// the old date was; nothing for a weekly routine or a one-time event. Days
// win over months.
Result<std::optional<std::string>> next_date(const Attendance& a, const std::string& today) {
  if (!a.fecha) return std::optional<std::string>();
  Result<std::string> next = Error("");
  if (a.cada_dias >= 1) {
    next = a.solo_habiles ? add_working_days(today, a.cada_dias) : add_calendar_days(today, a.cada_dias);
  } else if (a.cada_meses >= 1) {
    next = add_months_keep_day(*a.fecha, today, a.cada_meses);
  } else {
    return std::optional<std::string>();
  }
  if (!next) return next.error();
  return std::optional<std::string>(std::move(*next));
}

}  // namespace

Result<void> attend_routine(EstadoApp& state, std::int64_t id) {
  auto db = state.database.lock();
  if (!db) return db.error();
  Database& conn = **db;
  // The journal row and the new date are one change: a failure leaves
  // neither, so trying again the same day cannot write a second entry.
  auto transaction = Transaction::begin_write(conn);
  if (!transaction) return transaction.error();
  auto today = query_text(conn, "SELECT date('now','localtime')");
  if (!today) return today.error();
  auto attendance = read_attendance(conn, id);
  if (!attendance) return attendance.error();
  // Worked out before anything is written: a date past 9999 refuses the call.
  auto next = next_date(*attendance, *today);
  if (!next) return next.error();

  if (attendance->last_done != *today) {
    NUVEL_TRY(conn.execute(
        "INSERT INTO journal (kind, text, ambito) SELECT 'event', nombre, ambito FROM routines WHERE id = ?1", id));
  }
  if (*next) {
    NUVEL_TRY(conn.execute("UPDATE routines SET fecha = ?1, last_done = ?2 WHERE id = ?3", **next, *today, id));
  } else {
    NUVEL_TRY(conn.execute("UPDATE routines SET last_done = ?1 WHERE id = ?2", *today, id));
  }
  return transaction->commit();
}

}  // namespace nuvel::planning
