/*
 * Fills a database with a made-up year of tasks, journal entries, sessions, routines, schedules
 * and progress for benchmarks. make_data_folder runs the normal start-up on a folder and hands the
 * opened database to fill_database, which writes the rows inside one write transaction. Nearly all
 * random choices come from one Generator with a fixed seed, passed by reference from step to step,
 * so adding, removing or reordering a draw changes the rows made after it. Tasks come before
 * sessions, which need their ids, uuids and creation times. A failed Result becomes a
 * std::runtime_error.
 */
#include "year_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup_steps.h"
#include "core/setup.h"
#include "credentials/memory_store.h"

namespace nuvel::bench {
namespace {

constexpr std::int64_t kDay = 24 * 3600;
// Exactly 365 days, 31,536,000 seconds, with no leap day.
constexpr std::int64_t kYear = 365 * kDay;

// ---- Words ----

constexpr std::array<std::string_view, 24> kVerbs = {
    "Llamar a",   "Revisar", "Preparar",   "Enviar",   "Comprar",   "Terminar", "Escribir", "Ordenar",
    "Pagar",      "Leer",    "Actualizar", "Reservar", "Organizar", "Limpiar",  "Arreglar", "Contestar a",
    "Planificar", "Repasar", "Imprimir",   "Renovar",  "Buscar",    "Devolver", "Corregir", "Presentar"};
// The size is written by hand. One string too many does not compile, but one too few leaves an
// empty view at the end that pick can still return, so change the number along with the list.
constexpr std::array<std::string_view, 32> kObjects = {"el informe trimestral",
                                                       "Marta",
                                                       "la presentación del proyecto",
                                                       "el correo de Luis",
                                                       "pan y leche",
                                                       "la factura de la luz",
                                                       "el capítulo 3",
                                                       "el armario del pasillo",
                                                       "la declaración de la renta",
                                                       "el artículo sobre cerámica",
                                                       "el presupuesto de la reforma",
                                                       "la mesa del restaurante",
                                                       "las fotos del viaje",
                                                       "la cocina",
                                                       "la bicicleta",
                                                       "los mensajes pendientes",
                                                       "la semana que viene",
                                                       "el examen de alemán",
                                                       "las entradas del concierto",
                                                       "el pasaporte",
                                                       "un regalo para Ana",
                                                       "el libro de la biblioteca",
                                                       "los apuntes de estadística",
                                                       "la reunión con el equipo",
                                                       "el contrato del piso",
                                                       "el seguro del coche",
                                                       "la lista de la compra",
                                                       "el código del módulo de pagos",
                                                       "la cita del médico",
                                                       "las plantas del balcón",
                                                       "el cumpleaños de papá",
                                                       "la copia de seguridad"};
// Each tail that has text brings its own leading space, so task_text adds none. Verbs, objects and
// tails give at most 24 * 32 * 16 = 12,288 texts, so the 20,000 tasks of the year profile must
// repeat some.
constexpr std::array<std::string_view, 16> kTails = {"",
                                                     "",
                                                     "",
                                                     "",
                                                     " antes del viernes",
                                                     " por la tarde",
                                                     " con calma",
                                                     " para mañana",
                                                     " — urgente",
                                                     " y mandarlo a Pablo",
                                                     " (segunda vuelta)",
                                                     " sin falta",
                                                     " en la oficina",
                                                     " desde casa",
                                                     " ✓ casi listo",
                                                     " junto con las notas de la última reunión"};
// The same four names as the schedules in add_schedules. Keep both lists in step, or rows will
// carry a scope that has no schedule.
constexpr std::array<std::string_view, 4> kScopes = {"Trabajo", "Casa", "Estudio", "Gimnasio"};
constexpr std::array<std::string_view, 20> kNoteStarts = {"Hoy me costó arrancar, pero",
                                                          "Buena conversación con Elena:",
                                                          "Idea para el proyecto:",
                                                          "Recordar que",
                                                          "Día tranquilo;",
                                                          "Me di cuenta de que",
                                                          "Leí un artículo interesante:",
                                                          "Después del gimnasio",
                                                          "Lo que aprendí hoy:",
                                                          "Cansado, aunque",
                                                          "Por fin terminé lo pendiente y",
                                                          "Reunión larga;",
                                                          "Paseo por el parque,",
                                                          "Nota rápida:",
                                                          "Pensando en el viaje de verano,",
                                                          "Sin muchas ganas, pero",
                                                          "Gran avance con el módulo de pagos:",
                                                          "Cena con la familia;",
                                                          "Me propongo que",
                                                          "Anoche dormí mal y"};
// Each middle starts with a space and closes its sentence, so note_text can append it straight to
// a start.
constexpr std::array<std::string_view, 16> kNoteMiddles = {
    " trabajar en bloques de 25 minutos funciona mejor que intentar hacerlo todo de golpe.",
    " la próxima vez conviene preparar la agenda el día antes.",
    " hay que dejar el móvil en otra habitación mientras escribo.",
    " el sábado toca limpiar a fondo la terraza y regar las macetas.",
    " quedé en mandar el resumen antes del jueves.",
    " quiero leer más por las mañanas, aunque sean diez páginas.",
    " la revisión del código llevó el doble de lo previsto; apuntarlo para estimar mejor.",
    " me sentí con energía toda la tarde.",
    " hablar con Jorge sobre el presupuesto \"definitivo\".",
    " necesito descansar un poco más entre sesiones.",
    " la lista de tareas por fin se ve manejable.",
    " salir a caminar después de comer ayuda a concentrarse.",
    " probar el método de las tres tareas del día.",
    " el tren llegó tarde otra vez, así que repasé apuntes en el andén.",
    " escribir esto me ayuda a ordenar la cabeza.",
    " mañana empiezo temprano."};
// Also the texts of attended events in the journal. add_routines has the count 12 written into its
// numbering, so it must follow a change of size here.
constexpr std::array<std::string_view, 12> kRoutineNames = {
    "Regar las plantas",   "Pagar el alquiler",  "Cita con el dentista", "Clase de yoga",
    "Sacar la basura",     "Llamar a la abuela", "Revisión del coche",   "Reunión semanal",
    "Tomar la medicación", "Correr 5 km",        "Cumpleaños de Lucía",  "Entrega del proyecto"};
// Shares its index with kEffortMinutes: "baja" is 5 minutes, "media" 20 and "alta" 60. add_journal
// also uses these words as mood levels.
constexpr std::array<std::string_view, 3> kEfforts = {"baja", "media", "alta"};
constexpr std::array<std::int64_t, 3> kEffortMinutes = {5, 20, 60};

// ---- Times ----

std::string format_time(std::int64_t when, bool local, const char* pattern = "%Y-%m-%d %H:%M:%S") {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm parts{};
  if (local)
    localtime_r(&t, &parts);
  else
    gmtime_r(&t, &parts);
  // Both patterns in use fit: the longer one gives 19 characters and the terminator. strftime
  // leaves the buffer unspecified when the result does not fit, so a longer pattern may need more
  // room here.
  char text[32];
  std::strftime(text, sizeof text, pattern, &parts);
  return text;
}
// Used for created, deferred_at and updated_at of tasks, while done_at, the journal's created and
// the milestones' ts are written with local. Swapping the two shifts a column by the machine's UTC
// offset.
std::string utc(std::int64_t when) { return format_time(when, false); }
std::string local(std::int64_t when) { return format_time(when, true); }
std::string local_date(std::int64_t when) { return format_time(when, true, "%Y-%m-%d"); }

// Holds the one random engine behind the generated rows. Each method advances it, so the values a
// call returns depend on how many draws came before.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  // Gives 0 to n - 1; n must be at least 1, since an empty range is undefined for the
  // distribution.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
  // Both ends are included, and lo must not exceed hi. Callers with computed bounds have to ensure
  // that themselves.
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random_);
  }
  // The list must not be empty. The returned view points into the list's text and owns nothing, so
  // callers wrap it in std::string before joining it to other text.
  template <class List>
  std::string_view pick(const List& list) {
    return list[static_cast<std::size_t>(below(static_cast<int>(list.size())))];
  }

  // A version-4 UUID in the form the schema's SQL makes.
  std::string uuid() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id(36, '-');
    // The string starts as 36 dashes, and the loop leaves those at 8, 13, 18 and 23 as separators.
    for (int i = 0; i < 36; ++i)
      if (i != 8 && i != 13 && i != 18 && i != 23) id[i] = kHex[below(16)];
    // Written after the loop, over digits already drawn: position 14 is the version, and position
    // 19 the variant, which must be 8, 9, a or b.
    id[14] = '4';
    id[19] = "89ab"[below(4)];
    return id;
  }

  // `count` moments spread evenly over the year before `now`, each moved a
  // little, in rising order.
  std::vector<std::int64_t> moments(int count, std::int64_t now) {
    std::vector<std::int64_t> times(static_cast<std::size_t>(count));
    // The hour taken off the year keeps the last moment at least that far before now, which leaves
    // room for a finish time in add_tasks. For 10,000 moments the step is 31,532,400 / 10,000 =
    // 3153.24 seconds and the shift at most 1576, under half a step. A count of 0 skips the
    // division and gives an empty list.
    const double step = count ? static_cast<double>(kYear - 3600) / count : 0;
    for (int i = 0; i < count; ++i)
      times[i] = now - kYear + static_cast<std::int64_t>(i * step) + between(0, static_cast<std::int64_t>(step / 2));
    std::sort(times.begin(), times.end());
    return times;
  }

  std::string task_text() {
    return std::string(pick(kVerbs)) + " " + std::string(pick(kObjects)) + std::string(pick(kTails));
  }

  // About 8 in 100 notes are a Markdown link. Of the others, 35 in 100 get a second sentence, and
  // 3 in 10 of those put it on a new line, so the data holds multi-line notes too.
  std::string note_text() {
    if (chance(0.08))
      return "[" + std::string(pick(kObjects)) + " — guía práctica](https://ejemplo.org/articulos/" +
             std::to_string(between(100, 99999)) + ")";
    std::string text = std::string(pick(kNoteStarts)) + std::string(pick(kNoteMiddles));
    if (chance(0.35))
      text += (chance(0.3) ? "\n" : " ") + std::string(pick(kNoteStarts)) + std::string(pick(kNoteMiddles));
    return text;
  }

  // A scope name with probability p, otherwise nullopt. The name is drawn only when the first draw
  // succeeds, so p also affects how far the engine moves.
  std::optional<std::string> scope(double p) {
    if (!chance(p)) return std::nullopt;
    return std::string(pick(kScopes));
  }

 private:
  std::mt19937_64 random_;
};

