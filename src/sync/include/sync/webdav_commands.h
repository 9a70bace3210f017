#pragma once
// The WebDAV commands: the stored configuration (address, user, pin and
// switch in the settings, the password in the credential store), the
// connection test and the synchronisation itself.
#include <optional>
#include <string>

#include "core/database.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "sync/webdav.h"
#include "transfer/merge.h"

namespace nuvel::sync {

inline constexpr const char* kWebdavUrlSetting = "sync_webdav_url";
inline constexpr const char* kWebdavUsuarioSetting = "sync_webdav_usuario";
inline constexpr const char* kWebdavHuellaSetting = "sync_webdav_huella";
inline constexpr const char* kWebdavActivoSetting = "sync_webdav_activo";

// What the page sees of the configuration; never the password itself.
struct VistaConfigWebdav {
  std::string url;
  std::string usuario;
  bool activo = false;          // the switch is exactly "1"
  bool tiene_password = false;  // a non-empty password is stored and readable
  std::optional<std::string> huella;
};
void to_json(OrderedJson& j, const VistaConfigWebdav& v);

Result<VistaConfigWebdav> leer_config_webdav(EstadoApp& state);
// Checks the address, then the user; stores a non-empty password before the
// settings, and clears the pin: a configuration typed by hand is checked the
// public way.
Result<void> guardar_config_webdav(EstadoApp& state, std::string url, std::string usuario,
                                   std::optional<std::string> password);
// Forgets the password first; the settings are emptied (and the switch
// turned off) only once it is gone.
Result<void> borrar_config_webdav(EstadoApp& state);
Result<void> activar_webdav(EstadoApp& state, bool activo);

// The connection of one run from the settings and the stored password. The
// caller holds the database mutex.
Result<ConfigWebdav> load_webdav_config(Database& db);

// Asks the configured folder for its properties, creating it when the server
// does not know it.
Result<void> probar_webdav(EstadoApp& state);

// Uploads this device's export sealed with the stored backup password as its
// sync file, downloads the other devices' sealed files (at most 256 and
// 64 MiB a run, the rest left for the next run, which begins where this one
// stopped; one that fails is skipped) and merges them.
Result<transfer::ResumenFusion> sincronizar_webdav(EstadoApp& state, bool automatico);

}  // namespace nuvel::sync
