/*
 * Calls desktop commands by name through the test backend, where the ones used here answer null or
 * a constant, and calls es_gnome directly to check that its answer follows two fields of the
 * handle.
 */
#include <gtest/gtest.h>

#include "core/commands.h"
#include "testkit/testkit.h"

using namespace nuvel;

TEST(DesktopCommands, ConstantAnswersAndTheWindowDouble) {
  testkit::Backend app;
  EXPECT_TRUE(app.ok("set_titlebar_color", {{"color", "#1c1c1a"}}).is_null());
  EXPECT_NE(app.err("set_titlebar_color", Json::object()).find("`color`"), std::string::npos);
  EXPECT_TRUE(app.ok("voice_typing").is_null());
  EXPECT_TRUE(app.ok("abrir_teclado").is_null());
  EXPECT_TRUE(app.ok("abrir_ajustes_alarma_exacta").is_null());
  EXPECT_TRUE(app.ok("notificar_composer_enfocado", {{"enfocado", true}}).is_null());
  // The number 1 does not stand for true: this argument must be a JSON boolean.
  EXPECT_FALSE(app.call("notificar_composer_enfocado", {{"enfocado", 1}}).ok);
  EXPECT_TRUE(app.ok("refrescar_widget").is_null());
  EXPECT_TRUE(app.ok("get_shared_text").is_null());
  EXPECT_EQ(app.ok("tiene_alarma_exacta"), true);
  // Asked twice because a first drain must not change what the second one answers.
  for (int i = 0; i < 2; ++i) {
    auto answer = app.call("drenar_acciones_widget");
    EXPECT_EQ(answer.json,
              "{\"capturar\":false,\"completadas\":[],\"ir_a\":null,\"sesion_iniciar\":false,"
              "\"sesion_otra\":false,\"sesion_terminar\":false}");
  }
}

TEST(DesktopCommands, EsGnomeTellsWhatTheShellKnowsOfTheDesktop) {
  // A bare handle is enough here; its defaults mean a tray shown and no GNOME session.
  AppHandle app;
  EXPECT_EQ(es_gnome(app)->dump(), "{\"bandeja\":true,\"gnome\":false}");
  app.tray_shown = false;
  app.gnome_session = true;
  EXPECT_EQ(es_gnome(app)->dump(), "{\"bandeja\":false,\"gnome\":true}");
}