// Turns a failed Result into an exception whose text starts with the step's name, as in "insert:
// ..." or "commit: ...".
void check(Result<void> done, const char* what) {
  if (!done) throw std::runtime_error(std::string(what) + ": " + done.error().text());
}

template <class... A>
void insert(Database& db, std::string_view sql, const A&... values) {
  check(db.execute(sql, values...), "insert");
}

// What add_sessions needs to know of a stored task: both its keys, and the creation time to
// compare with the session's.
struct TaskRow {
  std::int64_t id;
  std::string uuid;
  std::int64_t created;
};

// Takes no Generator: the schedules are the same for each filled profile and use up no draws.
void add_schedules(Database& db) {
  // Only the inside of the JSON object, days "1" to "5"; the braces are added at the insert.
  // "Casa" gets an empty object instead, a schedule without hours.
  const std::string week =
      R"("1":{"i":"09:00","f":"17:30"},"2":{"i":"09:00","f":"17:30"},)"
      R"("3":{"i":"09:00","f":"17:30"},"4":{"i":"09:00","f":"17:30"},"5":{"i":"09:00","f":"14:00"})";
  insert(db, "INSERT INTO horarios (nombre, dias, color) VALUES (?1, ?2, ?3)", "Trabajo", "{" + week + "}", "#3b82f6");
  insert(db, "INSERT INTO horarios (nombre, dias, color) VALUES (?1, ?2, ?3)", "Casa", "{}", "#22c55e");
  insert(db, "INSERT INTO horarios (nombre, dias, color) VALUES (?1, ?2, ?3)", "Estudio",
         R"({"1":{"i":"19:00","f":"21:00"},"3":{"i":"19:00","f":"21:00"},"6":{"i":"10:00","f":"13:00"}})", "#a855f7");
  insert(db, "INSERT INTO horarios (nombre, dias, color) VALUES (?1, ?2, ?3)", "Gimnasio",
         R"({"2":{"i":"07:00","f":"08:00"},"4":{"i":"07:00","f":"08:00"}})", "#f97316");
}

