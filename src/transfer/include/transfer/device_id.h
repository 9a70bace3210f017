#pragma once
// This installation's name among devices: it names the own sync file and keys
// this device's entries in the per-device counter maps.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace nuvel::transfer {

inline constexpr const char* kDeviceIdFile = "device_id.txt";

// Appends two lower-case hexadecimal digits per byte, high nibble first.
void encode_hex_lower(std::string_view bytes, std::string& out);

// Whether a text can serve as a device id: 1 to 64 of A-Z a-z 0-9 _ -. The id
// becomes part of file names, so nothing else may pass.
bool is_valid_device_id(std::string_view id);

// The trimmed content of "device_id.txt" in the data folder when it is a
// valid id; otherwise a new id (32 lower-case hex characters from 16 secure
// random bytes) written over the file, a failed write ignored. Fails only
// when the secure random source does, since no weaker source may stand in.
Result<std::string> load_device_id(const std::filesystem::path& data_dir);

}  // namespace nuvel::transfer
