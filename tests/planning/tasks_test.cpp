// Task capture, the list, editing and deferral, through the dispatcher.
#include <gtest/gtest.h>

#include "test_util.h"
#include "testkit/testkit.h"

using namespace nuvel;
using planning_test::poison;
using planning_test::sql;
using testkit::query_value;

namespace {

// Adds a task through the command and hands back the id from its answer. Most callers ignore the
// result and write ids 1, 2, 3 directly, which holds because each test opens its own Backend and
// ids there start at 1.
std::int64_t add(testkit::Backend& app, const Json& args) { return app.ok("add_task", args)["id"].get<std::int64_t>(); }

}  // namespace

TEST(AddTask, AnswersTheStoredTaskWithAllElevenKeysInOrder) {
  testkit::Backend app;
  // The text is trimmed of Unicode blanks too, here a no-break space in front and an ideographic
  // space behind. The ambito keeps its own blanks: " Trabajo " comes back and is stored as it was
  // sent.
  Answer a = app.call("add_task", {{"text", "\u00a0 Escribir el informe \u3000"}, {"ambito", " Trabajo "}});
  ASSERT_TRUE(a.ok) << a.json;
  Json t = Json::parse(a.json);
  // The timestamp comes from the clock, so it is read back from the row and spliced into the
  // expected text instead of being predicted.
  const std::string created = query_value(app.db(), "SELECT created FROM tasks").get<std::string>();
  // Compared as raw text and not as parsed JSON, because parsing would hide a change in key order,
  // spacing or the way null is written. With no learned duration stored, this text is rated "alta"
  // and gets 60 minutes.
  EXPECT_EQ(a.json,
            "{\"id\":1,\"text\":\"Escribir el informe\",\"done\":false,\"es_vuro\":false,"
            "\"pospuesta\":false,\"prioridad\":false,\"esfuerzo\":\"alta\",\"duracion_est\":60,"
            "\"ambito\":\" Trabajo \",\"created\":\"" +
                created + "\",\"done_at\":null}");
  EXPECT_EQ(query_value(app.db(), "SELECT text || '|' || ambito FROM tasks"), "Escribir el informe| Trabajo ");
}

TEST(AddTask, RefusesBlankTextAndMissingArgumentsWritingNothing) {
  testkit::Backend app;
  // U+2028, the line separator, counts as a blank just like the tab and the newline, so nothing is
  // left after trimming.
  EXPECT_EQ(app.err("add_task", {{"text", " \t\n\u2028"}}), "El texto está vacío");
  const std::string missing = app.err("add_task", Json::object());
  // Only the quoted argument and command names are pinned here, so the rest of the wording may
  // change.
  EXPECT_NE(missing.find("`text`"), std::string::npos) << missing;
  EXPECT_NE(missing.find("`add_task`"), std::string::npos) << missing;
  // An ambito of the wrong kind fails the call; it is not treated as if it had been left out.
  EXPECT_FALSE(app.call("add_task", {{"text", "x"}, {"ambito", 3}}).ok);
  // One count covers the three refused calls above: none of them may leave a row behind.
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks"), 0);
}

TEST(AddTask, NullBlankAndMissingAmbitoAllStoreNull) {
  testkit::Backend app;
  // Left out, null and nothing but blanks are three spellings of one state, no ambito. Storing ""
  // for any of them would make the count below fall short of 3.
  for (const Json& args :
       {Json{{"text", "a"}}, Json{{"text", "a"}, {"ambito", nullptr}}, Json{{"text", "a"}, {"ambito", "   "}}})
    EXPECT_TRUE(app.ok("add_task", args)["ambito"].is_null()) << args.dump();
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks WHERE ambito IS NULL"), 3);
}

TEST(AddTask, TakesTheLearnedDurationUnclampedWhenItIsAStrictInteger) {
  testkit::Backend app;
  // A sign is accepted, so "+45" gives 45, but a blank on either side, a fraction or other text
  // falls back to the default of 60. The last value has twenty digits and does not fit in 64 bits,
  // so it falls back as well. 300 and -3 pass unchanged, although update_task would bring them
  // into 1 to 240.
  struct Case {
    const char* stored;
    int expected;
  } cases[] = {{"45", 45},
               {"300", 300},
               {"-3", -3},
               {"+45", 45},
               {"0", 0},
               {" 45", 60},
               {"45 ", 60},
               {"4.5", 60},
               {"abc", 60},
               {"", 60},
               {"99999999999999999999", 60}};
  for (const auto& c : cases) {
    // Each turn overwrites the same key, so a case sees only its own value. The tasks pile up,
    // which does no harm because only the answer to each new one is examined.
    app.ok("set_setting", {{"key", "learn_alta"}, {"value", c.stored}});
    EXPECT_EQ(app.ok("add_task", {{"text", "Diseñar logo"}})["duracion_est"], c.expected) << c.stored;
  }
  // These two texts are rated at other levels, whose learned values were never set. They show the
  // defaults of 5 and 20 minutes and that learn_alta does not leak into them.
  EXPECT_EQ(app.ok("add_task", {{"text", "Comprar pan"}})["duracion_est"], 5);
  EXPECT_EQ(app.ok("add_task", {{"text", "Ordenar"}})["duracion_est"], 20);
}

