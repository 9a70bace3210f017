#pragma once
// The local server's request handling: the Basic login, "/" as the shared
// folder (PROPFIND lists it, MKCOL makes it) and "/NAME" as one sync file in
// it (GET downloads, PUT uploads). Pure functions of the request and the
// folder, so the rules are tried without a network.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/server.h"

namespace nuvel::sync {

struct EstadoRutas {
  std::filesystem::path carpeta_compartida;
  std::string usuario_fijo;
  std::shared_ptr<const std::string> password_servidor;
};

bool check_basic_auth(const EstadoRutas& state, const http::RequestHead& head);

// Which file a target names: the one path segment after "/", percent-decoded
// (the query left out). Nothing for a target of more segments.
struct FileTarget {
  std::string nombre;
  bool decodes = true;  // the decoded bytes are UTF-8
};
std::optional<FileTarget> file_target(std::string_view target);

// Everything a handler answers before it touches a file: 404 for a path the
// server does not serve, 400 for a segment that is not UTF-8, 401 without the
// login. Judged from the head alone, so a refused body is never read.
std::optional<http::Response> refuse_from_head(const EstadoRutas& state, const http::RequestHead& head);

http::Response handle_sync_folder(const EstadoRutas& state, const http::Request& request);
http::Response handle_sync_file(const EstadoRutas& state, const http::Request& request);

}  // namespace nuvel::sync
