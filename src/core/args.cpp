/*
 * Reads command arguments from JSON and words the refusal for one that does not fit.
 */
#include "core/args.h"

#include <limits>

namespace nuvel {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command;
  text += "`: ";
  text += reason;
  return text;
}

const Json* find_member(const Json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  // A member whose value is JSON null is still found; a null pointer means no such member, or no
  // object.
  return it == args.end() ? nullptr : &*it;
}

// Floating-point numbers give nothing, even 1.0, and so does 2^63, one above the largest int64.
std::optional<std::int64_t> as_i64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}

}  // namespace nuvel
