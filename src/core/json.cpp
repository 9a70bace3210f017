#include "core/json.h"

namespace nuvel {
namespace {

struct TooDeep {};

template <class J>
std::optional<J> parse_capped(std::string_view text, int max_depth) {
  try {
    // A container opens at the depth of its parent (0 for the outermost),
    // so `max_depth` nested containers are accepted and one more is not.
    auto guard = [max_depth](int depth, typename J::parse_event_t event, J&) {
      const bool opens = event == J::parse_event_t::object_start || event == J::parse_event_t::array_start;
      if (opens && depth >= max_depth) throw TooDeep{};
      return true;
    };
    return J::parse(text.begin(), text.end(), guard, /*allow_exceptions=*/true, /*ignore_comments=*/false);
  } catch (const TooDeep&) {
    return std::nullopt;
  } catch (const typename J::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<Json> parse_json(std::string_view text, int max_depth) { return parse_capped<Json>(text, max_depth); }

std::optional<OrderedJson> parse_ordered_json(std::string_view text, int max_depth) {
  return parse_capped<OrderedJson>(text, max_depth);
}

}  // namespace nuvel
