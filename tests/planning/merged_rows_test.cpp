// Rows that a merge stored from another device or an older backup, holding
// what the forms never write, stay editable through the commands the screens
// send: a field sent back as stored is kept, a new value out of form is still
// refused, and the merge itself stores every row as it came.
#include <gtest/gtest.h>

#include "testkit/testkit.h"

using namespace nuvel;
using testkit::query_value;

namespace {

constexpr const char* kChanged = "2024-03-01 10:00:00";

// Merges a backup document holding `table`'s rows, each changed at kChanged
// (a backup holds its settings, if none).
void merge_rows(testkit::Backend& app, const char* table, Json rows) {
  for (Json& row : rows) row["updated_at"] = kChanged;
  const Json doc = {{"version", 3}, {"settings", Json::array()}, {table, rows}};
  const Json summary = app.ok("import_data", {{"json", doc.dump()}, {"password", nullptr}, {"modo", "fusionar"}});
  ASSERT_EQ(summary["total"], rows.size()) << summary.dump();
}

Json column(testkit::Backend& app, const char* table, const std::string& name, const std::string& uuid) {
  return query_value(app.db(), "SELECT " + name + " FROM " + table + " WHERE uuid = '" + uuid + "'");
}

std::int64_t local_id(testkit::Backend& app, const char* table, const std::string& uuid) {
  return column(app, table, "id", uuid).get<std::int64_t>();
}

}  // namespace

TEST(MergedRows, ATaskKeepsAnyEffortThroughTheEditFormsSave) {
  testkit::Backend app;
  const char* efforts[] = {"Alta", "", "ALTA", "muy alta"};
  Json rows = Json::array();
  for (const char* e : efforts)
    rows.push_back(
        {{"uuid", std::string("t-") + e}, {"text", "de otro equipo"}, {"esfuerzo", e}, {"duracion_est", 20}});
  merge_rows(app, "tasks", rows);
  for (const char* e : efforts) {
    const std::string uuid = std::string("t-") + e;
    EXPECT_EQ(column(app, "tasks", "esfuerzo", uuid), e) << "the merge stores it as it came";
    // The form sends the task's own effort back with the new text and minutes.
    app.ok("update_task",
           {{"id", local_id(app, "tasks", uuid)}, {"text", " editada "}, {"esfuerzo", e}, {"duracionEst", 35}});
    EXPECT_EQ(column(app, "tasks", "text || '|' || esfuerzo || '|' || duracion_est", uuid),
              std::string("editada|") + e + "|35");
  }
  // Every reader of the effort still answers: the list, the recommendation,
  // the award and a learned duration under the effort's own key.
  EXPECT_EQ(app.ok("list_tasks").size(), 4u);
  EXPECT_TRUE(app.call("next_task", {{"energy", "alta"}, {"minutes", 60}, {"today", 1}, {"nowMin", 600}}).ok);
  EXPECT_EQ(app.ok("award", {{"kind", "task"}, {"detail", "Alta"}})["delta"], 1);
  app.ok("record_actual_time", {{"id", local_id(app, "tasks", "t-Alta")}, {"minutes", 40}});
  EXPECT_EQ(testkit::stored_setting(app, "learn_Alta"), "25");
}

TEST(MergedRows, AScheduleKeepsItsColourOutOfFormThroughARename) {
  testkit::Backend app;
  const char* colours[] = {"#38f", "red", ""};
  Json rows = Json::array();
  for (const char* c : colours)
    rows.push_back({{"uuid", std::string("h-") + c}, {"nombre", "Viejo"}, {"dias", "{}"}, {"color", c}});
  merge_rows(app, "horarios", rows);
  for (const char* c : colours) {
    const std::string uuid = std::string("h-") + c;
    const std::int64_t id = local_id(app, "horarios", uuid);
    EXPECT_EQ(column(app, "horarios", "color", uuid), c) << "the merge stores it as it came";
    app.ok("update_horario",
           {{"id", id}, {"nombre", " Nuevo "}, {"dias", R"({"1":{"i":"09:00","f":"17:00"}})"}, {"color", c}});
    EXPECT_EQ(column(app, "horarios", "nombre || '|' || dias || '|' || color", uuid),
              std::string(R"(Nuevo|{"1":{"i":"09:00","f":"17:00"}}|)") + c);
    // Another colour out of form is refused and changes nothing; one in form is taken.
    EXPECT_EQ(app.err("update_horario", {{"id", id}, {"nombre", "Otro"}, {"dias", "{}"}, {"color", "#39f"}}),
              "Color inválido (#rrggbb).");
    EXPECT_EQ(column(app, "horarios", "nombre || color", uuid), std::string("Nuevo") + c);
    app.ok("update_horario", {{"id", id}, {"nombre", "Otro"}, {"dias", "{}"}, {"color", "#3388ff"}});
    EXPECT_EQ(column(app, "horarios", "nombre || color", uuid), "Otro#3388ff");
  }
  // A colour out of form names no row's own when no row has the id.
  EXPECT_EQ(app.err("update_horario", {{"id", 99}, {"nombre", "x"}, {"dias", "{}"}, {"color", "#38f"}}),
            "Color inválido (#rrggbb).");
}

