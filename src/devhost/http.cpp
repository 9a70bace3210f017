// The dev host's loopback HTTP server, on the program's one server layer.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>
#include <iostream>

#include "host.h"
#include "http/server.h"
#include "routes.h"

namespace nuvel::devhost {

int run_http(Host& host, unsigned short port) {
  // Asked to end, it answers what is in progress before it goes.
  boost::asio::io_context signals_io;
  boost::asio::signal_set signals(signals_io, SIGINT, SIGTERM);
  http::Server server(routes(host));
  auto bound = server.start("127.0.0.1", port);
  if (!bound) {
    std::cerr << "nuvel-devhost: cannot listen on 127.0.0.1:" << port << ": " << bound.error().text() << "\n";
    return 1;
  }
  std::cout << "nuvel-devhost listening on http://127.0.0.1:" << *bound << "/" << std::endl;
  signals.async_wait([&server](const boost::system::error_code&, int) { server.stop(std::chrono::seconds(2)); });
  signals_io.run();
  server.wait();
  return 0;
}

}  // namespace nuvel::devhost
