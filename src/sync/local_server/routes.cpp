#include "local_server/routes.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

#include "core/base64.h"
#include "core/text.h"
#include "core/utf8.h"
#include "files/files.h"
#include "sync/webdav.h"

namespace nuvel::sync {
namespace fs = std::filesystem;
namespace bhttp = boost::beast::http;
namespace {

http::Response answer(bhttp::status status) { return http::Response{status, 11}; }

http::Response login_refused() {
  http::Response response = answer(bhttp::status::unauthorized);
  response.set(bhttp::field::www_authenticate, "Basic realm=\"Nuvel\"");
  response.set(bhttp::field::content_type, "text/plain; charset=utf-8");
  return response;
}

// Equal lengths are compared over every byte, so the time taken does not
// tell where two texts differ.
bool same_secret(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool visible_or_tab(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b == 9 || (b >= 32 && b <= 126);
  });
}

std::string_view first_field(const http::RequestHead& head, bhttp::field field) {
  auto found = head.find(field);
  if (found == head.end()) return {};
  return std::string_view(found->value().data(), found->value().size());
}

std::string_view method_text(const http::RequestHead& head) {
  auto text = head.method_string();
  return std::string_view(text.data(), text.size());
}

// ---- PROPFIND ----

constexpr std::string_view kListingStart = R"(<?xml version="1.0" encoding="utf-8"?><d:multistatus xmlns:d="DAV:">)";
constexpr std::string_view kListingEnd = "</d:multistatus>";

void add_entry(std::string& body, std::string_view href, std::string_view type) {
  body += "<d:response><d:href>";
  body += href;  // the name rule admits nothing that XML would need escaped
  body += "</d:href><d:propstat><d:prop><d:resourcetype>";
  body += type;
  body += "</d:resourcetype></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

std::vector<std::string> listed_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (is_sync_file_name(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

http::Response list_folder(const EstadoRutas& state, const http::Request& request) {
  std::string_view depth = first_field(request, bhttp::field::depth);
  bool files = !(request.find(bhttp::field::depth) != request.end() && visible_or_tab(depth) && depth == "0");
  std::string body(kListingStart);
  add_entry(body, "/", "<d:collection/>");
  if (files)
    for (const std::string& name : listed_names(state.carpeta_compartida)) add_entry(body, name, "");
  body += kListingEnd;
  http::Response response = answer(bhttp::status::multi_status);
  response.set(bhttp::field::content_type, "application/xml; charset=utf-8");
  response.body() = std::move(body);
  return response;
}

http::Response make_folder(const EstadoRutas& state) {
  std::error_code ec;
  if (fs::is_directory(state.carpeta_compartida, ec)) return answer(bhttp::status::method_not_allowed);
  fs::create_directories(state.carpeta_compartida, ec);
  return answer(ec ? bhttp::status::internal_server_error : bhttp::status::created);
}

// ---- PUT ----

// The body goes into a temporary file beside the sync file as it arrives,
// and replaces the file only once it is whole: memory holds a piece at a
// time, and a reader never sees half a file. The last step (flush, rename,
// flush the folder) waits on the disk, so it runs elsewhere.
class Upload : public http::BodySink {
 public:
  Upload(std::optional<files::AtomicWriter> writer, RunElsewhere elsewhere)
      : writer_(std::move(writer)), elsewhere_(std::move(elsewhere)) {}

  bool write(std::string_view piece) override {
    if (writer_ && writer_->append(piece)) return true;
    writer_.reset();
    return false;
  }

  void finish(http::Request, http::Respond respond) override {
    if (!writer_) return respond(answer(bhttp::status::internal_server_error));
    auto writer = std::make_shared<files::AtomicWriter>(std::move(*writer_));
    writer_.reset();
    elsewhere_([writer, respond = std::move(respond)] {
      respond(answer(writer->commit() ? bhttp::status::created : bhttp::status::internal_server_error));
    });
  }

 private:
  std::optional<files::AtomicWriter> writer_;  // none: the write failed
  RunElsewhere elsewhere_;
};

int hex_pair(char high, char low) {
  int h = hex_digit_value(high), l = hex_digit_value(low);
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

}  // namespace

bool check_basic_auth(const EstadoRutas& state, const http::RequestHead& head) {
  auto found = head.find(bhttp::field::authorization);
  if (found == head.end()) return false;
  std::string_view value(found->value().data(), found->value().size());
  if (!visible_or_tab(value) || value.substr(0, 6) != "Basic ") return false;
  auto decoded = decode_base64(value.substr(6));
  if (!decoded || find_utf8_fault(*decoded)) return false;
  auto colon = decoded->find(':');
  if (colon == std::string::npos) return false;
  bool user = same_secret(std::string_view(*decoded).substr(0, colon), state.usuario_fijo);
  bool password = user && same_secret(std::string_view(*decoded).substr(colon + 1), *state.password_servidor);
  OPENSSL_cleanse(decoded->data(), decoded->size());
  return user && password;
}

std::optional<FileTarget> file_target(std::string_view target) {
  target = target.substr(0, target.find('?'));
  if (target.size() < 2 || target[0] != '/') return std::nullopt;
  std::string_view segment = target.substr(1);
  if (segment.find('/') != std::string_view::npos) return std::nullopt;
  FileTarget file;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    int byte = segment[i] == '%' && i + 2 < segment.size() ? hex_pair(segment[i + 1], segment[i + 2]) : -1;
    if (byte >= 0) {
      file.nombre += static_cast<char>(byte);
      i += 2;
    } else {
      file.nombre += segment[i];
    }
  }
  file.decodes = !find_utf8_fault(file.nombre);
  return file;
}

std::optional<http::Response> refuse_from_head(const EstadoRutas& state, const http::RequestHead& head) {
  std::string_view target(head.target().data(), head.target().size());
  std::string_view path = target.substr(0, target.find('?'));
  if (path != "/") {
    auto file = file_target(target);
    if (!file) return answer(bhttp::status::not_found);
    if (!file->decodes) return answer(bhttp::status::bad_request);
  }
  if (!check_basic_auth(state, head)) return login_refused();
  return std::nullopt;
}

std::chrono::milliseconds LoginThrottle::failed(const boost::asio::ip::address& peer, Clock::time_point now) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto recent = [&](const std::deque<Clock::time_point>& times) {
    return !times.empty() && now - times.back() < pace_.window;
  };
  if (!failures_.count(peer) && failures_.size() >= kAddressesKept) {
    std::erase_if(failures_, [&](const auto& entry) { return !recent(entry.second); });
    // Still full of addresses failing right now: a stranger is refused slowly.
    if (failures_.size() >= kAddressesKept) return pace_.longest_delay;
  }
  auto& times = failures_[peer];
  while (!times.empty() && now - times.front() >= pace_.window) times.pop_front();
  times.push_back(now);
  if (times.size() <= pace_.free_failures) return std::chrono::milliseconds(0);
  // Enough to reach the longest delay; older ones need not be kept.
  constexpr std::size_t kDoublings = 8;
  if (times.size() > pace_.free_failures + kDoublings + 1) times.pop_front();
  const std::size_t beyond = std::min(times.size() - pace_.free_failures - 1, kDoublings);
  return std::min(pace_.first_delay * (1 << beyond), pace_.longest_delay);
}

void LoginThrottle::succeeded(const boost::asio::ip::address& peer) {
  std::lock_guard<std::mutex> hold(mutex_);
  failures_.erase(peer);
}

std::optional<http::Refusal> check_head(const EstadoRutas& state, LoginThrottle& throttle,
                                        const http::RequestHead& head, const boost::asio::ip::address& peer,
                                        LoginThrottle::Clock::time_point now) {
  auto refused = refuse_from_head(state, head);
  if (!refused) {
    throttle.succeeded(peer);
    return std::nullopt;
  }
  const bool bad_login =
      refused->result() == bhttp::status::unauthorized && head.find(bhttp::field::authorization) != head.end();
  if (!bad_login) return http::Refusal(std::move(*refused));
  return http::Refusal(std::move(*refused), throttle.failed(peer, now));
}

http::Response handle_sync_folder(const EstadoRutas& state, const http::Request& request) {
  if (auto refused = refuse_from_head(state, request)) return std::move(*refused);
  std::string_view method = method_text(request);
  if (method == "PROPFIND") return list_folder(state, request);
  if (method == "MKCOL") return make_folder(state);
  return answer(bhttp::status::method_not_allowed);
}

http::Response handle_sync_file(const EstadoRutas& state, const http::Request& request) {
  if (auto refused = refuse_from_head(state, request)) return std::move(*refused);
  auto file = file_target(std::string_view(request.target().data(), request.target().size()));
  // A target that names no file here ("/" itself, or no path at all).
  if (!file) return answer(bhttp::status::not_found);
  if (!is_sync_file_name(file->nombre)) return answer(bhttp::status::bad_request);
  std::string_view method = method_text(request);
  if (method == "GET") {
    // Only a regular file directly in the folder: a link planted there is
    // not followed, so nothing outside the folder can be read through it.
    auto content = files::read_file(state.carpeta_compartida / file->nombre, kSyncFileLimit);
    if (!content) return answer(bhttp::status::not_found);
    http::Response response = answer(bhttp::status::ok);
    response.set(bhttp::field::content_type, "application/octet-stream");
    response.body() = std::move(*content);
    return response;
  }
  // An upload is answered by its sink (receive_sync_file); one here never
  // had its body stored.
  if (method == "PUT") return answer(bhttp::status::internal_server_error);
  return answer(bhttp::status::method_not_allowed);
}

std::unique_ptr<http::BodySink> receive_sync_file(const EstadoRutas& state, const http::RequestHead& head,
                                                  RunElsewhere elsewhere) {
  if (method_text(head) != "PUT" || refuse_from_head(state, head)) return nullptr;
  auto file = file_target(std::string_view(head.target().data(), head.target().size()));
  if (!file || !is_sync_file_name(file->nombre)) return nullptr;
  // A new file under a temporary name: a link of the sync file's name is
  // replaced at the end, not written through. While the folder is missing
  // nothing can be written, and the upload answers 500.
  std::optional<files::AtomicWriter> writer;
  if (auto opened = files::AtomicWriter::open(state.carpeta_compartida / file->nombre))
    writer.emplace(std::move(*opened));
  return std::make_unique<Upload>(std::move(writer), std::move(elsewhere));
}

}  // namespace nuvel::sync
