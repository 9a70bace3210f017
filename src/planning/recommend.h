#pragma once
// The rules of the next-task recommendation, apart from the database: which
// schedules count as labels, as having no slot today or as ended, which open
// tasks may be suggested, and which of two goes first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "planning/records.h"

namespace nuvel::planning {

// What the page tells about the moment of the call; every field may be absent.
struct NextTaskQuery {
  std::unordered_set<std::int64_t> exclude;
  std::optional<std::string> energy;
  std::int64_t minutes = 20;
  std::string ambito;        // the schedule slot active now; empty when none
  std::int64_t today = 0;    // local weekday, 0 = Sunday
  std::int64_t now_min = 0;  // minutes since local midnight
};

// The schedule names of one call, sorted by what their `dias` say about now.
// A name can be in several sets; two schedules of one name add to them together.
struct ScheduleSets {
  std::unordered_set<std::string> known;
  std::unordered_set<std::string> labels;
  std::unordered_set<std::string> no_slot_today;
  std::unordered_set<std::string> ended;

  // Sorts one schedule in. An unreadable `dias` leaves a known name only.
  void add(const std::string& nombre, std::string_view dias, std::int64_t today, std::int64_t now_min);
};

// "baja" 1, "alta" 3, any other text 2; no energy at all is 3.
int energy_level(const std::optional<std::string>& energy);
int effort_level(std::string_view esfuerzo);

// Lower goes first: 0 the active slot's own tasks, 1 no schedule or a label,
// 2 a schedule whose slot today is still to come or running, 4 a schedule
// that has no slot today or has ended.
int scope_class(const Tarea& task, const ScheduleSets& sets, std::string_view ambito);

// Whether an open task may be suggested at all. A priority task passes every
// test but the exclusion.
bool passes_next_task_filter(const Tarea& task, const NextTaskQuery& query, const ScheduleSets& sets, int energy);

// Whether `a` goes before `b`: priority first, then the scope class, then the
// higher effort, then the earlier `created` text. Equal candidates keep the
// order the query gave them, so the answer is the first strictly best one.
bool compare_next_task_candidates(const Tarea& a, const Tarea& b, const ScheduleSets& sets, std::string_view ambito);

}  // namespace nuvel::planning
