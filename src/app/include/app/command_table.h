#pragma once
// The command table: every command the page can call, by exact name, with its
// inputs and mode. Each subsystem's rows live in their own file in src/app/
// (planning_commands.cpp, ...), each row naming the subsystem function that
// does the work.
#include "core/dispatcher.h"

namespace nuvel {

CommandTable build_command_table();

void add_core_commands(CommandTable& table);
void add_planning_commands(CommandTable& table);
void add_gamification_commands(CommandTable& table);
void add_transfer_commands(CommandTable& table);
void add_sync_commands(CommandTable& table);

}  // namespace nuvel
