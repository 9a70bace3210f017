// Schedules: the commands, the HH:MM rule and the strict `dias` reading.
#include <gtest/gtest.h>

#include "horarios.h"
#include "testkit/testkit.h"

using namespace nuvel;
using testkit::query_value;

TEST(Horarios, AddUpdateDeleteAndList) {
  testkit::Backend app;
  EXPECT_EQ(app.ok("list_horarios"), Json::array());
  const std::string work = R"({"1":{"i":"09:00","f":"17:00"},"5":{"i":"09:00","f":"14:00"}})";
  app.ok("add_horario", {{"nombre", "  Trabajo \t"}, {"dias", work}, {"color", "#3b82f6"}});
  app.ok("add_horario", {{"nombre", "Casa"}, {"dias", "{}"}, {"color", "#A0b1C2"}});
  // Compares the raw answer, which also fixes the member order. `dias` travels as a string holding
  // JSON, so `dump()` adds the quotes and escapes around `work`. The stored name has lost its
  // outer blanks and tab, while the colour keeps its mixed case.
  EXPECT_EQ(app.call("list_horarios").json,
            R"([{"id":1,"nombre":"Trabajo","dias":)" + Json(work).dump() +
                R"(,"color":"#3b82f6"},{"id":2,"nombre":"Casa","dias":"{}","color":"#A0b1C2"}])");

  app.ok("add_task", {{"text", "x"}, {"ambito", "Trabajo"}});
  app.ok("update_horario", {{"id", 1}, {"nombre", "Oficina"}, {"dias", "[]"}, {"color", "#000000"}});
  EXPECT_EQ(app.ok("list_horarios")[0]["nombre"], "Oficina");
  EXPECT_EQ(app.ok("list_horarios")[0]["dias"], "[]");                      // stored as sent, never checked
  EXPECT_EQ(query_value(app.db(), "SELECT ambito FROM tasks"), "Trabajo");  // ámbitos keep the old name

  // An id that matches no row is answered with null, not an error, for both update and delete.
  EXPECT_TRUE(app.ok("update_horario", {{"id", 9}, {"nombre", "x"}, {"dias", "{}"}, {"color", "#000000"}}).is_null());
  EXPECT_TRUE(app.ok("delete_horario", {{"id", 9}}).is_null());
  app.ok("delete_horario", {{"id", 1}});
  EXPECT_EQ(app.ok("list_horarios").size(), 1u);
}

TEST(Horarios, ABlankNameOrAColourNotWrittenRrggbbIsRefusedWithoutWriting) {
  testkit::Backend app;
  app.ok("add_horario", {{"nombre", "Casa"}, {"dias", "{}"}, {"color", "#ffffff"}});
  // The name is checked first.
  EXPECT_EQ(app.err("add_horario", {{"nombre", " \u3000 "}, {"dias", "{}"}, {"color", "x"}}),
            "El horario necesita un nombre");
  // Id 1 exists and the colour is well formed, so the empty name alone causes this refusal.
  EXPECT_EQ(app.err("update_horario", {{"id", 1}, {"nombre", ""}, {"dias", "{}"}, {"color", "#000000"}}),
            "El horario necesita un nombre");
  // Several entries have the right length of seven and fail on one character: "3b82f6a" has no
  // '#', and "#3b82fg" ends in a non-hex digit. "#3b82f6 " shows that the colour is not trimmed,
  // unlike the name.
  for (const char* color : {"x", "", "#fff", "#0000000", "3b82f6a", "#3b82fg", "#3b82f6 ", "red"}) {
    EXPECT_EQ(app.err("add_horario", {{"nombre", "Otro"}, {"dias", "{}"}, {"color", color}}),
              "Color inválido (#rrggbb).")
        << color;
    EXPECT_EQ(app.err("update_horario", {{"id", 1}, {"nombre", "Otro"}, {"dias", "{}"}, {"color", color}}),
              "Color inválido (#rrggbb).")
        << color;
  }
  // One string covers the row count, name and colour, so a stray insert or a partial update from
  // any refused call would change it.
  EXPECT_EQ(query_value(app.db(), "SELECT count(*) || nombre || color FROM horarios"), "1Casa#ffffff");
}

TEST(Horarios, AnUnreadableRowFailsTheWholeList) {
  testkit::Backend app;
  app.ok("add_horario", {{"nombre", "Casa"}, {"dias", "{}"}, {"color", "#ffffff"}});
  // SQLite keeps a blob as a blob even in a text column, so the read meets a type it cannot take
  // as a string. The index in the message counts from zero.
  ASSERT_TRUE(app.db().execute("UPDATE horarios SET color = x'07'").ok());
  EXPECT_EQ(app.err("list_horarios"), "Invalid column type Blob at index: 3, name: color");
}

// The result is hours * 60 + minutes, with a part that does not parse counting as 0: "07:xx" gives
// 420. Without a colon the whole text gives 0, so "9" is not 540. Signs are accepted, so "-1:30"
// is -60 + 30 = -30. Results out of range saturate: 153722867280912930 * 60 + 7 is exactly
// INT64_MAX, while -153722867280912931 * 60 falls below INT64_MIN and stops there.
TEST(ParseHhmm, MinutesSinceMidnightWithUnreadablePartsAsZero) {
  struct Case {
    const char* text;
    std::int64_t minutes;
  } cases[] = {
      {"09:30", 570},
      {"9:5", 545},
      {"24:00", 1440},
      {"9", 0},
      {"ab:15", 15},
      {" 9:00", 0},
      {"-1:30", -30},
      {"10:30:59", 630},
      {"", 0},
      {"07:45", 465},
      {"23:59", 1439},
      {"07:xx", 420},
      {"+1:+1", 61},
      {":", 0},
      {"1: 5", 60},
      {"-:5", 5},
      {"153722867280912930:7", INT64_MAX},
      {"-153722867280912931:0", INT64_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(planning::parse_hhmm(c.text), c.minutes) << '"' << c.text << '"';
}

TEST(ReadDias, AcceptsSlotObjectsAndPairsRefusesEverythingElse) {
  using planning::read_dias;
  // Blanks around the document and unknown members are accepted. The "i" nested inside "nota" must
  // not be taken for the slot's own start.
  auto week = read_dias(R"( {"3":{"i":"22:00","f":"06:00","nota":{"x":[1,{"i":2}]}},"0":["08:00","09:00"]} )");
  ASSERT_TRUE(week);
  ASSERT_EQ(week->size(), 2u);
  EXPECT_EQ(week->at("3").i, "22:00");
  EXPECT_EQ(week->at("3").f, "06:00");
  EXPECT_EQ(week->at("0").i, "08:00");
  EXPECT_EQ(week->at("0").f, "09:00");

  auto later = read_dias(R"({"1":{"i":"a","f":"b"},"1":{"f":"d","i":"c"}})");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->at("1").i, "c");  // a key given twice keeps its later slot
  // An empty week is a successful reading with no slots, distinct from a refusal.
  EXPECT_EQ(read_dias("{}")->size(), 0u);
  // Only the shape is checked here: the times may be empty or meaningless strings.
  EXPECT_EQ(read_dias(R"({"x":{"i":"","f":"","otro":null}})")->at("x").i, "");

  // A repeated "i" inside one slot is refused, although a repeated day key is accepted above.
  // Arrays need exactly two strings, and nothing but blanks may surround the object, so a byte
  // order mark or a trailing comment fails.
  for (const char* bad : {
           R"({"3":{"i":"22:00"}})",           // no end
           R"({"3":{"i":2200,"f":"06:00"}})",  // a number
           R"({"3":{"i":"22:00","f":null}})",
           R"({"3":{"i":"22:00","i":"23:00","f":"06:00"}})",  // a member twice
           R"([])",
           R"("{}")",
           R"(null)",
           "",
           "   ",
           R"({"3":["22:00"]})",
           R"({"3":["22:00","06:00","x"]})",
           R"({"3":["22:00",6]})",
           R"({"3":"22:00-06:00"})",
           R"({"3":null})",
           R"({"3":{"i":{"h":22},"f":"06:00"}})",
           R"({} {})",
           R"({}x)",
           R"({"3":{"i":"a","f":"b"})",
           "\xEF\xBB\xBF{}",
           R"({"3":{"i":"a","f":"b"}} // x)",
       }) {
    EXPECT_FALSE(read_dias(bad)) << bad;
  }
}
