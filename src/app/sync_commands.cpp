#include "app/command_table.h"

namespace nuvel {

void add_sync_commands(CommandTable& t) { (void)t; }

}  // namespace nuvel
