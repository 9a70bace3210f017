#pragma once
// The interface files embedded in the executable, and how a request of the
// web view for one of them is answered.
#include <optional>
#include <string>
#include <string_view>

namespace nuvel::context {

struct InterfaceFile {
  std::string bytes;         // decompressed
  std::string content_type;  // e.g. "text/html", "text/javascript"
};

// Answers the file for a request path ("/", "/ajustes", "/_app/immutable/...");
// paths that name no file fall back to the page shell.
std::optional<InterfaceFile> lookup_interface_file(std::string_view request_path);

}  // namespace nuvel::context
