// The page-title lookup for a pasted link: one fetch with a short time limit
// on a worker of the runtime. It never fails towards the page: whenever no
// usable title can be had, the answer is the address exactly as it came.
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>

#include "core/text.h"
#include "core/utf8.h"
#include "page_title.h"
#include "planning/commands.h"

namespace nuvel::planning {
namespace {

constexpr long kTotalTimeoutMs = 4000;  // connecting, redirects and the whole body
constexpr long kMaxRedirects = 10;
// A title sits in a page's head; reading on past this only costs memory
// (and a server could send without end).
constexpr std::size_t kMaxBodyBytes = 2 * 1024 * 1024;
constexpr const char* kUserAgent =
    "Mozilla/5.0 (Linux; Android 10) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36";

struct Body {
  std::string bytes;
  bool capped = false;
};

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const std::size_t length = size * count;
  const std::size_t room = kMaxBodyBytes - body->bytes.size();
  if (length > room) {
    body->bytes.append(data, room);
    body->capped = true;
    return 0;  // stops the transfer
  }
  body->bytes.append(data, length);
  return length;
}

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// The page's text as UTF-8 (ill-formed bytes replaced, whatever charset the
// page declares), or nothing on any failure. The status is not looked at:
// an error page's title is a title too.
std::optional<std::string> fetch_page_text(const std::string& address) {
  static std::once_flag initialised;
  static CURLcode init_result = CURLE_OK;
  std::call_once(initialised, [] { init_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init_result != CURLE_OK) return std::nullopt;

  std::unique_ptr<CURL, EasyCleanup> handle(curl_easy_init());
  if (!handle) return std::nullopt;
  CURL* h = handle.get();
  Body body;
  // Only the web's two schemes, on every redirect too: a redirect to file:
  // or another scheme must not read something else.
  const bool configured = curl_easy_setopt(h, CURLOPT_URL, address.c_str()) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, keep_body) == CURLE_OK &&
                          curl_easy_setopt(h, CURLOPT_WRITEDATA, &body) == CURLE_OK;
  if (!configured) return std::nullopt;
  const CURLcode result = curl_easy_perform(h);
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && body.capped)) return std::nullopt;
  return to_valid_utf8(body.bytes);
}

}  // namespace

Result<std::string> titulo_para_url(const std::string& url) {
  if (!looks_like_url(url)) return url;
  auto page = fetch_page_text(std::string(trim(url)));
  if (!page) return url;
  auto title = extract_page_title(*page);
  // The page writes a link note as [title](address), which admits no "]".
  if (!title || title->find(']') != std::string::npos) return url;
  return std::move(*title);
}

}  // namespace nuvel::planning
