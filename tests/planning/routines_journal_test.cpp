// Routines and dated events, journal notes and moods.
#include <gtest/gtest.h>

#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning_test::sql;
using testkit::query_value;

namespace {

// Gives a complete set of arguments without a scope or an id; keys in extra replace the defaults
// or are added to them, so a case names only what it changes.
Json routine(const char* nombre, const char* hora, Json extra = Json::object()) {
  Json args = {{"nombre", nombre}, {"hora", hora},   {"dias", "0111110"}, {"avisoMinAntes", 10},
               {"fecha", ""},      {"cadaMeses", 0}, {"cadaDias", 0},     {"soloHabiles", false}};
  args.update(extra);
  return args;
}

// Joins the columns into one text in the order nombre, hora, dias, warning, fecha, months, days,
// working days only, scope, active. The nullable ones are coalesced, since a single NULL would
// blank the whole text.
std::string stored(testkit::Backend& app, std::int64_t id) {
  return query_value(app.db(),
                     "SELECT nombre || '|' || hora || '|' || dias || '|' || aviso_min_antes || '|' || "
                     "coalesce(fecha, 'NULL') || '|' || cada_meses || '|' || cada_dias || '|' || "
                     "solo_habiles || '|' || coalesce(ambito, 'NULL') || '|' || activa "
                     "FROM routines WHERE id = " +
                         std::to_string(id))
      .get<std::string>();
}

}  // namespace

// The name and date are trimmed, but a scope keeps its blanks and becomes NULL only when it holds
// nothing else. A daily repeat wins over a monthly one: 3 days with 2 months are stored as 0
// months and 3 days. The working days switch survives only beside a daily repeat, and negative
// numbers become 0.
TEST(Routines, NormalisesRepetitionsDatesAndScope) {
  testkit::Backend app;
  struct Case {
    Json extra;
    const char* row;
  } cases[] = {
      {{{"nombre", "  Yoga "}, {"ambito", " Casa "}}, "Yoga|07:00|0111110|10|NULL|0|0|0| Casa |1"},
      {{{"hora", " "}, {"fecha", "  "}, {"ambito", "  "}}, "Cita| |0111110|10|NULL|0|0|0|NULL|1"},
      {{{"fecha", " 2027-01-05 "}, {"cadaDias", 3}, {"cadaMeses", 2}, {"soloHabiles", true}},
       "Cita|07:00|0111110|10|2027-01-05|0|3|1|NULL|1"},
      {{{"fecha", "2027-01-05"}, {"cadaMeses", 12}, {"soloHabiles", true}},
       "Cita|07:00|0111110|10|2027-01-05|12|0|0|NULL|1"},
      {{{"cadaDias", -2}, {"cadaMeses", -1}, {"avisoMinAntes", -5}, {"dias", "S-D"}},
       "Cita|07:00|S-D|0|NULL|0|0|0|NULL|1"},
      {{{"hora", "23:59"},
        {"dias", "diario"},
        {"avisoMinAntes", 9007199254740991},
        {"fecha", "2024-02-29"},
        {"cadaMeses", 9007199254740991}},
       "Cita|23:59|diario|9007199254740991|2024-02-29|9007199254740991|0|0|NULL|1"},
  };
  // Every case adds one row to a fresh database, so the ids run 1, 2, 3 in step with the table.
  std::int64_t id = 0;
  for (const auto& c : cases) {
    Json args = routine("Cita", "07:00", c.extra);
    EXPECT_TRUE(app.ok("add_routine", args).is_null());
    EXPECT_EQ(stored(app, ++id), c.row) << args.dump();
  }
}

