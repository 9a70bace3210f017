// Starting, stopping and reporting the local sync server.
#include <openssl/ssl.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <thread>

#include "core/record_json.h"
#include "files/files.h"
#include "local_server/routes.h"
#include "local_server/serving.h"
#include "sync/local_server.h"

namespace nuvel::sync {
namespace net = boost::asio;

struct ServidorActivo::Running {
  explicit Running(const LoginPace& pace) : throttle(pace) {}
  // File work that waits on the disk (reads, listings, an upload's flush and
  // rename) runs here, off the server's own threads, which move the bytes.
  net::thread_pool files{2};
  LoginThrottle throttle;
  std::unique_ptr<http::Server> server;
};

namespace {

constexpr std::chrono::seconds kStopGrace{5};

Result<std::shared_ptr<net::ssl::context>> load_tls(const ServerFiles& files) {
  auto tls = std::make_shared<net::ssl::context>(net::ssl::context::tls_server);
  boost::system::error_code ec;
  tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 | net::ssl::context::no_sslv3 |
                       net::ssl::context::no_tlsv1 | net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use,
                   ec);
  if (!ec && SSL_CTX_set_min_proto_version(tls->native_handle(), TLS1_2_VERSION) != 1)
    ec = boost::system::error_code(static_cast<int>(ERR_get_error()), net::error::get_ssl_category());
  if (!ec) tls->use_certificate_chain_file(files.cert_pem.string(), ec);
  if (!ec) tls->use_private_key_file(files.key_pem.string(), net::ssl::context::pem, ec);
  if (ec) return Error("servidor_local: no se pudo cargar el certificado: " + ec.message());
  return tls;
}

// One route's handler: the file work goes to the pool and answers from there.
std::function<void(http::Request, http::Respond)> on_files(net::thread_pool& pool, EstadoRutas state,
                                                           http::Response (*handler)(const EstadoRutas&,
                                                                                     const http::Request&)) {
  return [&pool, state = std::move(state), handler](http::Request request, http::Respond respond) {
    net::post(pool, [&state, handler, request = std::move(request), respond = std::move(respond)]() {
      respond(handler(state, request));
    });
  };
}

std::vector<http::Route> routes(net::thread_pool& pool, LoginThrottle& throttle, const EstadoRutas& state) {
  auto check = [state, &throttle](const http::RequestHead& head, const net::ip::address& peer) {
    return check_head(state, throttle, head, peer, LoginThrottle::Clock::now());
  };
  std::vector<http::Route> list;
  // "/" never reads a body worth keeping; a PROPFIND's asks for properties.
  list.push_back({"/", false, 64 * 1024, check, on_files(pool, state, handle_sync_folder)});
  http::Route file{"/", true, kLocalServerUploadLimit, check, on_files(pool, state, handle_sync_file)};
  file.stream = [&pool, state](const http::RequestHead& head) {
    return receive_sync_file(state, head, [&pool](std::function<void()> work) { net::post(pool, std::move(work)); });
  };
  list.push_back(std::move(file));
  return list;
}

}  // namespace

ServidorActivo::ServidorActivo(std::string huella_, std::shared_ptr<const std::string> password_, std::uint16_t puerto_,
                               std::unique_ptr<Running> running, std::unique_ptr<Announcement> anunciador)
    : huella(std::move(huella_)),
      password(std::move(password_)),
      puerto(puerto_),
      running_(std::move(running)),
      anunciador_(std::move(anunciador)) {}

ServidorActivo::~ServidorActivo() {
  if (!running_) return;
  stop_local_server(*this);
}

bool ServidorActivo::anunciado() const { return anunciador_ != nullptr; }

http::Limits serving_limits() {
  http::Limits limits;
  limits.max_connections = 32;
  // A paired device makes one connection at a time; a few more leave room
  // for devices behind one address. Small beside the whole, so that it takes
  // many addresses, not a few, to hold every place with requests in progress.
  limits.max_connections_per_address = 4;
  // Uploads keep the layer's least pace (16 KiB in 10 s): any device on the
  // network sends far faster, and one that trickles in to hold a place is cut.
  return limits;
}

Result<std::shared_ptr<ServidorActivo>> start_local_server(const std::filesystem::path& data_dir, std::uint16_t port,
                                                           std::string password) {
  return start_local_server(data_dir, port, std::move(password), ServingOptions{});
}

Result<std::shared_ptr<ServidorActivo>> start_local_server(const std::filesystem::path& data_dir, std::uint16_t port,
                                                           std::string password, const ServingOptions& options) {
  const ServerFiles files = server_files(data_dir);
  auto der = prepare_server_files(files);
  if (!der) return der.error();
  // What uploads cut short by an ended process left behind.
  nuvel::files::remove_stale_temporaries(files.compartido, is_sync_file_name);
  auto tls = load_tls(files);
  if (!tls) return tls.error();

  auto shared_password = std::make_shared<const std::string>(std::move(password));
  auto running = std::make_unique<ServidorActivo::Running>(options.login_pace);
  EstadoRutas state{files.compartido, kLocalServerUser, shared_password};
  running->server =
      std::make_unique<http::Server>(routes(running->files, running->throttle, state), options.limits, std::move(*tls));
  auto bound = running->server->start(options.address, port);
  if (!bound) return Error("servidor_local: " + bound.error().text());
  std::string huella = format_huella(*der);
  auto anunciador = announce(*bound, huella);
  return std::make_shared<ServidorActivo>(std::move(huella), shared_password, *bound, std::move(running),
                                          std::move(anunciador));
}

void stop_local_server(ServidorActivo& server) {
  std::unique_ptr<ServidorActivo::Running> running = std::move(server.running_);
  if (!running) return;
  running->server->stop(kStopGrace);
  server.anunciador_.reset();
  // The port is closed now; what is in progress ends within the grace
  // period, and nobody waits for it.
  std::thread([running = std::move(running)]() mutable {
    running->server->wait();
    running->files.join();
    running.reset();
  }).detach();
}

void to_json(OrderedJson& j, const EstadoServidorLocal& e) {
  static constexpr std::tuple fields{
      Field{"puerto", &EstadoServidorLocal::puerto},
      Field{"huella", &EstadoServidorLocal::huella},
      Field{"ip", &EstadoServidorLocal::ip},
      Field{"anunciado", &EstadoServidorLocal::anunciado},
      Field{"password", &EstadoServidorLocal::password},
  };
  fields_to_json(j, e, fields);
}

EstadoServidorLocal local_server_status(const ServidorActivo& server) {
  return {server.puerto, server.huella, detect_local_ip(), server.anunciado(), *server.password};
}

std::optional<std::string> detect_local_ip() {
  net::io_context io;
  net::ip::udp::socket socket(io);
  boost::system::error_code ec;
  socket.open(net::ip::udp::v4(), ec);
  // Any routable public address serves: connecting a UDP socket only picks
  // the route, no datagram is sent.
  if (!ec) socket.connect({net::ip::make_address_v4("192.0.2.1"), 80}, ec);
  if (ec) return std::nullopt;
  auto local = socket.local_endpoint(ec);
  if (ec || local.address().is_unspecified()) return std::nullopt;
  return local.address().to_string();
}

}  // namespace nuvel::sync
