#pragma once
// Small rules shared by the planning commands: the ámbito normalisation, the
// effort levels with their default and learned durations, and the 1..240
// minute clamp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"

namespace nuvel::planning {

inline constexpr std::int64_t kMinMinutes = 1;
inline constexpr std::int64_t kMaxMinutes = 240;

// The largest integer the page (and any JSON reader) holds exactly: every
// number a command stores stays within it, so a backup or a list reads back
// the value that was written.
inline constexpr std::int64_t kMaxSafeInteger = 9007199254740991;  // 2^53 - 1

// A missing or blank ámbito is none; any other text is kept exactly as sent,
// surrounding blanks included.
std::optional<std::string> normalize_ambito(std::optional<std::string> ambito);

// Estimated minutes of an effort text without a learned value: "baja" 5,
// "alta" 60, anything else (also "media") 20; exact comparison.
std::int64_t default_duration(std::string_view esfuerzo);

bool is_effort_level(std::string_view esfuerzo);  // exactly "baja", "media" or "alta"

std::int64_t clamp_minutes(std::int64_t minutes);

// The settings key that holds an effort's learned minutes.
std::string learned_duration_key(std::string_view esfuerzo);

// The stored learned minutes of an effort, unclamped; nothing when the row is
// missing, unreadable or not a strict integer. Failures are not reported.
std::optional<std::int64_t> read_learned_duration(Database& db, std::string_view esfuerzo);

// Moves an effort's learned minutes a quarter of the way towards `minutes`
// (already clamped to 1..240) and stores the result, clamped to 1..240.
Result<void> learn_duration(Database& db, std::string_view esfuerzo, std::int64_t minutes);

// The next learned value from the old one; exact for every int64 input.
std::int64_t next_learned_value(std::int64_t old_value, std::int64_t minutes);

}  // namespace nuvel::planning
