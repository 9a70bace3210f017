#pragma once
// The client side of the WebDAV exchange through which devices share their
// sync files: the connection record, the address rule, the sync file names,
// the HTTPS client with its fixed settings, and the reading of answers.
// Every failure is one of the URL_* and WEBDAV_* codes of core/error_codes.h;
// the text of an HTTP or TLS failure never reaches the caller.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error_codes.h"
#include "core/result.h"

namespace nuvel::sync {

// ---- Limits ----

inline constexpr std::size_t kListingLimit = 4'194'304;    // one folder listing
inline constexpr std::size_t kSyncFileLimit = 33'554'432;  // one downloaded sync file

// ---- The connection ----

// One WebDAV command's connection, made by new_config_webdav only.
struct ConfigWebdav {
  std::string url;                    // normalised, ends in "/"
  std::string usuario;                // trimmed
  std::string password;               // as stored, never trimmed
  std::optional<std::string> huella;  // the pin text as stored; none: the public checks
};

// The address rule: the folder address trimmed, parsed and written in its
// normal form (lower-case scheme and host, host in ASCII, no default port,
// dot segments resolved, path percent-encoded, a final "/"), or the code of
// the first check it fails.
Result<std::string> check_webdav_url(std::string_view url);

// Missing credentials are reported before a bad address.
Result<ConfigWebdav> new_config_webdav(std::string_view url, std::string_view usuario, std::string password,
                                       std::optional<std::string> huella);

// "nuvel-sync-", 1 to 64 of A-Z a-z 0-9 _ -, ".nuvel_bk", byte for byte.
bool is_sync_file_name(std::string_view name);
// The folder address followed by the name, or kWebdavInvalidNameText.
Result<std::string> sync_file_url(const ConfigWebdav& config, std::string_view name);

// The sync file names in a PROPFIND answer, found by scanning its text for
// the prefix rather than parsing XML: without duplicates, in ascending byte
// order. The folder's own entry yields nothing.
std::vector<std::string> parse_sync_listing(std::string_view text);

inline bool is_success_status(long status) { return status >= 200 && status <= 299; }
// The code of an HTTP status outside 200-299.
std::string webdav_status_error(long status);

// ---- The client ----

// What every request of a client is bound by. Tests shorten the time-outs
// and may trust roots of their own in place of the system's public set.
struct ClientSettings {
  std::chrono::milliseconds connect_timeout{15'000};  // TCP connect and TLS handshake
  std::chrono::milliseconds total_timeout{90'000};    // connecting until the body is read
  std::optional<std::filesystem::path> trusted_roots;
};

struct WebdavRequest {
  std::string method;  // "PUT", "PROPFIND", "GET" or "MKCOL"
  std::string url;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  // When set, the body of an answer in 200-299 is read up to this many
  // bytes; otherwise no answer body is read.
  std::optional<std::size_t> read_limit;
};

struct WebdavAnswer {
  long status = 0;
  std::optional<std::string> body;  // valid UTF-8, when it was read
};

// The HTTPS client of one step: https only, no redirect followed, the
// time-outs above, User-Agent "Nuvel", HTTP Basic on every request, the
// certificate pinned when the connection has a huella and checked the public
// way otherwise, the proxy of HTTPS_PROXY or ALL_PROXY (either case) minus
// NO_PROXY. A request that fails is not sent again.
class WebdavClient {
 public:
  // kWebdavInvalidPinText for a pin without 64 hexadecimal digits (nothing
  // is sent then); kWebdavClientText when the client cannot be built.
  static Result<WebdavClient> create(const ConfigWebdav& config, ClientSettings settings = {});
  WebdavClient(WebdavClient&&) noexcept;
  WebdavClient& operator=(WebdavClient&&) noexcept;
  ~WebdavClient();

  // A request of `method` to `url` for the caller to add headers and a body to.
  WebdavRequest request(std::string method, std::string url) const;
  // kWebdavNetworkText when it cannot be sent or its answer cannot be received or
  // read; kWebdavResponseTooLargeText past the read limit, announced or counted;
  // kWebdavResponseInvalidText for a body that is not UTF-8.
  Result<WebdavAnswer> send(const WebdavRequest& request);

  // Creates the folder itself (never a missing parent): 2xx and 405 (it
  // exists) succeed, 409 (no parent) is kWebdavParentMissingText.
  Result<void> mkcol_folder();

 private:
  struct Impl;
  explicit WebdavClient(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The body of a PROPFIND asking for each entry's resource type.
inline constexpr std::string_view kPropfindBody =
    R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:"><d:prop><d:resourcetype/></d:prop></d:propfind>)";

}  // namespace nuvel::sync
