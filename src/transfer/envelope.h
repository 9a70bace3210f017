#pragma once
// The password envelope around a backup document, and the one reader every
// restore path goes through (plain or sealed, the caller gets the document).
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/result.h"

namespace nuvel::transfer {

// Reads a backup file's text: a plain document, or a sealed envelope opened
// with `password`. Answers the parsed document (always a JSON object) or one
// of the fixed error texts; a sealed file without a password answers
// kPasswordRequiredText so the page can ask for one.
Result<Json> read_backup_document(std::string_view text, const std::optional<std::string>& password);

}  // namespace nuvel::transfer
