#pragma once
// Guesses a new task's effort level from the words of its text.
#include <span>
#include <string>
#include <string_view>

namespace nuvel::planning {

// Keyword tables, lower case and precomposed, grouped by language. A match
// is plain substring containment, so stems ("present", "rápid") catch every
// inflection and word boundaries are ignored.
std::span<const std::string_view> high_effort_words();  // "alta"
std::span<const std::string_view> low_effort_words();   // "baja"

// Full Unicode lower-case mapping (context-aware final sigma, one-to-many
// mappings such as U+0130); no normalisation or accent folding.
std::string lower_case(std::string_view text);

// "alta" when any high-effort word occurs, else "baja" when any low-effort
// word occurs, else "media".
std::string_view classify_effort(std::string_view text);

}  // namespace nuvel::planning
