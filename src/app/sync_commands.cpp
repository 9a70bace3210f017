/*
 * Adds the synchronisation commands to the program's command table: WebDAV, the backup password,
 * the local server and its pairing. Each row joins the name a command is called by, its mode, the
 * function that answers it and the inputs declared for that function. Registering runs none of
 * them.
 */
#include "app/command_table.h"
#include "sync/commands.h"

namespace nuvel {

void add_sync_commands(CommandTable& t) {
  t.add("leer_config_webdav", Mode::Sync, sync::leer_config_webdav, in::state);
  t.add("guardar_config_webdav", Mode::Sync, sync::guardar_config_webdav, in::state, in::text("url"),
        in::text("usuario"), in::optional_text("password"));
  t.add("borrar_config_webdav", Mode::Sync, sync::borrar_config_webdav, in::state);
  t.add("activar_webdav", Mode::Sync, sync::activar_webdav, in::state, in::boolean("activo"));
  t.add("probar_webdav", Mode::Async, sync::probar_webdav, in::state);
  t.add("sincronizar_webdav", Mode::Async, sync::sincronizar_webdav, in::state, in::boolean("automatico"));
  // The three backup password commands take no in::state, unlike the WebDAV rows above them.
  t.add("leer_password_backup", Mode::Sync, sync::leer_password_backup);
  t.add("guardar_password_backup", Mode::Sync, sync::guardar_password_backup, in::text("password"));
  t.add("borrar_password_backup", Mode::Sync, sync::borrar_password_backup);
  t.add("activar_servidor_local", Mode::Async, sync::activar_servidor_local, in::state, in::app);
  t.add("desactivar_servidor_local", Mode::Async, sync::desactivar_servidor_local, in::state);
  t.add("estado_servidor_local", Mode::Async, sync::estado_servidor_local, in::state);
  t.add("generar_codigo_pareo_local", Mode::Async, sync::generar_codigo_pareo_local, in::state);
  t.add("aplicar_codigo_pareo_local", Mode::Sync, sync::aplicar_codigo_pareo_local, in::state, in::text("codigo"));
  // The port has an input kind of its own, in::port, while the other three values are plain text;
  // none is declared optional.
  t.add("aplicar_pareo_descubierto", Mode::Sync, sync::aplicar_pareo_descubierto, in::state, in::text("ip"),
        in::port("puerto"), in::text("huella"), in::text("password"));
  t.add("buscar_servidores_locales", Mode::Async, sync::buscar_servidores_locales);
}

}  // namespace nuvel
