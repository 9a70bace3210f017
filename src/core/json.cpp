#include "core/json.h"

namespace nuvel {
namespace {

struct TooDeep {};

template <class J>
Result<J> parse_capped_reporting(std::string_view text, int max_depth) {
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
    return Error("nesting deeper than " + std::to_string(max_depth) + " levels");
  } catch (const typename J::exception& e) {
    return Error(e.what());
  }
}

template <class J>
std::optional<J> parse_capped(std::string_view text, int max_depth) {
  auto parsed = parse_capped_reporting<J>(text, max_depth);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

std::optional<Json> parse_json(std::string_view text, int max_depth) { return parse_capped<Json>(text, max_depth); }

Result<Json> parse_json_reporting(std::string_view text, int max_depth) {
  return parse_capped_reporting<Json>(text, max_depth);
}

}  // namespace nuvel
