#pragma once
// Reading a call's JSON arguments. The dispatcher's argument kinds and the
// shell's plugins read through these, so a bad argument is worded the same
// way wherever it is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace nuvel {

// The shell's invalid-arguments text: "invalid args `KEY` for command `NAME`: REASON".
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

// The member `key` of `args`; null when `args` is not an object or has no such member.
const Json* find_member(const Json& args, const char* key);

// The value as a signed 64-bit integer; nothing for any other kind of value
// or an integer outside that range.
std::optional<std::int64_t> as_i64(const Json& value);

}  // namespace nuvel
