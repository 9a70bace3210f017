// The two WebDAV commands that reach the network. The database mutex is held
// only for each database step (configuration, export, merge), never while a
// request is on the way, and each network step builds a client of its own.
#include "sync/credentials.h"
#include "sync/webdav_commands.h"

namespace nuvel::sync {
namespace {

WebdavRequest propfind(const WebdavClient& client, const ConfigWebdav& config, const char* depth) {
  auto request = client.request("PROPFIND", config.url);
  request.headers = {std::string("Depth: ") + depth, "Content-Type: application/xml; charset=utf-8"};
  request.body = std::string(kPropfindBody);
  return request;
}

Result<ConfigWebdav> load_config(EstadoApp& state) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return load_webdav_config(**db);
}

}  // namespace

Result<void> probar_webdav(EstadoApp& state) {
  auto config = load_config(state);
  if (!config) return config.error();
  auto client = WebdavClient::create(*config);
  if (!client) return client.error();
  auto answer = client->send(propfind(*client, *config, "0"));
  if (!answer) return answer.error();
  if (is_success_status(answer->status)) return success();
  if (answer->status == 404) return client->mkcol_folder();
  return Error(webdav_status_error(answer->status));
}

}  // namespace nuvel::sync
