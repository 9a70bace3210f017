#pragma once
// Certificate pinning: a paired server's self-signed certificate is trusted
// by its SHA-256 fingerprint ("huella") alone.
#include <array>
#include <optional>
#include <string_view>

namespace nuvel::sync {

// The SHA-256 of the server's end-entity certificate in DER form.
using Huella = std::array<unsigned char, 32>;

// Reads a pin text: its ASCII hexadecimal digits, every other character
// dropped, must number exactly 64 ("AB:CD:...", a bare run, lower case and
// any separators all read the same). Nothing otherwise.
std::optional<Huella> parse_huella(std::string_view text);

}  // namespace nuvel::sync