TEST(MergedRows, AnEventKeepsEachFieldOutOfFormThroughAnEdit) {
  const std::int64_t past_safe = 9007199254740993;  // 2^53 + 1
  struct Case {
    const char* column;  // as stored
    const char* arg;     // as the edit sends it
    Json stored;
    Json other;  // another value out of form
    const char* error;
  } cases[] = {
      {"hora", "hora", "7:00", "7:01", "Hora inválida (HH:MM)."},
      {"hora", "hora", "25:00", "24:00", "Hora inválida (HH:MM)."},
      {"dias", "dias", "lunes", "martes", "Días inválidos (diario | L-V | S-D | siete cifras 0/1)."},
      {"fecha", "fecha", "2024-02-30", "2024-02-31", "Fecha inválida (AAAA-MM-DD)."},
      {"fecha", "fecha", "30/03/2024", " 30/03/2024", "Fecha inválida (AAAA-MM-DD)."},
      {"aviso_min_antes", "avisoMinAntes", past_safe, past_safe + 1,
       "Aviso inválido (hasta 9007199254740991 minutos)."},
      {"cada_dias", "cadaDias", past_safe, past_safe + 1, "Repetición inválida (hasta 9007199254740991)."},
      {"cada_meses", "cadaMeses", past_safe, past_safe + 1, "Repetición inválida (hasta 9007199254740991)."},
  };
  testkit::Backend app;
  Json rows = Json::array();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Json row = {{"uuid", "r-" + std::to_string(i)},
                {"nombre", "Viejo"},
                {"hora", "07:00"},
                {"dias", "0111110"},
                {"aviso_min_antes", 10},
                {"fecha", "2027-01-05"},
                {"cada_dias", 0},
                {"cada_meses", 0},
                {"solo_habiles", 0}};
    row[cases[i].column] = cases[i].stored;
    rows.push_back(row);
  }
  merge_rows(app, "routines", rows);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string uuid = "r-" + std::to_string(i);
    const std::string what = std::string(c.column) + " " + c.stored.dump();
    EXPECT_EQ(column(app, "routines", c.column, uuid), c.stored) << what << ": the merge stores it as it came";
    // The edit sends the row's fields back as list_routines answers them.
    Json r;
    for (const Json& listed : app.ok("list_routines"))
      if (listed["id"] == local_id(app, "routines", uuid)) r = listed;
    Json edit = {{"id", r["id"]},
                 {"nombre", " Nuevo "},
                 {"hora", r["hora"]},
                 {"dias", r["dias"]},
                 {"avisoMinAntes", r["aviso_min_antes"]},
                 {"fecha", r["fecha"]},
                 {"cadaMeses", r["cada_meses"]},
                 {"cadaDias", r["cada_dias"]},
                 {"soloHabiles", r["solo_habiles"]}};
    EXPECT_EQ(edit[c.arg], c.stored) << what;
    app.ok("update_routine", edit);
    EXPECT_EQ(column(app, "routines", "nombre", uuid), "Nuevo") << what;
    EXPECT_EQ(column(app, "routines", c.column, uuid), c.stored) << what;
    // A new value out of form is refused as ever, and nothing is written.
    edit["nombre"] = "Otro";
    edit[c.arg] = c.other;
    EXPECT_EQ(app.err("update_routine", edit), c.error) << what;
    EXPECT_EQ(column(app, "routines", "nombre", uuid), "Nuevo") << what;
    EXPECT_EQ(column(app, "routines", c.column, uuid), c.stored) << what;
    // A row's own value is no pass for another row, nor for a new event.
    edit[c.arg] = c.stored;
    edit["id"] = 99;
    EXPECT_EQ(app.err("update_routine", edit), c.error) << what;
    edit.erase("id");
    EXPECT_EQ(app.err("add_routine", edit), c.error) << what;
  }
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM routines"), std::size(cases));
}
