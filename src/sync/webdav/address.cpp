// The address rule, the connection record and the sync file names. The URL
// is parsed by libcurl's URL parser; the steps around it give the result the
// form a browser's parser gives an https address, which is the form that is
// stored and compared.
#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <memory>
#include <set>

#include "core/text.h"
#include "sync/webdav.h"
#include "transfer/sync_files.h"

namespace nuvel::sync {
namespace {

using transfer::kSyncFilePrefix;
using transfer::kSyncFileSuffix;
constexpr std::size_t kMaxMiddle = 64;
constexpr std::size_t kMaxName = kSyncFilePrefix.size() + kMaxMiddle + kSyncFileSuffix.size();

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The scheme before the first ":", lower-cased; nothing when the text does
// not start with one.
std::optional<std::string> scheme_of(std::string_view text) {
  if (text.empty() || !is_ascii_alpha(text[0])) return std::nullopt;
  std::string scheme;
  for (char c : text) {
    if (c == ':') return scheme;
    if (!is_ascii_alpha(c) && !is_ascii_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += ascii_lower(c);
  }
  return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) {
  return scheme == "https" || scheme == "http" || scheme == "wss" || scheme == "ws" || scheme == "ftp";
}

// For an address of a web scheme, any run of slashes or backslashes after the
// scheme introduces the host, and a backslash before the query is a path
// separator; libcurl wants exactly "//" and "/".
std::string with_plain_slashes(std::string_view scheme, std::string_view text) {
  std::string_view rest = text.substr(scheme.size() + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  std::string out = std::string(scheme) + "://";
  bool in_query = false;
  for (char c : rest) {
    if (c == '?' || c == '#') in_query = true;
    out += (c == '\\' && !in_query) ? '/' : c;
  }
  return out;
}

std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  CurlText value;
  if (curl_url_get(url, part, &value.text, flags) != CURLUE_OK || !value.text) return std::nullopt;
  return std::string(value.text);
}

// The host as it is sent: ASCII lower case, an international name in its
// ASCII form. Nothing when the name cannot be written so.
std::optional<std::string> normal_host(const std::string& host) {
  if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string lower = host;
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
    return lower;
  }
  char* ascii = nullptr;
  if (idn2_to_ascii_8z(host.c_str(), &ascii, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL) != IDN2_OK) return std::nullopt;
  std::string out(ascii);
  idn2_free(ascii);
  return out;
}

// Percent-encodes what a path may not hold as it is: controls, space, the
// delimiters " # < > ? ^ ` { } and every byte outside ASCII. An existing
// "%XX" stays as written.
std::string encode_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || std::string_view("\"#<>?^`{}").find(c) != std::string_view::npos) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Result<std::string> check_webdav_url(std::string_view url) {
  std::string text;
  for (char c : trim(url))
    if (c != '\t' && c != '\n' && c != '\r') text += c;
  if (text.empty()) return Error(kUrlEmptyText);

  const auto scheme = scheme_of(text);
  if (!scheme) return Error(kUrlInvalidText);
  // An address of another kind (mailto:, file:, ...) is no web folder whatever follows.
  if (!is_special_scheme(*scheme)) return Error(kUrlNotHttpsText);
  const bool has_query_or_fragment = text.find_first_of("?#") != std::string::npos;

  UrlHandle parsed(curl_url());
  if (!parsed) return Error(kUrlInvalidText);
  if (curl_url_set(parsed.get(), CURLUPART_URL, with_plain_slashes(*scheme, text).c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE) != CURLUE_OK)
    return Error(kUrlInvalidText);
  const auto host = url_part(parsed.get(), CURLUPART_HOST);
  const auto host_ascii = host ? normal_host(*host) : std::nullopt;
  if (!host_ascii) return Error(kUrlInvalidText);

  if (*scheme != "https") return Error(kUrlNotHttpsText);
  const auto user = url_part(parsed.get(), CURLUPART_USER);
  const auto password = url_part(parsed.get(), CURLUPART_PASSWORD);
  if ((user && !user->empty()) || (password && !password->empty())) return Error(kUrlWithCredentialsText);
  if (host_ascii->empty()) return Error(kUrlInvalidText);
  if (has_query_or_fragment) return Error(kUrlWithParametersText);

  std::string path = encode_path(url_part(parsed.get(), CURLUPART_PATH).value_or("/"));
  if (path.empty() || path.back() != '/') path += '/';
  // Written out here rather than by libcurl, which would lower-case the
  // escapes that the address already had.
  const auto port = url_part(parsed.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  return "https://" + *host_ascii + (port ? ":" + *port : std::string()) + path;
}

Result<ConfigWebdav> new_config_webdav(std::string_view url, std::string_view usuario, std::string password,
                                       std::optional<std::string> huella) {
  const std::string_view user = trim(usuario);
  if (password.empty() || user.empty()) return Error(kWebdavNoCredentialsText);
  auto address = check_webdav_url(url);
  if (!address) return address.error();
  return ConfigWebdav{std::move(address.value()), std::string(user), std::move(password), std::move(huella)};
}

bool is_sync_file_name(std::string_view name) {
  if (name.size() <= kSyncFilePrefix.size() + kSyncFileSuffix.size()) return false;
  if (name.substr(0, kSyncFilePrefix.size()) != kSyncFilePrefix) return false;
  if (name.substr(name.size() - kSyncFileSuffix.size()) != kSyncFileSuffix) return false;
  const std::string_view middle =
      name.substr(kSyncFilePrefix.size(), name.size() - kSyncFilePrefix.size() - kSyncFileSuffix.size());
  if (middle.size() > kMaxMiddle) return false;
  return std::all_of(middle.begin(), middle.end(),
                     [](char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '_' || c == '-'; });
}

Result<std::string> sync_file_url(const ConfigWebdav& config, std::string_view name) {
  if (!is_sync_file_name(name)) return Error(kWebdavInvalidNameText);
  return config.url + std::string(name);
}

std::vector<std::string> parse_sync_listing(std::string_view text) {
  const auto in_run = [](char c) { return is_ascii_alpha(c) || is_ascii_digit(c) || c == '.' || c == '_' || c == '-'; };
  // A set, so a listing of many distinct names costs no more than sorting them.
  std::set<std::string, std::less<>> names;
  for (std::size_t at = text.find(kSyncFilePrefix); at != std::string_view::npos;
       at = text.find(kSyncFilePrefix, at + kSyncFilePrefix.size())) {
    // A run longer than the longest name is no name, however far it goes on:
    // a listing made of the prefix alone must not cost a scan per occurrence.
    const std::size_t stop = std::min(text.size(), at + kMaxName + 1);
    std::size_t end = at;
    while (end < stop && in_run(text[end])) ++end;
    const std::string_view candidate = text.substr(at, end - at);
    if (is_sync_file_name(candidate)) names.emplace(candidate);
  }
  return {names.begin(), names.end()};
}

std::string webdav_status_error(long status) {
  if (status == 401 || status == 403) return kWebdavCredentialsText;
  if (status == 404) return kWebdavNotFoundText;
  if (status == 507) return kWebdavNoSpaceText;
  if (status >= 300 && status <= 399) return kWebdavRedirectText;
  return kWebdavHttpPrefix + std::to_string(status);
}

}  // namespace nuvel::sync
