#pragma once
#include <boost/beast/http.hpp>

#include "host.h"

namespace nuvel::devhost {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;
using HttpResponse = boost::beast::http::response<boost::beast::http::string_body>;

HttpResponse route(Host& host, const HttpRequest& request);

}  // namespace nuvel::devhost
