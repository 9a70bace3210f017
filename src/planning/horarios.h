#pragma once
// Schedules: the `dias` text of a schedule maps a weekday key ("0" = Sunday
// to "6" = Saturday) to that day's slot; "{}" is a plain label.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel::planning {

// One day's slot; an end not after its start runs past midnight.
struct DiaTramo {
  std::string i;  // start, HH:MM
  std::string f;  // end, HH:MM
};

// Minutes since midnight of an HH:MM text: an unreadable hour or minute part
// counts 0, a text without ":" gives 0, parts after the second are ignored.
// No range check; a sum beyond the 64-bit range saturates.
std::int64_t parse_hhmm(std::string_view text);

// Reads a `dias` text strictly: one JSON object whose every member is a slot,
// written {"i": .., "f": ..} (other members skipped, `i` or `f` twice refused)
// or ["start", "end"]. A key given twice keeps its later slot. Nothing when
// any part is unreadable.
std::optional<std::map<std::string, DiaTramo>> read_dias(std::string_view text);

}  // namespace nuvel::planning
