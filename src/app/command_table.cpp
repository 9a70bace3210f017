/*
 * Builds the full command table by letting the five subsystem functions add their rows.
 */
#include "app/command_table.h"

namespace nuvel {

CommandTable build_command_table() {
  CommandTable table;
  add_core_commands(table);
  add_planning_commands(table);
  add_gamification_commands(table);
  add_transfer_commands(table);
  add_sync_commands(table);
  return table;
}

}  // namespace nuvel
