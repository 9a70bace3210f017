// The command table held against the command interface the page is written
// for: 81 commands by exact name, each in its mode. A row the page can never
// reach (a misspelt name), a missing row or one in the wrong mode fails here,
// and every row is called once to show that it answers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/command_table.h"
#include "testkit/testkit.h"

using namespace nuvel;

namespace {

// One line of names per subsystem, in the order of the command table.
// clang-format off
const std::set<std::string> kInterface = {
    // the core and the desktop
    "get_setting", "set_setting", "set_titlebar_color", "voice_typing", "abrir_teclado",
    "abrir_ajustes_alarma_exacta", "notificar_composer_enfocado", "refrescar_widget", "drenar_acciones_widget",
    "get_shared_text", "es_gnome", "tiene_alarma_exacta",
    // planning
    "add_task", "list_tasks", "update_task", "set_done", "delete_task", "defer_task", "undefer_task",
    "defer_all_tasks", "set_esfuerzo", "set_priority", "set_ambito", "set_intencion", "set_first_step", "set_vuro",
    "get_vuro", "clear_vuro", "next_task", "record_session", "record_tramo_trabajo", "record_actual_time",
    "add_routine", "update_routine", "toggle_routine", "delete_routine", "list_routines", "attend_routine",
    "add_horario", "update_horario", "delete_horario", "list_horarios", "add_note", "add_mood", "list_activity",
    "delete_activity", "delete_old_done", "titulo_para_url",
    // gamification and stories
    "award", "get_gamification", "unlock_logro", "list_hitos", "reset_progreso", "reset_historia",
    "list_theme_packages", "historia_instalada", "quitar_historia",
    // transfer
    "export_data", "import_data", "export_to_file", "import_from_file", "check_import_file",
    "listar_respaldos_locales", "restaurar_respaldo_local", "sincronizar_carpeta",
    // sync
    "leer_config_webdav", "guardar_config_webdav", "borrar_config_webdav", "activar_webdav", "probar_webdav",
    "sincronizar_webdav", "leer_password_backup", "guardar_password_backup", "borrar_password_backup",
    "activar_servidor_local", "desactivar_servidor_local", "estado_servidor_local", "generar_codigo_pareo_local",
    "aplicar_codigo_pareo_local", "aplicar_pareo_descubierto", "buscar_servidores_locales",
};
// clang-format on

// These run on the asynchronous runtime; every other command runs to its end
// on the window's thread.
const std::set<std::string> kAsynchronous = {
    "probar_webdav",
    "sincronizar_webdav",
    "activar_servidor_local",
    "desactivar_servidor_local",
    "estado_servidor_local",
    "generar_codigo_pareo_local",
    "buscar_servidores_locales",
    "titulo_para_url",
    "get_shared_text",
    "export_data",
    "import_data",
    "export_to_file",
    "import_from_file",
    "check_import_file",
    "sincronizar_carpeta",
};

TEST(CommandTable, HoldsOnlyInterfaceCommandsInTheirMode) {
  auto table = build_command_table();
  const auto names = table.names();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), kInterface);
  for (const auto& name : names)
    EXPECT_EQ(table.find(name)->mode, kAsynchronous.count(name) ? Mode::Async : Mode::Sync) << name;
}

TEST(CommandTable, EveryRowAnswersACallWithoutArguments) {
  testkit::Backend app;
  for (const auto& name : app.table().names()) {
    Answer answer = app.call(name);
    ASSERT_TRUE(answer.ok || answer.json.front() == '"') << name << ": " << answer.json;
    EXPECT_EQ(answer.json.find("internal error"), std::string::npos) << name << ": " << answer.json;
    EXPECT_EQ(answer.json.find("not found"), std::string::npos) << name << ": " << answer.json;
  }
}

}  // namespace
