/*
 * Leaves the command table it receives as it was.
 */
#include "core/table/command_table.h"

namespace nuvel {

void add_transfer_commands(CommandTable& t) { (void)t; }

}  // namespace nuvel
