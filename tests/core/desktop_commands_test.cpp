#include <gtest/gtest.h>

#include <cstdlib>

#include "core/commands.h"
#include "testkit/testkit.h"

using namespace nuvel;

TEST(TitlebarColor, ReadsPageColoursAsColorref) {
  struct Case {
    const char* color;
    std::uint32_t value;
  } cases[] = {
      {"#ff8000", 0x000080FF},
      {"ff8000", 0x000080FF},
      {"##ff8000", 0x000080FF},
      {"default", 0xFFFFFFFF},
      {"Default", 0x00FADE},
      {"#abc", 0x0000AB},
      {"", 0},
      {"#", 0},
      {"#ff8000aa", 0x000080FF},
      {"+f+f+f", 0x0F0F0F},
      {"#f7f6f3", 0x00F3F6F7},
      {"\xC3\xA1"
       "bcdef",
       0x00DEBC00},  // a two-byte letter: its pair reads 0, the rest as usual
      {"a\xC3\xA1"
       "cdef",
       0x00DE0000},  // both first pairs would cut the letter
      {"zz8000", 0x00008000},
      {"-f0000", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(titlebar_colorref(c.color), c.value) << c.color;
}

TEST(DesktopCommands, ConstantAnswersAndTheWindowDouble) {
  testkit::Backend app;
  EXPECT_TRUE(app.ok("set_titlebar_color", {{"color", "#1c1c1a"}}).is_null());
  EXPECT_NE(app.err("set_titlebar_color", Json::object()).find("`color`"), std::string::npos);
  EXPECT_TRUE(app.ok("voice_typing").is_null());
  EXPECT_TRUE(app.ok("abrir_teclado").is_null());
  EXPECT_TRUE(app.ok("abrir_ajustes_alarma_exacta").is_null());
  EXPECT_TRUE(app.ok("notificar_composer_enfocado", {{"enfocado", true}}).is_null());
  EXPECT_FALSE(app.call("notificar_composer_enfocado", {{"enfocado", 1}}).ok);
  EXPECT_TRUE(app.ok("refrescar_widget").is_null());
  EXPECT_TRUE(app.ok("get_shared_text").is_null());
  EXPECT_EQ(app.ok("tiene_alarma_exacta"), true);
  for (int i = 0; i < 2; ++i) {
    auto answer = app.call("drenar_acciones_widget");
    EXPECT_EQ(answer.json,
              "{\"capturar\":false,\"completadas\":[],\"ir_a\":null,\"sesion_iniciar\":false,"
              "\"sesion_otra\":false,\"sesion_terminar\":false}");
  }
}

TEST(DesktopCommands, EsGnomeTellsTheSessionAndWhetherTheDesktopShowsTrayIcons) {
  struct Case {
    const char* desktop;
    bool gnome;
  } cases[] = {
      {"GNOME", true}, {"ubuntu:GNOME", true},           {"gnome", true},
      {"KDE", false},  {"GNOME-Flashback:Unity", false}, {"", false},
  };
  const char* saved = std::getenv("XDG_CURRENT_DESKTOP");
  std::string saved_value = saved ? saved : "";
  AppHandle app;
  for (const auto& c : cases) {
    setenv("XDG_CURRENT_DESKTOP", c.desktop, 1);
    EXPECT_EQ(es_gnome(app)->at("gnome"), c.gnome) << c.desktop;
  }
  unsetenv("XDG_CURRENT_DESKTOP");
  EXPECT_EQ(es_gnome(app)->dump(), "{\"bandeja\":true,\"gnome\":false}");
  app.tray_shown = false;
  EXPECT_EQ(es_gnome(app)->dump(), "{\"bandeja\":false,\"gnome\":false}");
  if (saved) setenv("XDG_CURRENT_DESKTOP", saved_value.c_str(), 1);
}
