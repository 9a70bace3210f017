/*
 * Turns a write's target, process number and count into a temporary name and back, and keeps a
 * locked, process-wide set of the paths being written. The parser relies on the exact layout the
 * builder makes, so the two must change together. A writer marks its path before creating the file
 * and unmarks it once the write ends, while a cleaner parses the names it finds and asks the set
 * about those that carry its own process number.
 */
#include "temporaries.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>

namespace nuvel::files {
namespace {

constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::string_view kPickedEnd = ".nuvel.tmp";

// The digit check refuses signs and spaces, and a number past 64 bits gives nothing rather than a
// wrapped value.
std::optional<std::uint64_t> decimal(std::string_view text) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct OpenTemporaries {
  std::mutex mutex;
  std::set<std::filesystem::path> paths;
};

OpenTemporaries& open_temporaries() {
  static OpenTemporaries registry;
  return registry;
}

}  // namespace

std::string temporary_name(std::string_view final_name, std::uint64_t process, std::uint64_t count, TemporaryKind kind,
                           std::size_t longest) {
  const std::string stamp = "." + std::to_string(process) + "-" + std::to_string(count) +
                            std::string(kind == TemporaryKind::picked ? kPickedEnd : kTemporaryEnd);
  // The 1 is the leading dot. With 255 bytes allowed and the 11-byte stamp ".1234-7.tmp", 243
  // remain for the final name; when the stamp alone does not fit, none do.
  const std::size_t room = longest > 1 + stamp.size() ? longest - 1 - stamp.size() : 0;
  if (final_name.size() > room) {
    // A name is cut between characters, never inside one: a listing passes
    // over names that are not UTF-8, and so would miss the temporary.
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(final_name[cut]) & 0xC0) == 0x80) --cut;
    final_name = final_name.substr(0, cut);
  }
  return "." + std::string(final_name) + stamp;
}

std::optional<TemporaryName> parse_temporary_name(std::string_view name) {
  const auto ends_with = [&name](std::string_view end) {
    return name.size() >= end.size() && name.substr(name.size() - end.size()) == end;
  };
  TemporaryKind kind = TemporaryKind::own;
  std::string_view end = kTemporaryEnd;
  // Tested first, since a picked name also ends in the plain ending.
  if (ends_with(kPickedEnd)) {
    kind = TemporaryKind::picked;
    end = kPickedEnd;
  }
  // The length test also keeps the subtraction below from wrapping.
  if (name.size() <= 1 + end.size() || name.front() != '.' || !ends_with(end)) return std::nullopt;
  name = name.substr(1, name.size() - 1 - end.size());
  // The last dot starts the stamp, as the final name may hold dots itself: ".a.txt.12-3.tmp" gives
  // "a.txt" and process 12.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view stamp = name.substr(dot + 1);
  const std::size_t dash = stamp.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto process = decimal(stamp.substr(0, dash));
  if (!process || !decimal(stamp.substr(dash + 1))) return std::nullopt;
  return TemporaryName{std::string(name.substr(0, dot)), *process, kind};
}

void mark_open(const std::filesystem::path& temporary) {
  auto& registry = open_temporaries();
  const std::lock_guard lock(registry.mutex);
  registry.paths.insert(temporary);
}

void mark_closed(const std::filesystem::path& temporary) {
  auto& registry = open_temporaries();
  const std::lock_guard lock(registry.mutex);
  registry.paths.erase(temporary);
}

bool is_open_here(const std::filesystem::path& temporary) {
  auto& registry = open_temporaries();
  const std::lock_guard lock(registry.mutex);
  // Paths match by their spelling, not by the file they reach, so callers must build them from the
  // same folder path.
  return registry.paths.count(temporary) != 0;
}

}  // namespace nuvel::files
