/*
 * Adds the export, import, local backup and folder synchronisation commands to the command table.
 * The rows with in::files name their file by a text path; import_data receives its content as the
 * text json instead.
 */
#include "app/command_table.h"
#include "transfer/commands.h"

namespace nuvel {

void add_transfer_commands(CommandTable& t) {
  t.add("export_data", Mode::Async, transfer::export_data, in::state, in::optional_text("password"));
  t.add("import_data", Mode::Async, transfer::import_data, in::state, in::text("json"), in::optional_text("password"),
        in::optional_text("modo"));
  t.add("export_to_file", Mode::Async, transfer::export_to_file, in::state, in::files, in::text("ruta"),
        in::optional_text("password"));
  t.add("import_from_file", Mode::Async, transfer::import_from_file, in::state, in::files, in::text("ruta"),
        in::optional_text("password"), in::optional_text("modo"));
  // Takes no in::state, unlike the import_from_file row before it.
  t.add("check_import_file", Mode::Async, transfer::check_import_file, in::files, in::text("ruta"));
  t.add("listar_respaldos_locales", Mode::Sync, transfer::listar_respaldos_locales, in::state);
  t.add("restaurar_respaldo_local", Mode::Sync, transfer::restaurar_respaldo_local, in::state, in::text("archivo"),
        in::optional_text("password"));
  // The password is plain in::text here, where the other rows that have one declare it optional.
  t.add("sincronizar_carpeta", Mode::Async, transfer::sincronizar_carpeta, in::state, in::text("carpeta"),
        in::text("password"), in::boolean("automatico"));
}

}  // namespace nuvel
