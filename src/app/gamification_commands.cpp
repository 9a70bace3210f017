/*
 * Registers the commands for awards, milestones, resets and theme stories, all as Mode::Sync.
 * Progress commands take the state.
 */
#include "app/command_table.h"
#include "gamification/commands.h"

namespace nuvel {

void add_gamification_commands(CommandTable& t) {
  using namespace gamification;
  t.add("award", Mode::Sync, award, in::state, in::text("kind"), in::optional_text("detail"));
  t.add("get_gamification", Mode::Sync, get_gamification, in::state);
  t.add("unlock_logro", Mode::Sync, unlock_logro, in::state, in::text("id"));
  t.add("list_hitos", Mode::Sync, list_hitos, in::state);
  t.add("reset_progreso", Mode::Sync, reset_progreso, in::state);
  t.add("reset_historia", Mode::Sync, reset_historia, in::state, in::text("temaId"));
  // From here on the rows take the app instead of the state, so these functions get no state input
  // from the table.
  t.add("list_theme_packages", Mode::Sync, list_theme_packages, in::app);
  t.add("historia_instalada", Mode::Sync, historia_instalada, in::app, in::text("id"));
  t.add("quitar_historia", Mode::Sync, quitar_historia, in::app, in::text("id"));
}

}  // namespace nuvel
