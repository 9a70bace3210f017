#include "app/command_table.h"

namespace nuvel {

void add_gamification_commands(CommandTable& t) { (void)t; }

}  // namespace nuvel