TEST(ListTasks, AnswersTheSameRecordTextAsCapture) {
  testkit::Backend app;
  EXPECT_EQ(app.call("list_tasks").json, "[]");
  // The quotes, the tab and the accented letter go through JSON escaping, where two separate
  // writers would be likely to differ.
  const Answer first = app.call("add_task", {{"text", "Uno \"con\" comillas\té"}, {"ambito", "Casa"}});
  const Answer second = app.call("add_task", {{"text", "dos"}});
  // The list has to be the capture answers joined by a bare comma, newest first, so a change to
  // how add_task writes a record must reach list_tasks too.
  EXPECT_EQ(app.call("list_tasks").json, "[" + second.json + "," + first.json + "]");
}

TEST(ListTasks, OpenFirstNewestFirstWithComputedDeferral) {
  testkit::Backend app;
  for (const char* text : {"uno", "dos", "tres", "cuatro"}) add(app, {{"text", text}});
  // Task 4 is the newest, so only its being finished can put it last. It is deferred as well, to
  // show that the two states are independent.
  app.ok("set_done", {{"id", 4}, {"done", true}});
  app.ok("defer_task", {{"id", 4}});
  app.ok("defer_task", {{"id", 2}});
  Json list = app.ok("list_tasks");
  ASSERT_EQ(list.size(), 4u);
  std::vector<std::int64_t> ids;
  for (const auto& t : list) ids.push_back(t["id"]);
  // Open tasks come first by descending id, then the finished one. Task 2 keeps its place between
  // 3 and 1 although it is deferred, so deferral does not affect the order.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 2, 1, 4}));
  EXPECT_EQ(list[1]["pospuesta"], true);
  EXPECT_EQ(list[3]["pospuesta"], true);  // finished and deferred today
  EXPECT_EQ(list[0]["pospuesta"], false);
  EXPECT_TRUE(list[3]["done_at"].is_string());

  // A deferral from an earlier local day has lapsed; an unreadable one reads as none.
  sql(app, "UPDATE tasks SET deferred_at = datetime('now','-2 days') WHERE id = 2");
  sql(app, "UPDATE tasks SET deferred_at = 'nunca' WHERE id = 1");
  list = app.ok("list_tasks");
  // Positions 1 and 2 are still tasks 2 and 1, because changing deferred_at does not move a row.
  EXPECT_EQ(list[1]["pospuesta"], false);
  EXPECT_EQ(list[2]["pospuesta"], false);
}

TEST(ListTasks, ALongListReusesAGivenBackBufferForExactlyItsOwnRows) {
  testkit::Backend app;
  // Each row carries 80 hex digits plus its prefix and the JSON keys, which takes 10000 rows past
  // the 2097152 bytes that 2u << 20 stands for below.
  sql(app,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
      "INSERT INTO tasks (text) SELECT 'tarea larga número ' || i || ' ' || hex(randomblob(40)) FROM n");
  // The second call sizes its buffer from the first's answer, as every
  // call after it of about that length does.
  give_back_answer_buffer(std::move(app.call("list_tasks").json));
  Answer first = app.call("list_tasks");
  ASSERT_TRUE(first.ok);
  ASSERT_GT(first.json.size(), 2u << 20);  // past what the allocator is left to reuse
  // The size and the address must be taken before the string is moved away, since its contents are
  // unspecified afterwards. The pointer is kept only to compare addresses and is never read
  // through.
  const std::size_t first_size = first.json.size();
  const char* pages = first.json.data();
  give_back_answer_buffer(std::move(first.json));

  // A shorter list in the same buffer ends where its own rows end.
  sql(app, "DELETE FROM tasks WHERE id > 3000");
  const Answer second = app.call("list_tasks");
  ASSERT_TRUE(second.ok);
  // The same address shows that the second answer was written into the buffer given back, not into
  // a new one.
  EXPECT_EQ(second.json.data(), pages);
  EXPECT_LT(second.json.size(), first_size);
  // Rows left over from the longer list would follow the closing bracket and make this parse fail.
  // The count and the two end ids then confirm rows 3000 down to 1.
  const Json list = Json::parse(second.json);
  ASSERT_EQ(list.size(), 3000u);
  EXPECT_EQ(list.front()["id"], 3000);
  EXPECT_EQ(list.back()["id"], 1);
}