// Runs each bad set of fields through add_routine and update_routine, which must answer with the
// same message. When several fields are wrong, the first check decides: a blank name hides a
// missing hour, and a missing hour hides bad days.
TEST(Routines, BothFormsRefuseAFieldOutOfItsFormWithoutWriting) {
  testkit::Backend app;
  app.ok("add_routine", routine("Yoga", "07:00"));
  const std::string before = stored(app, 1);
  const char* bad_time = "Hora inválida (HH:MM).";
  const char* bad_days = "Días inválidos (diario | L-V | S-D | siete cifras 0/1).";
  const char* bad_date = "Fecha inválida (AAAA-MM-DD).";
  // The limit itself is accepted, as the test above stores it, so 9007199254740992 is the smallest
  // number refused.
  const char* bad_warning = "Aviso inválido (hasta 9007199254740991 minutos).";
  const char* bad_repeat = "Repetición inválida (hasta 9007199254740991).";
  // In the last row the monthly repeat is refused although the daily one would have replaced it
  // with 0, so the ranges are checked on the values as sent.
  struct Case {
    const char* nombre;
    const char* hora;
    Json extra;
    const char* error;
  } cases[] = {
      // The name comes first, then the hour.
      {"   ", "", {}, "El evento necesita un nombre"},
      {"Yoga", "", {{"dias", "x"}}, "El evento necesita una hora"},
      {"Yoga", "x", {}, bad_time},
      {"Yoga", "7:00", {}, bad_time},
      {"Yoga", "24:00", {}, bad_time},
      {"Yoga", "07:60", {}, bad_time},
      {"Yoga", "07:00 ", {}, bad_time},
      {"Yoga", "07:00", {{"dias", "x"}}, bad_days},
      {"Yoga", "07:00", {{"dias", "011111"}}, bad_days},
      {"Yoga", "07:00", {{"dias", "0111112"}}, bad_days},
      {"Yoga", "07:00", {{"dias", "l-v"}}, bad_days},
      {"Yoga", "07:00", {{"fecha", "x"}}, bad_date},
      {"Yoga", "07:00", {{"fecha", "2025-02-29"}}, bad_date},
      {"Yoga", "07:00", {{"fecha", "2025-1-5"}}, bad_date},
      {"Yoga", "07:00", {{"avisoMinAntes", 9007199254740992}}, bad_warning},
      {"Yoga", "07:00", {{"avisoMinAntes", INT64_MAX}}, bad_warning},
      {"Yoga", "07:00", {{"cadaDias", INT64_MAX}}, bad_repeat},
      {"Yoga", "07:00", {{"cadaMeses", 9007199254740992}}, bad_repeat},
      {"Yoga", "07:00", {{"cadaDias", 2}, {"cadaMeses", INT64_MAX}}, bad_repeat},
  };
  for (const auto& c : cases) {
    // A case written with {} holds a JSON null, and merging null into an object throws, so it is
    // turned into an empty object first.
    const Json extra = c.extra.is_null() ? Json::object() : c.extra;
    EXPECT_EQ(app.err("add_routine", routine(c.nombre, c.hora, extra)), c.error) << c.hora << c.extra.dump();
    Json update = routine(c.nombre, c.hora, extra);
    // Pointing the update at the one existing row means that a wrongly accepted field would show
    // up in the comparison with before.
    update["id"] = 1;
    EXPECT_EQ(app.err("update_routine", update), c.error) << c.hora << c.extra.dump();
  }
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM routines"), 1);
  EXPECT_EQ(stored(app, 1), before);
}

// An update rewrites the form's fields but leaves alone the scope, the active switch and
// last_done. The scope "Otro" sent along is ignored without an error, and row 1 keeps "Casa".
TEST(Routines, UpdateKeepsScopeSwitchAndAttendance) {
  testkit::Backend app;
  app.ok("add_routine", routine("Yoga", "07:00", {{"ambito", "Casa"}}));
  app.ok("toggle_routine", {{"id", 1}, {"activa", false}});
  // Written directly, because attending would store today's date instead of a fixed one.
  sql(app, "UPDATE routines SET last_done = '2026-01-01'");
  app.ok("update_routine",
         routine(" Pilates ", "08:30",
                 {{"id", 1}, {"ambito", "Otro"}, {"cadaDias", 1}, {"fecha", "2026-02-01"}, {"soloHabiles", true}}));
  EXPECT_EQ(stored(app, 1), "Pilates|08:30|0111110|10|2026-02-01|0|1|1|Casa|0");
  EXPECT_EQ(query_value(app.db(), "SELECT last_done FROM routines"), "2026-01-01");
  app.ok("toggle_routine", {{"id", 1}, {"activa", true}});
  EXPECT_EQ(query_value(app.db(), "SELECT activa FROM routines"), 1);
  // Commands on an id that does not exist succeed and answer null. One argument object serves all
  // three, as they ignore the keys they do not use; the check below shows that row 1 was not
  // touched in their place.
  for (const char* name : {"toggle_routine", "update_routine", "delete_routine"})
    EXPECT_TRUE(app.ok(name, routine("x", "07:00", {{"id", 5}, {"activa", true}})).is_null()) << name;
  EXPECT_EQ(stored(app, 1), "Pilates|08:30|0111110|10|2026-02-01|0|1|1|Casa|1");
}

