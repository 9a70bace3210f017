#pragma once
// How a `Tarea` is read from the tasks table, for every query that answers one.
#include "core/database.h"
#include "planning/records.h"

namespace nuvel::planning {

// The select list whose columns `tarea_from_row` reads, `pospuesta` computed
// from the local date so a deferral lapses by itself at local midnight. A
// `deferred_at` that is not a date (merged from elsewhere) counts as not
// deferred instead of making the whole list unreadable.
inline constexpr const char* kTareaColumns =
    "id, text, done, es_vuro, "
    "coalesce(deferred_at IS NOT NULL AND date(deferred_at,'localtime') = date('now','localtime'), 0) "
    "AS pospuesta, "
    "created, done_at, prioridad, esfuerzo, duracion_est, ambito";

Result<Tarea> tarea_from_row(const Statement& row);

}  // namespace nuvel::planning
