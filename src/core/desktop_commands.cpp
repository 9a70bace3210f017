#include "core/commands.h"

namespace nuvel {

// Each platform's window reads the colour in its own way; the Linux one keeps
// the system title bar's own colours.
Result<void> set_titlebar_color(Window& window, const std::string& color) {
  window.set_caption_color(color);
  return success();
}

// The system's voice typing has no counterpart on the Linux desktops we
// support; the call succeeds and does nothing.
Result<void> voice_typing() { return success(); }

// The settings screen shows a hint for GNOME, whose tray needs an extension,
// and says when the desktop shows no tray icons at all, where closing the
// window with the tray switch on minimises it instead.
Result<OrderedJson> es_gnome(const AppHandle& app) {
  OrderedJson answer;
  answer["bandeja"] = app.tray_shown.load();
  answer["gnome"] = app.gnome_session;
  return answer;
}

Result<bool> tiene_alarma_exacta() { return true; }
Result<void> notificar_composer_enfocado(bool) { return success(); }
Result<void> abrir_teclado() { return success(); }
Result<void> abrir_ajustes_alarma_exacta() { return success(); }

Result<void> refrescar_widget(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return success();
}

Result<OrderedJson> drenar_acciones_widget() {
  OrderedJson actions;
  actions["capturar"] = false;
  actions["completadas"] = OrderedJson::array();
  actions["ir_a"] = nullptr;
  actions["sesion_iniciar"] = false;
  actions["sesion_otra"] = false;
  actions["sesion_terminar"] = false;
  return actions;
}

Result<std::nullptr_t> get_shared_text() { return nullptr; }

}  // namespace nuvel
