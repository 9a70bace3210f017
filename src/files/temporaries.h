#pragma once
// The names of the temporary files that writers make beside their targets,
// and the writes of this process that are still open.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel::files {

// Whose write a temporary belongs to: the program's own files (its data, the
// sync files) or a file the user picked, whose folder is the user's own.
enum class TemporaryKind { own, picked };

// ".", the final name, ".", the writing process's number, "-", a count of
// this process's writes, then ".tmp" for the program's own files and
// ".nuvel.tmp" for a picked file: unique within the process by the count and
// across processes by the number, telling a later cleaner which process it
// waits for and whose write it was. A final name too long for the whole to
// fit in `longest` bytes is cut, at a character's boundary, so that any name
// the folder allows can be written.
std::string temporary_name(std::string_view final_name, std::uint64_t process, std::uint64_t count, TemporaryKind kind,
                           std::size_t longest);

struct TemporaryName {
  // The final name, or the beginning of one too long to fit beside the stamp.
  std::string final_name;
  std::uint64_t process;
  TemporaryKind kind;
};
// What temporary_name made `name` of, or nothing for any other name.
std::optional<TemporaryName> parse_temporary_name(std::string_view name);

// The temporary files this process writes at this moment, by path: a cleaner
// in this process leaves them alone.
void mark_open(const std::filesystem::path& temporary);
void mark_closed(const std::filesystem::path& temporary);
bool is_open_here(const std::filesystem::path& temporary);

}  // namespace nuvel::files
