#pragma once
// The stored WebDAV configuration: address, user, pin and switch in the
// settings, the password in the credential store. The commands over it are
// in sync/commands.h.
#include <optional>
#include <string>

#include "core/database.h"
#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "sync/webdav.h"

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

// The connection of one run from the settings and the stored password. The
// caller holds the database mutex.
Result<ConfigWebdav> load_webdav_config(Database& db);

}  // namespace nuvel::sync
