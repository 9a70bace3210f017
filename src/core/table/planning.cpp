/*
 * Leaves the command table it is given unchanged, registering nothing.
 */
#include "core/table/command_table.h"

namespace nuvel {

void add_planning_commands(CommandTable& t) { (void)t; }

}  // namespace nuvel