// Returns the rows in rising order of creation, which add_sessions relies on when it walks them
// once.
std::vector<TaskRow> add_tasks(Database& db, Generator& g, const DataProfile& p, std::int64_t now) {
  std::vector<bool> done(static_cast<std::size_t>(p.tasks()), false);
  // Marks exactly done_tasks entries, then shuffles them, so the number finished is exact while
  // their places in the year are mixed. A chance per task would only come near the number.
  std::fill(done.begin(), done.begin() + p.done_tasks, true);
  // An engine of its own, so the shuffle takes no draws from g.
  std::shuffle(done.begin(), done.end(), std::mt19937_64(7));
  const auto times = g.moments(p.tasks(), now);
  std::vector<TaskRow> rows;
  rows.reserve(times.size());
  const std::string sql =
      "INSERT INTO tasks (text, done, es_vuro, created, deferred_at, primer_paso, intencion, prioridad, done_at, "
      "esfuerzo, duracion_est, uuid, actual_min, ambito, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
  // The newest open task is the day's mission.
  const auto newest_open = std::find(done.rbegin(), done.rend(), false);
  // Turns the reverse iterator into a forward index. With {done, open, done} the search stops at
  // the middle entry, rend() is 2 steps on, and 2 - 1 = 1. With no open task the index is
  // done.size(), which the loop never reaches, so no task becomes the mission.
  const std::size_t mission_index = newest_open == done.rend() ? done.size() : done.rend() - newest_open - 1;
  for (std::size_t i = 0; i < times.size(); ++i) {
    const std::int64_t created = times[i];
    const bool finished = done[i];
    // Half the tasks get index 1, "media"; the rest split evenly between 0 and 2.
    const int effort = g.chance(0.5) ? 1 : g.below(2) * 2;
    // One task in ten gets an estimate of its own, a multiple of 5 from 10 to 90 minutes, instead
    // of the usual one for its effort.
    const std::int64_t minutes = g.chance(0.1) ? g.between(2, 18) * 5 : kEffortMinutes[effort];
    std::optional<std::string> deferred, first_step, intention, done_at;
    std::optional<std::int64_t> actual;
    std::int64_t changed = created;
    if (finished) {
      // Finished within a week, and before now.
      const std::int64_t span = std::max<std::int64_t>(std::min(7 * kDay, now - 60 - created), 2);
      // The lower bound is ten minutes or half the span, whichever is less, so it cannot pass the
      // upper one. A task made 3600 seconds ago has a span of 3540 and finishes 600 to 3540
      // seconds after its creation.
      const std::int64_t at = created + g.between(std::min<std::int64_t>(600, span / 2), span);
      done_at = local(at);
      changed = at;
      // From about half the estimate to twice it: an estimate of 20 gives 10 to 40 minutes.
      if (g.chance(0.4)) actual = minutes + g.between(-minutes / 2, minutes);
    } else if (g.chance(0.04)) {
      // Postponed today: the list shows it apart.
      const std::int64_t at = std::max(created, now - g.between(60, 3 * 3600));
      deferred = utc(at);
      changed = at;
    } else if (g.chance(0.05)) {
      // The cap holds the date at least two days back. A task made 10 days ago with a draw of 15
      // days would land 5 days ahead; it gets now - 2 days instead.
      deferred = utc(std::min(now - 2 * kDay, created + g.between(kDay, 20 * kDay)));
    }
    if (g.chance(0.05)) first_step = "Abrir el documento y leer la primera página";
    if (g.chance(0.03)) intention = "Terminarlo sin distracciones";
    const bool mission = i == mission_index;
    // Kept in a variable because the session rows repeat the same uuid beside the task's id.
    const std::string uuid = g.uuid();
    insert(db, sql, g.task_text(), finished, mission, utc(created), deferred, first_step, intention,
           std::int64_t{g.chance(0.05) ? 1 : 0}, done_at, std::string(kEfforts[effort]), minutes, uuid, actual,
           g.scope(0.35), utc(changed));
    // The row id has to be read before the next insert on this connection replaces it.
    rows.push_back({db.last_insert_rowid(), uuid, created});
  }
  return rows;
}

