#pragma once
// Base64, standard alphabet with padding, one line: the form of the backup
// envelope's fields and of data addresses.
#include <optional>
#include <string>
#include <string_view>

namespace nuvel {

std::string encode_base64(std::string_view data);
// Strict: canonical padding, no white space, zero leftover bits.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace nuvel
