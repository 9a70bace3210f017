#include "recommend.h"

#include "horarios.h"

namespace nuvel::planning {
namespace {

// Ordering rank of an effort: "alta" before "media" before everything else,
// so "baja" and an unknown text tie.
int effort_rank(std::string_view esfuerzo) {
  if (esfuerzo == "alta") return 3;
  if (esfuerzo == "media") return 2;
  return 1;
}

// The weekday before `today` as the remainder of today + 6 truncated towards
// zero, so a negative weekday keeps its sign. Worked from today % 7, since
// the page may send any 64-bit value and today + 6 could overflow.
std::string yesterday_key(std::int64_t today) {
  const std::int64_t positive = (today % 7 + 6) % 7;  // today % 7 + 6 lies in 0..12
  const std::int64_t yesterday = today >= -6 || positive == 0 ? positive : positive - 7;
  return std::to_string(yesterday);
}

bool contains(const std::unordered_set<std::string>& set, const std::string& name) {
  return set.find(name) != set.end();
}

}  // namespace

void ScheduleSets::add(const std::string& nombre, std::string_view dias, std::int64_t today, std::int64_t now_min) {
  known.insert(nombre);
  const auto days = read_dias(dias);
  if (!days) return;
  if (days->empty()) {
    labels.insert(nombre);
    return;
  }
  const auto today_slot = days->find(std::to_string(today));
  if (today_slot == days->end()) no_slot_today.insert(nombre);

  if (today_slot != days->end()) {
    const std::int64_t start = parse_hhmm(today_slot->second.i);
    const std::int64_t end = parse_hhmm(today_slot->second.f);
    if (start < end && now_min >= end) {
      ended.insert(nombre);
      return;
    }
  }
  // Yesterday's slot that ran past midnight ends this morning.
  const auto yesterday_slot = days->find(yesterday_key(today));
  if (yesterday_slot == days->end()) return;
  const std::int64_t start = parse_hhmm(yesterday_slot->second.i);
  const std::int64_t end = parse_hhmm(yesterday_slot->second.f);
  if (end <= start && now_min >= end) ended.insert(nombre);
}

int energy_level(const std::optional<std::string>& energy) {
  if (!energy) return 3;
  return effort_level(*energy);
}

int effort_level(std::string_view esfuerzo) {
  if (esfuerzo == "baja") return 1;
  if (esfuerzo == "alta") return 3;
  return 2;
}

int scope_class(const Tarea& task, const ScheduleSets& sets, std::string_view ambito) {
  if (!task.ambito || task.ambito->empty() || !contains(sets.known, *task.ambito)) return 1;
  const std::string& name = *task.ambito;
  if (name == ambito) return 0;
  if (contains(sets.no_slot_today, name) || contains(sets.ended, name)) return 4;
  if (contains(sets.labels, name)) return 1;
  return 2;
}

bool passes_next_task_filter(const Tarea& task, const NextTaskQuery& query, const ScheduleSets& sets, int energy) {
  if (query.exclude.count(task.id) != 0) return false;
  if (task.prioridad) return true;
  if (task.ambito && contains(sets.no_slot_today, *task.ambito)) return false;
  if (effort_level(task.esfuerzo) > energy) return false;
  return task.duracion_est <= query.minutes;
}

bool compare_next_task_candidates(const Tarea& a, const Tarea& b, const ScheduleSets& sets, std::string_view ambito) {
  if (a.prioridad != b.prioridad) return a.prioridad;
  const int scope_a = scope_class(a, sets, ambito);
  const int scope_b = scope_class(b, sets, ambito);
  if (scope_a != scope_b) return scope_a < scope_b;
  const int rank_a = effort_rank(a.esfuerzo);
  const int rank_b = effort_rank(b.esfuerzo);
  if (rank_a != rank_b) return rank_a > rank_b;
  return a.created < b.created;
}

}  // namespace nuvel::planning
