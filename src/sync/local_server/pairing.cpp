// Pairing codes: one device becomes the WebDAV client of another computer's
// local server, by a pasted code or by a server found on the network.
#include <boost/asio/ip/address.hpp>

#include <set>

#include "core/base64.h"
#include "core/error_codes.h"
#include "core/record_json.h"
#include "core/settings.h"
#include "core/text.h"
#include "credentials/store.h"
#include "sync/commands.h"
#include "sync/local_server.h"
#include "sync/pinning.h"
#include "sync/webdav.h"

namespace nuvel::sync {
namespace {

constexpr int kDeepestSkipped = 128;

// The strict reading: one object with the four texts exactly once each (any
// other member skipped), or an array of exactly four texts.
std::optional<CodigoPareoLocal> read_code(const std::string& bytes) {
  static const char* const kMembers[] = {"url", "huella", "usuario", "password"};
  std::multiset<std::string> keys;
  Json value;
  try {
    value = Json::parse(bytes, [&](int depth, Json::parse_event_t event, Json& parsed) {
      if (depth > kDeepestSkipped + 1) throw std::out_of_range("nested too deeply");
      if (depth == 1 && event == Json::parse_event_t::key) keys.insert(parsed.get<std::string>());
      return true;
    });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  CodigoPareoLocal code;
  std::string* fields[] = {&code.url, &code.huella, &code.usuario, &code.password};
  if (value.is_array()) {
    if (value.size() != 4) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i) {
      if (!value[i].is_string()) return std::nullopt;
      *fields[i] = value[i].get<std::string>();
    }
    return code;
  }
  if (!value.is_object()) return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    auto found = value.find(kMembers[i]);
    // One of ours given twice is refused; members of other names are skipped.
    if (found == value.end() || !found->is_string() || keys.count(kMembers[i]) != 1) return std::nullopt;
    *fields[i] = found->get<std::string>();
  }
  return code;
}

Result<void> store_pairing(EstadoApp& state, const std::string& url, std::string_view usuario,
                           const std::string& huella, const std::string& password) {
  if (auto written = credentials::write_credential(credentials::kWebdavPasswordEntry, password); !written)
    return written.error();
  auto db = state.database.lock();
  if (!db) return db.error();
  // Each upsert is tried whatever the one before did.
  write_setting(**db, kWebdavUrlSetting, url);
  write_setting(**db, kWebdavUsuarioSetting, usuario);
  write_setting(**db, kWebdavHuellaSetting, huella);
  write_setting(**db, kWebdavActivoSetting, "1");
  return success();
}

std::string write_code(const CodigoPareoLocal& code) {
  static constexpr std::tuple fields{
      Field{"url", &CodigoPareoLocal::url},
      Field{"huella", &CodigoPareoLocal::huella},
      Field{"usuario", &CodigoPareoLocal::usuario},
      Field{"password", &CodigoPareoLocal::password},
  };
  std::string json;
  append_fields_json(json, code, fields);
  return encode_base64(json);
}

}  // namespace

Result<std::string> generar_codigo_pareo_local(EstadoApp& state) {
  auto slot = state.servidor.lock();
  if (!slot) return slot.error();
  if (!**slot) return Error(kServerStoppedText);
  const ServidorActivo& server = ***slot;
  auto ip = detect_local_ip();
  if (!ip) return Error(kNoLocalAddressText);
  return write_code({"https://" + *ip + ":" + std::to_string(server.puerto) + "/", server.huella, kLocalServerUser,
                     *server.password});
}

Result<void> aplicar_codigo_pareo_local(EstadoApp& state, const std::string& codigo) {
  auto bytes = decode_base64(trim(codigo));
  if (!bytes) return Error(kInvalidPairingCodeText);
  auto code = read_code(*bytes);
  if (!code) return Error(kInvalidPairingCodeText);
  auto url = check_webdav_url(code->url);
  if (!url) return url.error();
  // The pin must be one a client can use: 64 hexadecimal digits.
  std::string_view usuario = trim(code->usuario);
  if (usuario.empty() || code->password.empty() || trim(code->huella).empty() || !parse_huella(code->huella))
    return Error(kInvalidPairingCodeText);
  return store_pairing(state, *url, usuario, code->huella, code->password);
}

Result<void> aplicar_pareo_descubierto(EstadoApp& state, const std::string& ip, std::uint16_t puerto,
                                       const std::string& huella, const std::string& password) {
  if (trim(huella).empty() || password.empty() || !parse_huella(huella)) return Error(kInvalidPairingCodeText);
  // Only an address literal reaches the URL: nothing can be slipped into its
  // host or path.
  boost::system::error_code ec;
  auto address = boost::asio::ip::make_address(ip, ec);
  if (ec || ip.find('%') != std::string::npos) return Error(kInvalidPairingCodeText);
  std::string host = address.is_v6() ? "[" + ip + "]" : ip;
  auto url = check_webdav_url("https://" + host + ":" + std::to_string(puerto) + "/");
  if (!url) return url.error();
  return store_pairing(state, *url, kLocalServerUser, huella, password);
}

}  // namespace nuvel::sync
