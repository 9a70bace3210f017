#include "app/command_table.h"
#include "sync/credentials.h"
#include "sync/webdav_commands.h"

namespace nuvel {

void add_sync_commands(CommandTable& t) {
  t.add("leer_config_webdav", Mode::Sync, sync::leer_config_webdav, in::state);
  t.add("guardar_config_webdav", Mode::Sync, sync::guardar_config_webdav, in::state, in::text("url"),
        in::text("usuario"), in::optional_text("password"));
  t.add("borrar_config_webdav", Mode::Sync, sync::borrar_config_webdav, in::state);
  t.add("activar_webdav", Mode::Sync, sync::activar_webdav, in::state, in::boolean("activo"));
  t.add("probar_webdav", Mode::Async, sync::probar_webdav, in::state);
  t.add("sincronizar_webdav", Mode::Async, sync::sincronizar_webdav, in::state, in::boolean("automatico"));
  t.add("leer_password_backup", Mode::Sync, sync::leer_password_backup);
  t.add("guardar_password_backup", Mode::Sync, sync::guardar_password_backup, in::text("password"));
  t.add("borrar_password_backup", Mode::Sync, sync::borrar_password_backup);
}

}  // namespace nuvel
