#pragma once
// The local sync server: this computer serves one folder, `compartido`, as
// the WebDAV sync folder of the user's other devices, over HTTPS with a
// self-signed certificate that they pin by its fingerprint.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/estado_app.h"
#include "core/json.h"
#include "core/result.h"
#include "core/shell_inputs.h"
#include "sync/discovery.h"
#include "sync/webdav.h"

namespace nuvel::sync {

inline constexpr std::uint16_t kLocalServerPort = 8443;
inline constexpr const char* kLocalServerUser = "nuvel";
// As large as the sync file a device downloads: what one device uploads,
// every other can take.
inline constexpr std::size_t kLocalServerUploadLimit = kSyncFileLimit;

// The folders and files the server keeps in the data folder.
struct ServerFiles {
  std::filesystem::path folder;  // servidor_local
  std::filesystem::path cert_pem;
  std::filesystem::path cert_der;
  std::filesystem::path key_pem;
  std::filesystem::path compartido;
};
ServerFiles server_files(const std::filesystem::path& data_dir);

// The certificate's DER bytes. A set of the three files is reused while it
// holds together (cert.pem is cert.der, key.pem is its key); when one is
// missing or the set does not hold together, a new ECDSA P-256 certificate
// replaces all three, each written by temporary name and rename, key.pem
// readable by its owner only and the folder closed to others. A file that is
// there but cannot be read answers its error and changes nothing, since a
// new certificate unpairs every device. `compartido` is created when missing.
Result<std::string> prepare_server_files(const ServerFiles& files);

// The SHA-256 of the DER bytes as 32 upper-case hexadecimal pairs joined by
// ":", the text paired devices pin.
std::string format_huella(std::string_view der);

// 48 lower-case hexadecimal digits from 24 secure random bytes.
Result<std::string> generate_server_password();

// The stored server password, or a new one stored first when there is none
// or it is empty.
Result<std::string> obtain_server_password();

// The running server, as the application state holds it.
class ServidorActivo {
 public:
  struct Running;
  ServidorActivo(std::string huella, std::shared_ptr<const std::string> password, std::uint16_t puerto,
                 std::unique_ptr<Running> running, std::unique_ptr<Announcement> anunciador);
  ~ServidorActivo();

  const std::string huella;
  const std::shared_ptr<const std::string> password;
  const std::uint16_t puerto;
  bool anunciado() const;  // an mDNS announcement was registered at start

 private:
  friend void stop_local_server(ServidorActivo& server);
  std::unique_ptr<Running> running_;
  std::unique_ptr<Announcement> anunciador_;
};

// Prepares the files and serves `compartido` over HTTPS on every IPv4
// interface and `port`, then announces it on the local network when it can.
// Answers only once the certificate is loaded and the port is bound; either
// failure is the answer, while a missing announcement only shows as
// `anunciado` false.
Result<std::shared_ptr<ServidorActivo>> start_local_server(const std::filesystem::path& data_dir, std::uint16_t port,
                                                           std::string password);

// Closes the port at once and withdraws the announcement; what is in
// progress may finish within 5 seconds, without the caller waiting for it.
void stop_local_server(ServidorActivo& server);

struct EstadoServidorLocal {
  std::uint16_t puerto = 0;
  std::string huella;
  std::optional<std::string> ip;
  bool anunciado = false;
  std::string password;
};
void to_json(OrderedJson& j, const EstadoServidorLocal& e);

// With the local address detected anew.
EstadoServidorLocal local_server_status(const ServidorActivo& server);

// This computer's address on the default route: a connected UDP socket picks
// the route and the local address, and sends nothing.
std::optional<std::string> detect_local_ip();

// ---- Pairing ----

// What a pairing code carries: everything a device needs to use the server.
struct CodigoPareoLocal {
  std::string url;
  std::string huella;
  std::string usuario;
  std::string password;
};

}  // namespace nuvel::sync