TEST(ListTasks, AnUnreadableRowFailsTheWholeListWithTheColumnError) {
  testkit::Backend app;
  add(app, {{"text", "uno"}});
  // SQLite keeps text that does not look like a number as text, even in an integer column, so this
  // makes a row that the commands would not write.
  sql(app, "UPDATE tasks SET duracion_est = 'veinte'");
  // The index is the column's place in the query, counted from zero. It differs from the answer,
  // where duracion_est is the eighth key. One bad row fails the call; the list is not answered
  // without it.
  EXPECT_EQ(app.err("list_tasks"), "Invalid column type Text at index: 9, name: duracion_est");
}

TEST(UpdateTask, ClampsTheDurationAndStoresTheEffortAsItArrives) {
  testkit::Backend app;
  add(app, {{"text", "uno"}});
  // The range is 1 to 240, so 241 becomes 240 and -5 becomes 1. The two 64-bit extremes show that
  // the value is clamped at full width: narrowing it first could turn INT64_MAX into -1 and store
  // 1.
  struct Case {
    std::int64_t sent;
    std::int64_t stored;
  } cases[] = {{0, 1}, {-5, 1}, {241, 240}, {90, 90}, {INT64_MIN, 1}, {INT64_MAX, 240}};
  for (const auto& c : cases) {
    app.ok("update_task", {{"id", 1}, {"text", " nuevo "}, {"esfuerzo", "baja"}, {"duracionEst", c.sent}});
    EXPECT_EQ(query_value(app.db(), "SELECT duracion_est FROM tasks"), c.stored) << c.sent;
  }
  // The effort is not classified from the new text.
  app.ok("update_task", {{"id", 1}, {"text", "Escribir tesis"}, {"esfuerzo", "media"}, {"duracionEst", 30}});
  EXPECT_EQ(query_value(app.db(), "SELECT text || '|' || esfuerzo || '|' || duracion_est FROM tasks"),
            "Escribir tesis|media|30");
  // A blank text changes nothing, not even the effort or the minutes.
  EXPECT_EQ(app.err("update_task", {{"id", 1}, {"text", "   "}, {"esfuerzo", "x"}, {"duracionEst", 5}}),
            "El texto está vacío");
  EXPECT_EQ(query_value(app.db(), "SELECT text || '|' || esfuerzo || '|' || duracion_est FROM tasks"),
            "Escribir tesis|media|30");
  // Only set_esfuerzo tests the level.
  for (const char* esfuerzo : {"ALTA", "", "alta ", "muy alta"}) {
    // Even an empty level or one with a trailing blank is stored exactly as sent.
    app.ok("update_task", {{"id", 1}, {"text", "otro"}, {"esfuerzo", esfuerzo}, {"duracionEst", 5}});
    EXPECT_EQ(query_value(app.db(), "SELECT esfuerzo FROM tasks"), esfuerzo);
  }
  // An unknown id is not an error: the command answers null, as it does for a task that exists.
  EXPECT_TRUE(app.ok("update_task", {{"id", 99}, {"text", "x"}, {"esfuerzo", "baja"}, {"duracionEst", 5}}).is_null());
}

TEST(SetEsfuerzo, AcceptsOnlyTheThreeLevelsAndReestimatesClamped) {
  testkit::Backend app;
  add(app, {{"text", "Ordenar"}});
  for (const char* bad : {"Alta", "alta ", "muy alta", ""})
    EXPECT_EQ(app.err("set_esfuerzo", {{"id", 1}, {"esfuerzo", bad}}), "Esfuerzo inválido (baja | media | alta).");
  // The learned value is clamped here, unlike in add_task: "0" becomes 1 and "500" becomes 240.
  // Unreadable text falls back to the default of 5. The null case has to come first, because the
  // later ones leave learn_baja set.
  struct Case {
    const char* stored;  // nullptr: no learned value
    int expected;
  } cases[] = {{nullptr, 5}, {"0", 1}, {"500", 240}, {"abc", 5}, {"+30", 30}};
  for (const auto& c : cases) {
    if (c.stored) app.ok("set_setting", {{"key", "learn_baja"}, {"value", c.stored}});
    app.ok("set_esfuerzo", {{"id", 1}, {"esfuerzo", "baja"}});
    // The task was captured with the 20 minutes of its text, so 5 in the first case shows that
    // changing the level replaces the estimate too.
    EXPECT_EQ(query_value(app.db(), "SELECT esfuerzo || '|' || duracion_est FROM tasks"),
              "baja|" + std::to_string(c.expected));
  }
}

