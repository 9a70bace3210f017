#include "core/commands.h"

#include <cstdlib>
#include <optional>

namespace nuvel {
namespace {

bool is_char_boundary(std::string_view s, std::size_t i) {
  return i == s.size() || (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80);
}

// One colour byte from two text bytes: hexadecimal digits with an optional
// leading '+'; a pair that is missing, cuts a character or does not read
// counts 0.
std::uint32_t hex_pair(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || !is_char_boundary(s, at) || !is_char_boundary(s, at + 2)) return 0;
  std::string_view pair = s.substr(at, 2);
  if (pair.front() == '+') pair.remove_prefix(1);
  if (pair.empty()) return 0;
  std::uint32_t value = 0;
  for (char c : pair) {
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return 0;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Under a GNOME session the tray needs an extension.
bool gnome_session() {
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  if (!desktop) return false;
  std::string_view names(desktop);
  while (!names.empty()) {
    auto colon = names.find(':');
    std::string_view name = names.substr(0, colon);
    if (name.size() == 5) {
      std::string upper(name);
      for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper == "GNOME") return true;
    }
    if (colon == std::string_view::npos) break;
    names.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

std::uint32_t titlebar_colorref(std::string_view color) {
  if (color == "default") return 0xFFFFFFFFu;
  while (!color.empty() && color.front() == '#') color.remove_prefix(1);
  return hex_pair(color, 0) + hex_pair(color, 2) * 256u + hex_pair(color, 4) * 65536u;
}

Result<void> set_titlebar_color(Window& window, const std::string& color) {
  window.set_caption_color(titlebar_colorref(color)).ok();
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
  answer["gnome"] = gnome_session();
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
