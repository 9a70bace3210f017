// Journal notes and moods. Their `created` is local time, unlike the UTC
// times of tasks and sessions.
#include "core/sentences.h"
#include "core/text.h"
#include "planning/commands.h"
#include "rules.h"

namespace nuvel::planning {

Result<void> add_note(EstadoApp& state, const std::string& text, std::optional<std::string> ambito) {
  const std::string_view note = trim(text);
  if (note.empty()) return Error(kEmptyNoteText);
  const auto scope = normalize_ambito(std::move(ambito));
  auto db = state.database.lock();
  if (!db) return db.error();
  return (*db)->execute("INSERT INTO journal (kind, text, ambito) VALUES ('note', ?1, ?2)", note, scope);
}

Result<void> add_mood(EstadoApp& state, const std::string& nivel, std::optional<std::string> ambito) {
  const auto scope = normalize_ambito(std::move(ambito));
  auto db = state.database.lock();
  if (!db) return db.error();
  // The level is stored exactly as sent, the empty text included.
  return (*db)->execute("INSERT INTO journal (kind, text, ambito) VALUES ('animo', ?1, ?2)", nivel, scope);
}

}  // namespace nuvel::planning