// One roll from 0 to 99 sets both kind and text: below 70 a note, 70 to 84 a mood, 85 and up an
// event. add_progress derives its counters from the same 70, 15 and 15 per cent, so change them
// together. Events get no scope.
void add_journal(Database& db, Generator& g, const DataProfile& p, std::int64_t now) {
  for (std::int64_t at : g.moments(p.journal, now)) {
    const int roll = g.below(100);
    const char* kind = roll < 70 ? "note" : roll < 85 ? "animo" : "event";
    const std::string text = roll < 70   ? g.note_text()
                             : roll < 85 ? std::string(g.pick(kEfforts))
                                         : std::string(g.pick(kRoutineNames));
    insert(db, "INSERT INTO journal (kind, text, created, uuid, ambito, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
           kind, text, local(at), g.uuid(), roll < 85 ? g.scope(0.25) : std::nullopt, utc(at));
  }
}

// Sessions go to tasks that existed at the time, mostly recent ones.
void add_sessions(Database& db, Generator& g, const char* table, int count, bool focus,
                  const std::vector<TaskRow>& tasks, std::int64_t now) {
  // Without tasks there is nothing to attach a session to, and the index arithmetic below needs at
  // least one.
  if (tasks.empty()) return;
  // The table name is joined into the text because SQL placeholders stand for values, not for
  // names. fill_database passes fixed literals.
  const std::string sql =
      std::string("INSERT INTO ") + table + " (task_id, minutes, created, uuid, task_uuid) VALUES (?1, ?2, ?3, ?4, ?5)";
  // Counts the tasks created up to the current session. Sessions and tasks both rise in time, so
  // it only moves forward and the whole pass stays linear.
  std::size_t known = 0;
  for (std::int64_t at : g.moments(count, now)) {
    while (known < tasks.size() && tasks[known].created <= at) ++known;
    // A session earlier than the first task still gets index 0, rather than wrapping below zero.
    const std::size_t newest = std::max<std::size_t>(known, 1) - 1;
    // Steps back 0 to 199 tasks from the newest, stopping at the first. With newest = 4 and a draw
    // of 150 the step is cut to 4, giving index 0; with newest = 999 it gives 849.
    const TaskRow& task = tasks[newest - std::min<std::size_t>(newest, static_cast<std::size_t>(g.below(200)))];
    const std::int64_t minutes = focus ? std::array<std::int64_t, 3>{15, 25, 50}[g.below(3)] : g.between(5, 90);
    insert(db, sql, task.id, minutes, utc(at), g.uuid(), task.uuid);
  }
}

