/*
 * Keeps the WebDAV address, user, active flag and certificate pin in the database settings, and
 * the password in the credential store. The commands lock the database themselves, while
 * load_webdav_config works on a database its caller has already locked. The view for display tells
 * only whether a password exists; the password itself leaves the store only in the ConfigWebdav
 * built for a client.
 */
#include "core/record_json.h"
#include "core/settings.h"
#include "core/text.h"
#include "credentials/store.h"
#include "sync/commands.h"

namespace nuvel::sync {

void to_json(OrderedJson& j, const VistaConfigWebdav& v) {
  static constexpr std::tuple fields{
      Field{"url", &VistaConfigWebdav::url},       Field{"usuario", &VistaConfigWebdav::usuario},
      Field{"activo", &VistaConfigWebdav::activo}, Field{"tiene_password", &VistaConfigWebdav::tiene_password},
      Field{"huella", &VistaConfigWebdav::huella},
  };
  fields_to_json(j, v, fields);
}

Result<VistaConfigWebdav> leer_config_webdav(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  VistaConfigWebdav view;
  auto huella = read_setting(**db, kWebdavHuellaSetting);
  // Clearing a pin writes an empty text, so empty and absent both have to read as no pin.
  if (huella && !huella->empty()) view.huella = std::move(huella);
  view.url = read_setting(**db, kWebdavUrlSetting).value_or("");
  view.usuario = read_setting(**db, kWebdavUsuarioSetting).value_or("");
  // A setting never written compares unequal to "1" and so reads as inactive.
  view.activo = read_setting(**db, kWebdavActivoSetting) == "1";
  // Only whether one is there: a store that does not answer counts as none.
  auto password = credentials::read_credential(credentials::kWebdavPasswordEntry);
  view.tiene_password = password && password->has_value() && !(*password)->empty();
  return view;
}

Result<void> guardar_config_webdav(EstadoApp& state, std::string url, std::string usuario,
                                   std::optional<std::string> password) {
  auto address = check_webdav_url(url);
  if (!address) return address.error();
  const std::string_view user = trim(usuario);
  if (user.empty()) return Error(kWebdavNoCredentialsText);
  // A null or empty password keeps the stored one. A store failure returns here, before any
  // setting has changed.
  if (password && !password->empty())
    NUVEL_TRY(credentials::write_credential(credentials::kWebdavPasswordEntry, *password));

  auto db = state.database.lock();
  if (!db) return db.error();
  // A failed write is passed over, as every settings write of these commands.
  write_setting(**db, kWebdavUrlSetting, *address);
  write_setting(**db, kWebdavUsuarioSetting, user);
  // Every save drops the pin, even for the same address: later clients check chain and host name
  // until a pin is stored again.
  write_setting(**db, kWebdavHuellaSetting, "");
  return success();
}

Result<void> borrar_config_webdav(EstadoApp& state) {
  NUVEL_TRY(credentials::delete_credential(credentials::kWebdavPasswordEntry));
  auto db = state.database.lock();
  if (!db) return db.error();
  write_setting(**db, kWebdavUrlSetting, "");
  write_setting(**db, kWebdavUsuarioSetting, "");
  write_setting(**db, kWebdavActivoSetting, "0");
  write_setting(**db, kWebdavHuellaSetting, "");
  return success();
}

Result<void> activar_webdav(EstadoApp& state, bool activo) {
  auto db = state.database.lock();
  if (!db) return db.error();
  write_setting(**db, kWebdavActivoSetting, activo ? "1" : "0");
  return success();
}

Result<ConfigWebdav> load_webdav_config(Database& db) {
  const std::string url = read_setting(db, kWebdavUrlSetting).value_or("");
  const std::string usuario = read_setting(db, kWebdavUsuarioSetting).value_or("");
  auto password = credentials::read_credential(credentials::kWebdavPasswordEntry);
  // Unlike in the view, a store that fails is an error here, not a missing password.
  if (!password) return password.error();
  std::optional<std::string> huella = read_setting(db, kWebdavHuellaSetting);
  // An empty pin left in place would fail parse_huella for lack of digits, and
  // WebdavClient::create would refuse the configuration.
  if (huella && huella->empty()) huella.reset();
  return new_config_webdav(url, usuario, password->value_or(""), std::move(huella));
}

}  // namespace nuvel::sync
