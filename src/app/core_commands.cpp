/*
 * Registers the commands for settings, the window and the surrounding system. Each row ties a name
 * to its function and the inputs it takes: stored state, the window, the app, named arguments or
 * nothing. Only get_shared_text is added as Mode::Async; the other rows are Mode::Sync.
 */
#include "app/command_table.h"
#include "core/commands.h"

namespace nuvel {

void add_core_commands(CommandTable& t) {
  t.add("get_setting", Mode::Sync, get_setting, in::state, in::text("key"));
  t.add("set_setting", Mode::Sync, set_setting, in::state, in::text("key"), in::text("value"));
  t.add("set_titlebar_color", Mode::Sync, set_titlebar_color, in::window, in::text("color"));
  t.add("voice_typing", Mode::Sync, voice_typing);
  t.add("abrir_teclado", Mode::Sync, abrir_teclado);
  t.add("abrir_ajustes_alarma_exacta", Mode::Sync, abrir_ajustes_alarma_exacta);
  t.add("notificar_composer_enfocado", Mode::Sync, notificar_composer_enfocado, in::boolean("enfocado"));
  t.add("refrescar_widget", Mode::Sync, refrescar_widget, in::state);
  t.add("drenar_acciones_widget", Mode::Sync, drenar_acciones_widget);
  t.add("get_shared_text", Mode::Async, get_shared_text);
  t.add("es_gnome", Mode::Sync, es_gnome, in::app);
  t.add("tiene_alarma_exacta", Mode::Sync, tiene_alarma_exacta);
}

}  // namespace nuvel
