#pragma once
// The names of the temporary files that writers make beside their targets,
// and the writes of this process that are still open.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel::files {

// ".", the final name, ".", the writing process's number, "-", a count of
// this process's writes, ".tmp": unique within the process by the count and
// across processes by the number, and telling a later cleaner which process
// it waits for.
std::string temporary_name(std::string_view final_name, std::uint64_t process, std::uint64_t count);

struct TemporaryName {
  std::string final_name;
  std::uint64_t process;
};
// What temporary_name made `name` of, or nothing for any other name.
std::optional<TemporaryName> parse_temporary_name(std::string_view name);

// The temporary files this process writes at this moment, by path: a cleaner
// in this process leaves them alone.
void mark_open(const std::filesystem::path& temporary);
void mark_closed(const std::filesystem::path& temporary);
bool is_open_here(const std::filesystem::path& temporary);

}  // namespace nuvel::files
