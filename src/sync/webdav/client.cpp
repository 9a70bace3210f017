// The HTTPS client of the WebDAV steps, on libcurl with OpenSSL. One client
// serves one step; every request is set up afresh from the fixed settings,
// so nothing of one request leaks into the next.
#include <curl/curl.h>

#include <mutex>

#include "core/utf8.h"
#include "sync/webdav.h"
#include "webdav/pinning_verifier.h"

namespace nuvel::sync {
namespace {

struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  bool add(const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return false;
    list = grown;
    return true;
  }
};

// What one transfer has seen so far. The body is wanted only from a final
// answer in 200-299 when the request asks for it; anything else stops the
// transfer once the headers are in.
struct Transfer {
  CURL* easy = nullptr;
  std::optional<std::size_t> read_limit;
  long status = 0;
  bool reading_body = false;
  enum class Stop { none, body_not_wanted, too_large } stop = Stop::none;
  std::string body;
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* arg) {
  auto* transfer = static_cast<Transfer*>(arg);
  const std::string_view line(data, size * count);
  if (line != "\r\n" && line != "\n") return size * count;
  long status = 0;
  curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
  if (status < 200) return size * count;  // an interim answer; the final one follows
  transfer->status = status;
  if (!transfer->read_limit || !is_success_status(status)) {
    transfer->stop = Transfer::Stop::body_not_wanted;
    return 0;
  }
  curl_off_t announced = -1;
  curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
  if (announced > 0 && static_cast<std::uint64_t>(announced) > *transfer->read_limit) {
    transfer->stop = Transfer::Stop::too_large;
    return 0;
  }
  transfer->reading_body = true;
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* arg) {
  auto* transfer = static_cast<Transfer*>(arg);
  const std::size_t n = size * count;
  if (!transfer->reading_body) {
    transfer->stop = Transfer::Stop::body_not_wanted;
    return 0;
  }
  if (n > *transfer->read_limit - transfer->body.size()) {
    transfer->stop = Transfer::Stop::too_large;
    return 0;
  }
  transfer->body.append(data, n);
  return n;
}

CURLcode on_tls_context(CURL*, void* context, void* verifier) {
  install_verifier(static_cast<SSL_CTX*>(context), *static_cast<const VerificadorHuella*>(verifier));
  return CURLE_OK;
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

struct WebdavClient::Impl {
  ConfigWebdav config;
  ClientSettings settings;
  std::optional<VerificadorHuella> verifier;
  CURL* easy = nullptr;

  ~Impl() {
    if (easy) curl_easy_cleanup(easy);
  }

  // The fixed settings of every request; false when libcurl refuses one.
  bool apply_settings(const WebdavRequest& request, HeaderList& headers, Transfer& transfer) {
    curl_easy_reset(easy);
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
      ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connect_timeout.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(settings.total_timeout.count()));
    set(CURLOPT_USERAGENT, "Nuvel");
    // One request, one answer, headers in the clear on a TLS connection:
    // the Authorization header never enters a compression table.
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    set(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    set(CURLOPT_USERNAME, config.usuario.c_str());
    set(CURLOPT_PASSWORD, config.password.c_str());
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "PUT" || !request.body.empty()) {
      set(CURLOPT_POSTFIELDS, request.body.data());
      set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
    for (const auto& line : request.headers) ok = ok && headers.add(line);
    set(CURLOPT_HTTPHEADER, headers.list);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    if (verifier) {
      // The pin replaces the chain, name and date checks; a session resumed
      // from a cache would skip it.
      set(CURLOPT_SSL_VERIFYHOST, 0L);
      set(CURLOPT_SSL_SESSIONID_CACHE, 0L);
      // No root set to load: it would be consulted by nobody.
      set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
      set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
      set(CURLOPT_SSL_CTX_FUNCTION, on_tls_context);
      set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&*verifier));
    } else {
      set(CURLOPT_SSL_VERIFYHOST, 2L);
      if (settings.trusted_roots) {
        set(CURLOPT_CAINFO, settings.trusted_roots->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
      }
    }
    transfer.easy = easy;
    transfer.read_limit = request.read_limit;
    // A proxy's answer to CONNECT is not the server's answer.
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_HEADERFUNCTION, on_header);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&transfer));
    set(CURLOPT_WRITEFUNCTION, on_body);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
    return ok;
  }
};

WebdavClient::WebdavClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebdavClient::WebdavClient(WebdavClient&&) noexcept = default;
WebdavClient& WebdavClient::operator=(WebdavClient&&) noexcept = default;
WebdavClient::~WebdavClient() = default;

Result<WebdavClient> WebdavClient::create(const ConfigWebdav& config, ClientSettings settings) {
  auto impl = std::make_unique<Impl>();
  if (config.huella) {
    auto pin = parse_huella(*config.huella);
    if (!pin) return Error(kWebdavInvalidPinText);
    impl->verifier = VerificadorHuella{*pin};
  }
  init_curl_once();
  impl->easy = curl_easy_init();
  if (!impl->easy) return Error(kWebdavClientText);
  impl->config = config;
  impl->settings = std::move(settings);
  return WebdavClient(std::move(impl));
}

WebdavRequest WebdavClient::request(std::string method, std::string url) const {
  WebdavRequest request;
  request.method = std::move(method);
  request.url = std::move(url);
  return request;
}

Result<WebdavAnswer> WebdavClient::send(const WebdavRequest& request) {
  HeaderList headers;
  Transfer transfer;
  if (!impl_->apply_settings(request, headers, transfer)) return Error(kWebdavClientText);
  const CURLcode sent = curl_easy_perform(impl_->easy);
  if (transfer.stop == Transfer::Stop::too_large) return Error(kWebdavResponseTooLargeText);
  const bool stopped_on_purpose = sent == CURLE_WRITE_ERROR && transfer.stop == Transfer::Stop::body_not_wanted;
  if ((sent != CURLE_OK && !stopped_on_purpose) || transfer.status == 0) return Error(kWebdavNetworkText);

  WebdavAnswer answer;
  answer.status = transfer.status;
  if (transfer.reading_body) {
    if (find_utf8_fault(transfer.body)) return Error(kWebdavResponseInvalidText);
    answer.body = std::move(transfer.body);
  }
  return answer;
}

Result<void> WebdavClient::mkcol_folder() {
  auto answer = send(request("MKCOL", impl_->config.url));
  if (!answer) return answer.error();
  if (is_success_status(answer->status) || answer->status == 405) return success();
  if (answer->status == 409) return Error(kWebdavParentMissingText);
  return Error(webdav_status_error(answer->status));
}

}  // namespace nuvel::sync
