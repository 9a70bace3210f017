#pragma once
// The rules by which the gamification settings merge (see keys.h for which
// key takes which), as plain functions of the local and the incoming value.
// The merge engine reads and writes the rows; these only decide.
#include <optional>
#include <string>
#include <string_view>

#include "gamification/counter_maps.h"
#include "gamification/keys.h"

namespace nuvel::gamification {

// Raises each entry of the local map to the incoming one where that is
// larger; a device unknown here enters at 0 and rises like any other entry.
// Answers whether some entry rose, so a second merge writes nothing.
bool raise_counter_map(CounterMap& local, std::string_view incoming);

// The new text of a key that merges by `rule` (any rule but counter_map and
// change_time), or nothing when the local value stays. A missing local value
// counts as the empty text, and as 0 for a number.
std::optional<std::string> merged_value(MergeRule rule, const std::optional<std::string>& local,
                                        const std::string& incoming);

}  // namespace nuvel::gamification
