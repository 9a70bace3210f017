#include "classifier.h"

#include <unicode/ucasemap.h>

#include <algorithm>
#include <memory>

namespace nuvel::planning {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// The root locale: the default Unicode mapping, without the Turkish or
// Lithuanian special rules a user locale would bring.
const UCaseMap* root_case_map() {
  static const std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCaseMap* m = ucasemap_open("", 0, &status);
    return std::unique_ptr<UCaseMap, CaseMapCloser>(U_SUCCESS(status) ? m : nullptr);
  }();
  return map.get();
}

// ICU takes int32_t lengths; no typed line comes near this.
constexpr std::size_t kMaxCaseMapInput = 1u << 28;

bool contains_any(std::string_view haystack, std::span<const std::string_view> words) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return haystack.find(w) != std::string_view::npos; });
}

}  // namespace

std::string lower_case(std::string_view text) {
  const UCaseMap* map = root_case_map();
  if (!map || text.empty() || text.size() > kMaxCaseMapInput) return std::string(text);
  // Lower-casing can grow the text (U+0130 becomes two code points).
  std::string out(text.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = ucasemap_utf8ToLower(map, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                          static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::string(text);
}

std::string_view classify_effort(std::string_view text) {
  const std::string lowered = lower_case(text);
  if (contains_any(lowered, high_effort_words())) return "alta";
  if (contains_any(lowered, low_effort_words())) return "baja";
  return "media";
}

}  // namespace nuvel::planning
