/*
 * Settles a merge purely by comparing two values. Text rules go through `merged_value`, which
 * hands both texts to one helper, while counter maps go through `raise_counter_map`, which edits
 * the caller's map in place.
 */
#include "gamification/merge_rules.h"

#include <cstdint>
#include <set>

#include "core/text.h"

namespace nuvel::gamification {
namespace {

std::optional<std::string> unite_logros(const std::optional<std::string>& local, const std::string& incoming) {
  std::set<std::string> items;
  for (auto& id : split_comma_list(local.value_or(""))) items.insert(std::move(id));
  const std::size_t before = items.size();
  for (auto& id : split_comma_list(incoming)) items.insert(std::move(id));
  // The set only grows, so an equal size means nothing new: local "b,a" with "a" stays unsorted,
  // with "c" becomes "a,b,c".
  if (items.size() == before) return std::nullopt;
  std::string joined;
  for (const auto& id : items) {
    if (!joined.empty()) joined += ',';
    joined += id;
  }
  return joined;
}

std::optional<std::string> larger_number(const std::optional<std::string>& local, const std::string& incoming) {
  // Unparsable text counts as 0, so a broken local value yields to any positive number.
  const std::int64_t mine = local ? parse_i64_strict(*local).value_or(0) : 0;
  const std::int64_t theirs = parse_i64_strict(incoming).value_or(0);
  if (theirs <= mine) return std::nullopt;
  return std::to_string(theirs);
}

std::optional<std::string> later_day(const std::optional<std::string>& local, const std::string& incoming) {
  // Byte order matches date order for YYYY-MM-DD texts; an empty incoming text never wins.
  if (!(local.value_or("") < incoming)) return std::nullopt;
  return incoming;
}

}  // namespace

bool raise_counter_map(CounterMap& local, std::string_view incoming) {
  bool rose = false;
  for (const auto& [device, n] : parse_counter_map(incoming)) {
    // A new device's entry stays in the map at 0 even when `n` is not above 0.
    auto& entry = local[device];
    if (n > entry) {
      entry = n;
      rose = true;
    }
  }
  return rose;
}

std::optional<std::string> merged_value(MergeRule rule, const std::optional<std::string>& local,
                                        const std::string& incoming) {
  switch (rule) {
    case MergeRule::union_of_ids: return unite_logros(local, incoming);
    case MergeRule::larger_number: return larger_number(local, incoming);
    case MergeRule::later_day: return later_day(local, incoming);
    case MergeRule::counter_map:
    case MergeRule::change_time: break;
  }
  return std::nullopt;
}

}  // namespace nuvel::gamification