TEST(TaskFields, PriorityScopeIntentionAndFirstStep) {
  testkit::Backend app;
  add(app, {{"text", "uno"}, {"ambito", "Casa"}});
  // The note gets id 1 in its own table, the same as the task. A set_ambito that ignored the kind
  // would therefore change the wrong row, and the checks below would see it.
  app.ok("add_note", {{"text", "nota"}});
  app.ok("set_priority", {{"id", 1}, {"value", true}});
  EXPECT_EQ(app.ok("list_tasks")[0]["prioridad"], true);
  app.ok("set_priority", {{"id", 1}, {"value", false}});
  EXPECT_EQ(app.ok("list_tasks")[0]["prioridad"], false);

  app.ok("set_ambito", {{"kind", "note"}, {"id", 1}, {"ambito", " Trabajo"}});
  EXPECT_EQ(query_value(app.db(), "SELECT ambito FROM journal"), " Trabajo");
  EXPECT_EQ(query_value(app.db(), "SELECT ambito FROM tasks"), "Casa");  // not the task of that id
  app.ok("set_ambito", {{"kind", "task"}, {"id", 1}, {"ambito", "  "}});
  EXPECT_TRUE(query_value(app.db(), "SELECT ambito FROM tasks").is_null());
  // "event" reaches the journal just as "note" does, and leaving ambito out clears it.
  app.ok("set_ambito", {{"kind", "event"}, {"id", 1}});
  EXPECT_TRUE(query_value(app.db(), "SELECT ambito FROM journal").is_null());

  // The step is trimmed before it is stored, unlike the ambito above.
  app.ok("set_first_step", {{"id", 1}, {"step", " Abrir el documento "}});
  app.ok("set_intencion", {{"id", 1}, {"intencion", "mañana"}});
  EXPECT_EQ(query_value(app.db(), "SELECT primer_paso || '|' || intencion FROM tasks"), "Abrir el documento|mañana");
  app.ok("set_first_step", {{"id", 1}, {"step", " \t"}});
  app.ok("set_intencion", {{"id", 1}, {"intencion", ""}});
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks WHERE primer_paso IS NULL AND intencion IS NULL"), 1);
}

TEST(Deferral, DeferUndeferAndDeferAll) {
  testkit::Backend app;
  // The ids follow the order of these texts, 1 to 7, and each text names the state its task is
  // given below. Task 5, "nunca", is left as it was created, never deferred.
  for (const char* text : {"mision", "hecha", "hoy", "ayer", "nunca", "mañana", "ilegible"}) add(app, {{"text", text}});
  app.ok("set_vuro", {{"id", 1}});
  app.ok("set_done", {{"id", 2}, {"done", true}});
  Database& db = app.db();
  // Task 3 was deferred at the start of today's local date.
  sql(app, "UPDATE tasks SET deferred_at = datetime('now','localtime','start of day','utc') WHERE id = 3");
  sql(app, "UPDATE tasks SET deferred_at = datetime('now', '-1 day') WHERE id = 4");
  sql(app, "UPDATE tasks SET deferred_at = datetime('now', '+3 days') WHERE id = 6");
  sql(app, "UPDATE tasks SET deferred_at = 'ayer' WHERE id = 7");
  // Taken before the command runs, so that a rewritten timestamp shows up as a difference.
  const Json before3 = query_value(db, "SELECT deferred_at FROM tasks WHERE id = 3");
  const Json before6 = query_value(db, "SELECT deferred_at FROM tasks WHERE id = 6");

  app.ok("defer_all_tasks");
  EXPECT_TRUE(query_value(db, "SELECT deferred_at FROM tasks WHERE id = 1").is_null());  // the mission
  EXPECT_TRUE(query_value(db, "SELECT deferred_at FROM tasks WHERE id = 2").is_null());  // finished
  EXPECT_EQ(query_value(db, "SELECT deferred_at FROM tasks WHERE id = 3"), before3);
  // A deferral dated in the future counts as still standing, so it is neither renewed nor pulled
  // back to now.
  EXPECT_EQ(query_value(db, "SELECT deferred_at FROM tasks WHERE id = 6"), before6);
  // The five seconds leave room for the time between the command's stamp and this query's own
  // "now".
  EXPECT_EQ(
      query_value(db,
                  "SELECT count(*) FROM tasks WHERE id IN (4, 5, 7) AND deferred_at >= datetime('now', '-5 seconds')"),
      3);

  app.ok("undefer_task", {{"id", 4}});
  EXPECT_TRUE(query_value(db, "SELECT deferred_at FROM tasks WHERE id = 4").is_null());
  app.ok("defer_task", {{"id", 2}});  // whatever its state
  // The finished task sorts last, so back() is task 2. defer_all_tasks had skipped it, but the
  // command for a single task does not look at its state.
  EXPECT_EQ(app.ok("list_tasks").back()["pospuesta"], true);
}

