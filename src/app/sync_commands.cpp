#include "app/command_table.h"
#include "sync/credentials.h"

namespace nuvel {

void add_sync_commands(CommandTable& t) {
  t.add("leer_password_backup", Mode::Sync, sync::leer_password_backup);
  t.add("guardar_password_backup", Mode::Sync, sync::guardar_password_backup, in::text("password"));
  t.add("borrar_password_backup", Mode::Sync, sync::borrar_password_backup);
}

}  // namespace nuvel