void add_routines(Database& db, Generator& g, const DataProfile& p, std::int64_t now) {
  const std::string sql =
      "INSERT INTO routines (nombre, hora, dias, aviso_min_antes, activa, last_done, fecha, cada_meses, cada_dias, "
      "solo_habiles, uuid, ambito, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
  constexpr std::array<std::string_view, 4> kWeekdays = {"diario", "L-V", "S-D", "0101010"};
  for (int i = 0; i < p.routines; ++i) {
    // After each twelve routines the number goes up: 0 to 11 have none, 12 to 23 get " 2", and 499
    // gets " 42". The names are drawn at random, so they can still repeat.
    const std::string name = std::string(g.pick(kRoutineNames)) + (i < 12 ? "" : " " + std::to_string(i / 12 + 1));
    const std::int64_t h = g.between(6, 22), m = g.below(4) * 15;
    // Pads to HH:MM. Minutes are 0, 15, 30 or 45, so only 0 needs its second digit: 7 and 0 give
    // "07:00".
    const std::string hora = (h < 10 ? "0" : "") + std::to_string(h) + ":" + (m ? std::to_string(m) : "00");
    const bool dated = g.chance(0.4);
    std::optional<std::string> fecha, last_done;
    std::int64_t months = 0, days = 0;
    bool workdays = false;
    if (dated) {
      fecha = local_date(now + g.between(-180, 180) * kDay);
      // A dated entry repeats by months, by days or not at all. The else keeps months and days
      // from both being set, and workdays can be true only along with days.
      if (g.chance(0.25))
        months = std::array<std::int64_t, 3>{1, 3, 12}[g.below(3)];
      else if (g.chance(0.25)) {
        days = g.chance(0.5) ? 7 : 14;
        workdays = g.chance(0.3);
      }
    } else if (g.chance(0.6)) {
      last_done = local_date(now - g.between(0, 20) * kDay);
    }
    // 10 is listed twice to make it twice as likely as each other value.
    const std::int64_t warn = std::array<std::int64_t, 5>{10, 10, 0, 30, 60}[g.below(5)];
    const std::int64_t changed = now - g.between(kDay, kYear);
    insert(db, sql, name, hora, std::string(dated ? "diario" : g.pick(kWeekdays)), warn, std::int64_t{g.chance(0.9)},
           last_done, fecha, months, days, workdays, g.uuid(), g.scope(0.3), utc(changed));
  }
}