TEST(DeleteTask, RemovesOnlyTheTaskAndAnswersNullForUnknownIds) {
  testkit::Backend app;
  add(app, {{"text", "uno"}});
  app.ok("record_session", {{"taskId", 1}, {"minutes", 25}});
  app.ok("record_tramo_trabajo", {{"taskId", 1}, {"minutes", 5}});
  // An unknown id gets the same answer as a real deletion, so a caller can't tell the two apart.
  EXPECT_EQ(app.call("delete_task", {{"id", 77}}).json, "null");
  EXPECT_EQ(app.call("delete_task", {{"id", 1}}).json, "null");
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) FROM tasks"), 0);
  // One focus session and one stretch of work make 2: the time recorded for a task outlives the
  // task.
  EXPECT_EQ(
      query_value(app.db(), "SELECT (SELECT count(*) FROM focus_sessions) + (SELECT count(*) FROM tramos_trabajo)"), 2);
}

TEST(PlanningArguments, KindsAreCheckedBeforeTheBodyRuns) {
  testkit::Backend app;
  add(app, {{"text", "uno"}});
  // Each case breaks one argument: a number for a boolean, text for an id, a fraction, a fraction
  // that happens to be whole, and a missing key. 7.0 is refused because the kind is judged by how
  // the number is written, not by its value.
  for (const Json& args : {Json{{"id", 1}, {"done", 1}}, Json{{"id", "7"}, {"done", true}},
                           Json{{"id", 7.5}, {"done", true}}, Json{{"id", 7.0}, {"done", true}}, Json{{"id", 1}}}) {
    EXPECT_FALSE(app.call("set_done", args).ok) << args.dump();
  }
  // Two of the calls above name the task that exists, so this shows that they were stopped before
  // changing it.
  EXPECT_EQ(query_value(app.db(), "SELECT done FROM tasks"), 0);
  EXPECT_TRUE(app.ok("set_done", {{"id", 1}, {"done", true}, {"extra", "ignored"}}).is_null());
  // The routine's date is a required text: null is not the routine without a date.
  EXPECT_FALSE(app.call("add_routine", {{"nombre", "a"},
                                        {"hora", "08:00"},
                                        {"dias", "diario"},
                                        {"avisoMinAntes", 0},
                                        {"fecha", nullptr},
                                        {"cadaMeses", 0},
                                        {"cadaDias", 0},
                                        {"soloHabiles", false}})
                   .ok);
  // Command names are matched with their case.
  EXPECT_FALSE(app.call("Add_task", {{"text", "x"}}).ok);
}

TEST(PlanningArguments, ChecksThatNeedNoDatabaseAnswerEvenWhenTheLockIsPoisoned) {
  testkit::Backend app;
  poison(app);
  // These four refusals keep their own messages, so the check on the argument has to come before
  // the lock is taken. Moving it after would turn them into the poisoned lock error.
  EXPECT_EQ(app.err("add_task", {{"text", " "}}), "El texto está vacío");
  EXPECT_EQ(app.err("add_note", {{"text", " "}}), "La nota está vacía");
  EXPECT_EQ(app.err("set_esfuerzo", {{"id", 1}, {"esfuerzo", "x"}}), "Esfuerzo inválido (baja | media | alta).");
  EXPECT_EQ(app.err("add_horario", {{"nombre", ""}, {"dias", "{}"}, {"color", ""}}), "El horario necesita un nombre");
  for (const char* name : {"list_tasks", "get_vuro", "defer_all_tasks", "list_routines", "list_horarios"})
    EXPECT_EQ(app.err(name), "poisoned lock: another task failed inside") << name;
  // With a usable text the same command gets past its check and meets the lock.
  EXPECT_EQ(app.err("add_task", {{"text", "x"}}), "poisoned lock: another task failed inside");
}
