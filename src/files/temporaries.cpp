#include "temporaries.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>

namespace nuvel::files {
namespace {

constexpr std::string_view kTemporaryEnd = ".tmp";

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

std::string temporary_name(std::string_view final_name, std::uint64_t process, std::uint64_t count) {
  return "." + std::string(final_name) + "." + std::to_string(process) + "-" + std::to_string(count) +
         std::string(kTemporaryEnd);
}

std::optional<TemporaryName> parse_temporary_name(std::string_view name) {
  if (name.size() <= 1 + kTemporaryEnd.size() || name.front() != '.' ||
      name.substr(name.size() - kTemporaryEnd.size()) != kTemporaryEnd)
    return std::nullopt;
  name = name.substr(1, name.size() - 1 - kTemporaryEnd.size());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view stamp = name.substr(dot + 1);
  const std::size_t dash = stamp.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto process = decimal(stamp.substr(0, dash));
  if (!process || !decimal(stamp.substr(dash + 1))) return std::nullopt;
  return TemporaryName{std::string(name.substr(0, dot)), *process};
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
  return registry.paths.count(temporary) != 0;
}

}  // namespace nuvel::files
