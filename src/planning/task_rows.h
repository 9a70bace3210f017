#pragma once
// How a `Tarea` is read from the tasks table, for every query that answers one.
#include <cstddef>

#include "core/columns.h"
#include "core/database.h"
#include "planning/records.h"

namespace nuvel::planning {

// The columns of every query that answers a `Tarea`, in the order whose
// index a column that cannot be read names; `pospuesta` is computed
// from the local date so a deferral lapses by itself at local midnight. A
// `deferred_at` that is not a date (merged from elsewhere) counts as not
// deferred instead of making the whole list unreadable.
inline constexpr Column<Tarea> kTareaColumns[] = {
    {"id", &Tarea::id},
    {"text", &Tarea::text},
    {"done", &Tarea::done},
    {"es_vuro", &Tarea::es_vuro},
    {"coalesce(deferred_at IS NOT NULL AND date(deferred_at,'localtime') = date('now','localtime'), 0) "
     "AS pospuesta",
     &Tarea::pospuesta},
    {"created", &Tarea::created},
    {"done_at", &Tarea::done_at},
    {"prioridad", &Tarea::prioridad},
    {"esfuerzo", &Tarea::esfuerzo},
    {"duracion_est", &Tarea::duracion_est},
    {"ambito", &Tarea::ambito},
};

// The answer's order of those columns, the two times last: its fields are
// the columns under their names (records.cpp).
inline constexpr std::size_t kTareaAnswerOrder[] = {0, 1, 2, 3, 4, 7, 8, 9, 10, 5, 6};

Result<Tarea> tarea_from_row(const Statement& row);

}  // namespace nuvel::planning