// Points, counters, achievements and milestones of a year of use, kept the
// way the gamification settings keep them: per-device counter maps.
void add_progress(Database& db, const DataProfile& p, const std::string& device_id, std::int64_t now) {
  // Builds a JSON object with this device as its only key, such as {"id":500} for a device called
  // id.
  const auto map = [&](std::int64_t n) { return "{\"" + device_id + "\":" + std::to_string(n) + "}"; };
  // Derived from the profile's counts so the total fits the rows: the year profile gives 20,000 +
  // 3,000 + 2,500 = 25,500.
  const std::int64_t xp = 2 * p.done_tasks + 3 * p.focus_sessions + p.journal / 4;
  const std::vector<std::pair<std::string, std::string>> settings = {
      {"gam_xp", map(xp)},
      {"gam_c_task", map(p.done_tasks)},
      {"gam_c_session", map(p.focus_sessions)},
      {"gam_c_mision", map(p.done_tasks / 20)},
      {"gam_c_event", map(p.journal * 15 / 100)},
      {"gam_c_note", map(p.journal * 70 / 100)},
      {"gam_c_animo", map(p.journal * 15 / 100)},
      {"gam_streak", "12"},
      {"gam_best_streak", "41"},
      {"gam_active_day", local_date(now)},
      {"gam_logros", xp ? "tareas_10,tareas_50,tareas_100,tareas_500,notas_10,notas_50,notas_100,notas_500,"
                          "concentraciones_10,concentraciones_50,racha_3,racha_7,racha_14,racha_30,nivel_5,nivel_10"
                        : ""},
  };
  for (const auto& [key, value] : settings)
    if (!value.empty())
      insert(db, "INSERT OR REPLACE INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3)", key, value, utc(now));
  // A profile can have rows and still no points, for example only open tasks or three journal
  // entries (3 / 4 is 0). It then gets no milestones.
  if (!xp) return;
  // Splitting the year in 41 places level 2 about 18 days into it and level 40 about 9 days before
  // now, so no level lies in the future.
  for (int level = 2; level <= 40; ++level)
    insert(db, "INSERT INTO hitos (kind, ref, ts) VALUES ('nivel', ?1, ?2)", std::to_string(level),
           local(now - kYear + level * (kYear / 41)));
  // These are the 16 ids listed in gam_logros, in the order they are reached. Dividing by 17
  // leaves the last one about 21 days before now; a longer list needs a larger divisor.
  int i = 0;
  for (const char* logro :
       {"tareas_10", "notas_10", "racha_3", "concentraciones_10", "tareas_50", "racha_7", "notas_50", "nivel_5",
        "tareas_100", "racha_14", "notas_100", "concentraciones_50", "nivel_10", "racha_30", "tareas_500", "notas_500"})
    insert(db, "INSERT INTO hitos (kind, ref, ts) VALUES ('logro', ?1, ?2)", logro,
           local(now - kYear + (++i) * (kYear / 17)));
}

}  // namespace

// The match is exact, including case. For an unknown name out keeps its old value.
bool profile_named(const std::string& name, DataProfile& out) {
  if (name == "year")
    out = kYearProfile;
  else if (name == "screens")
    out = kScreensProfile;
  else if (name == "empty")
    out = DataProfile{};
  else
    return false;
  return true;
}

void fill_database(Database& db, const DataProfile& profile, const std::string& device_id) {
  Generator g(20261215);
  // Read once, so all the rows are placed against the same moment however long the filling takes.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  auto tx = Transaction::begin_write(db);
  if (!tx) throw std::runtime_error(tx.error().text());
  // The empty profile gets neither schedules nor progress. The steps in between still run, but
  // with counts of 0 they insert nothing.
  if (profile.rows()) add_schedules(db);
  const auto tasks = add_tasks(db, g, profile, now);
  add_journal(db, g, profile, now);
  add_sessions(db, g, "focus_sessions", profile.focus_sessions, true, tasks, now);
  add_sessions(db, g, "tramos_trabajo", profile.work_stretches, false, tasks, now);
  add_routines(db, g, profile, now);
  if (profile.rows()) add_progress(db, profile, device_id, now);
  // Comes last, so a throw from an earlier insert skips the commit.
  check(tx->commit(), "commit");
}

void make_data_folder(const std::filesystem::path& dir, const DataProfile& profile) {
  // Start-up reads the stored backup password; the keyring of whoever runs
  // the benchmarks stays out of it.
  credentials::use_credential_store(std::make_shared<credentials::MemoryCredentialStore>());
  // Must follow the switch to the memory store, because the start-up steps already read
  // credentials.
  auto state = setup_core(dir, app_setup_steps());
  if (!state) throw std::runtime_error(state.error().text());
  // Declared after state and so destroyed before it, which ends the lock while the database still
  // exists.
  auto db = (*state)->database.lock();
  if (!db) throw std::runtime_error(db.error().text());
  fill_database(**db, profile, (*state)->device_id);
}

}  // namespace nuvel::bench
