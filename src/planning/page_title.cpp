#include "page_title.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace nuvel::planning {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Every occurrence, left to right, without looking again at what was put in.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out.append(to);
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

bool looks_like_url(std::string_view text) {
  const std::string_view address = trim(text);
  const bool web = address.substr(0, 7) == "http://" || address.substr(0, 8) == "https://";
  return web && !contains_white_space(address);
}

bool ascii_ieq(std::string_view window, std::string_view needle) {
  if (window.size() != needle.size()) return false;
  for (std::size_t i = 0; i < needle.size(); ++i)
    if (ascii_lower(window[i]) != ascii_lower(needle[i])) return false;
  return true;
}

std::optional<std::size_t> find_ascii_ieq(std::string_view text, std::string_view needle) {
  if (needle.empty() || needle.size() > text.size()) return std::nullopt;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
    if (ascii_ieq(text.substr(i, needle.size()), needle)) return i;
  return std::nullopt;
}

std::optional<std::string> extract_page_title(std::string_view page) {
  if (page.size() < 6) return std::nullopt;
  // Only the first "<title" is tried, wherever it stands (a script or a
  // comment included), and attributes of the tag are skipped.
  const auto open = find_ascii_ieq(page, "<title");
  if (!open) return std::nullopt;
  const std::size_t tag_end = page.find('>', *open);
  if (tag_end == std::string_view::npos) return std::nullopt;
  const std::string_view rest = page.substr(tag_end + 1);
  const auto close = find_ascii_ieq(rest, "</title");
  if (!close) return std::nullopt;
  std::string title(trim(rest.substr(0, *close)));
  if (title.empty()) return std::nullopt;
  // In this order, each over the whole result of the one before, so an
  // escaped reference such as "&amp;lt;" ends as "<".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kReferences = {
      {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}}};
  for (const auto& [from, to] : kReferences) title = replace_all(std::move(title), from, to);
  std::string collapsed = collapse_white_space(title);
  if (collapsed.empty()) return std::nullopt;
  return collapsed;
}

}  // namespace nuvel::planning
