#include "app/command_table.h"
#include "transfer/document.h"
#include "transfer/import.h"

namespace nuvel {

void add_transfer_commands(CommandTable& t) {
  t.add("export_data", Mode::Sync, transfer::export_data, in::state, in::optional_text("password"));
  t.add("import_data", Mode::Sync, transfer::import_data, in::state, in::text("json"), in::optional_text("password"),
        in::optional_text("modo"));
}

}  // namespace nuvel