// The rows are added out of hour order, so the list must sort them: the two at 07:00 come first,
// with id 2 before id 3, and the 21:00 one added first comes last.
TEST(Routines, ListInHourOrderWithEveryField) {
  testkit::Backend app;
  EXPECT_EQ(app.ok("list_routines"), Json::array());
  app.ok("add_routine", routine("Cena", "21:00"));
  app.ok("add_routine", routine("Yoga", "07:00", {{"fecha", "2027-03-01"}, {"cadaMeses", 1}, {"ambito", "Casa"}}));
  app.ok("add_routine", routine("Agua", "07:00"));
  sql(app, "UPDATE routines SET last_done = '2026-12-01' WHERE id = 1");
  Answer a = app.call("list_routines");
  ASSERT_TRUE(a.ok);
  Json list = Json::parse(a.json);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["id"], 2);
  EXPECT_EQ(list[1]["id"], 3);
  EXPECT_EQ(list[2]["id"], 1);
  // Parsing and dumping again sorts the keys by name, so this compares the full set of fields and
  // values but says nothing of their order in the answer.
  EXPECT_EQ(list[0].dump(), R"({"activa":true,"ambito":"Casa","aviso_min_antes":10,"cada_dias":0,"cada_meses":1,)"
                            R"("dias":"0111110","fecha":"2027-03-01","hora":"07:00","id":2,"last_done":null,)"
                            R"("nombre":"Yoga","solo_habiles":false})");
  // Searching the raw answer checks the order in which the fields are sent, and that an absent
  // date or scope is sent as null rather than left out.
  EXPECT_NE(a.json.find(R"({"id":1,"nombre":"Cena","hora":"21:00","dias":"0111110","aviso_min_antes":10,)"
                        R"("activa":true,"last_done":"2026-12-01","fecha":null,"cada_meses":0,"cada_dias":0,)"
                        R"("solo_habiles":false,"ambito":null})"),
            std::string::npos)
      << a.json;

  // SQLite keeps text that does not look like a number even in an integer column. One such row
  // fails the whole list; index 9 counts from zero, with id as 0 and cada_dias as the tenth
  // column.
  sql(app, "UPDATE routines SET cada_dias = 'tres' WHERE id = 3");
  EXPECT_EQ(app.err("list_routines"), "Invalid column type Text at index: 9, name: cada_dias");
}

// A note loses its outer blanks and is refused when nothing is left, while a mood is stored even
// when empty or padded. For a note's scope, blanks alone become NULL but " Casa" keeps its leading
// space.
TEST(Journal, NotesAreTrimmedMoodsStoredAsSent) {
  testkit::Backend app;
  EXPECT_EQ(app.err("add_note", {{"text", " \n\t "}}), "La nota está vacía");
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM journal"), 0);
  app.ok("add_note", {{"text", "  Leí un capítulo  "}, {"ambito", " Casa"}});
  app.ok("add_note", {{"text", "otra"}, {"ambito", "   "}});
  app.ok("add_mood", {{"nivel", "alta"}, {"ambito", nullptr}});
  app.ok("add_mood", {{"nivel", ""}});
  app.ok("add_mood", {{"nivel", " media "}, {"ambito", "Trabajo"}});
  // The inner query sorts by id so that the entries are joined in the order they were added.
  EXPECT_EQ(query_value(app.db(),
                        "SELECT group_concat(kind || ':' || text || ':' || coalesce(ambito, 'NULL'), '/') "
                        "FROM (SELECT * FROM journal ORDER BY id)"),
            "note:Leí un capítulo: Casa/note:otra:NULL/animo:alta:NULL/animo::NULL/animo: media :Trabajo");
  // Local time, unlike the UTC times of tasks.
  EXPECT_EQ(
      query_value(app.db(), "SELECT count(*) FROM journal WHERE created >= datetime('now','localtime','-5 seconds')"),
      5);
}
