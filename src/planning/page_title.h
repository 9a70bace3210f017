#pragma once
// Reading a web page's title for a pasted link, apart from the fetch: which
// texts are addresses worth fetching, and the title of a page's text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nuvel::planning {

// Trimmed, it begins with "http://" or "https://" (lower case) and holds no
// white space at all.
bool looks_like_url(std::string_view text);

// Whether `window` equals `needle` byte for byte, ASCII letters compared
// without regard to case.
bool ascii_ieq(std::string_view window, std::string_view needle);

// The first position where `needle` matches `text` by ascii_ieq; an empty
// needle or one longer than the text is never found.
std::optional<std::size_t> find_ascii_ieq(std::string_view text, std::string_view needle);

// The text of the first title element, trimmed, with the six usual character
// references decoded and its white space collapsed to single blanks; nothing
// when there is no such element or it is empty.
std::optional<std::string> extract_page_title(std::string_view page);

}  // namespace nuvel::planning
