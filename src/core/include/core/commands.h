#pragma once
// The core's command bodies: the settings, the commands that act on the
// desktop window, and the constant answers of the commands that exist for
// mobile builds.
#include <optional>
#include <string>

#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "core/shell_inputs.h"

namespace nuvel {

Result<std::optional<std::string>> get_setting(EstadoApp& state, const std::string& key);
Result<void> set_setting(EstadoApp& state, const std::string& key, const std::string& value);

Result<void> set_titlebar_color(Window& window, const std::string& color);
Result<void> voice_typing();
// What the tray switch of Ajustes tells of the desktop: {"bandeja": whether
// it shows tray icons now, "gnome": whether it is a GNOME session}.
Result<OrderedJson> es_gnome(const AppHandle& app);
Result<bool> tiene_alarma_exacta();
Result<void> notificar_composer_enfocado(bool enfocado);
Result<void> abrir_teclado();
Result<void> abrir_ajustes_alarma_exacta();
Result<void> refrescar_widget(EstadoApp& state);
Result<OrderedJson> drenar_acciones_widget();
Result<std::nullptr_t> get_shared_text();

}  // namespace nuvel
