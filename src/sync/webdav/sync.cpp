// The two WebDAV commands that reach the network. The database mutex is held
// only for each database step (configuration, export, merge), never while a
// request is on the way, and each network step builds a client of its own.
#include <algorithm>

#include "credentials/store.h"
#include "sync/commands.h"
#include "transfer/document.h"
#include "transfer/sync_files.h"

namespace nuvel::sync {
namespace {

// A hostile or cluttered folder must not make one run download without end.
constexpr std::size_t kMaxFilesPerRun = 256;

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

Result<std::string> sealed_export(EstadoApp& state, const std::string& password) {
  auto db = state.database.lock();
  if (!db) return db.error();
  return transfer::build_export_document(**db, password);
}

// PUT of the own file; a missing folder (409) is created once and the PUT
// sent again.
Result<void> upload(const ConfigWebdav& config, const std::string& own_name, const std::string& text) {
  auto client = WebdavClient::create(config);
  if (!client) return client.error();
  auto address = sync_file_url(config, own_name);
  if (!address) return address.error();
  auto put = client->request("PUT", *address);
  put.headers = {"Content-Type: application/octet-stream"};
  put.body = text;
  auto answer = client->send(put);
  if (!answer) return answer.error();
  if (is_success_status(answer->status)) return success();
  if (answer->status != 409) return Error(webdav_status_error(answer->status));
  NUVEL_TRY(client->mkcol_folder());
  answer = client->send(put);
  if (!answer) return answer.error();
  if (is_success_status(answer->status)) return success();
  return Error(webdav_status_error(answer->status));
}

// The other devices' file names in the folder, in ascending byte order; a
// folder that is not there has none.
Result<std::vector<std::string>> list_other_files(const ConfigWebdav& config, const std::string& own_name) {
  auto client = WebdavClient::create(config);
  if (!client) return client.error();
  auto request = propfind(*client, config, "1");
  request.read_limit = kListingLimit;
  auto answer = client->send(request);
  if (!answer) return answer.error();
  if (answer->status == 404) return std::vector<std::string>();
  if (!is_success_status(answer->status)) return Error(webdav_status_error(answer->status));
  auto names = parse_sync_listing(*answer->body);
  names.erase(std::remove(names.begin(), names.end(), own_name), names.end());
  if (names.size() > kMaxFilesPerRun) names.resize(kMaxFilesPerRun);
  return names;
}

// Each file that arrives whole as text; any failure skips that file alone.
std::vector<std::string> download(const ConfigWebdav& config, const std::vector<std::string>& names) {
  std::vector<std::string> texts;
  for (const auto& name : names) {
    auto client = WebdavClient::create(config);
    auto address = sync_file_url(config, name);
    if (!client || !address) continue;
    auto request = client->request("GET", *address);
    request.read_limit = kSyncFileLimit;
    auto answer = client->send(request);
    if (answer && is_success_status(answer->status)) texts.push_back(std::move(*answer->body));
  }
  return texts;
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

Result<transfer::ResumenFusion> sincronizar_webdav(EstadoApp& state, bool automatico) {
  auto stored = credentials::read_credential(credentials::kBackupPasswordEntry);
  if (!stored) return stored.error();
  if (!stored->has_value() || (*stored)->empty()) return Error(kPasswordRequiredText);
  const std::string& password = **stored;

  auto config = load_config(state);
  if (!config) return config.error();
  const std::string own_name = transfer::own_sync_file_name(state.device_id);
  // The state before this run's merge; what it merges travels with the next run.
  auto text = sealed_export(state, password);
  if (!text) return text.error();
  NUVEL_TRY(upload(*config, own_name, *text));

  auto names = list_other_files(*config, own_name);
  if (!names) return names.error();
  std::vector<std::string> texts = download(*config, *names);
  // With a backup password every device seals its file: a plain one is no
  // device's, whoever put it there.
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return !transfer::is_sealed_backup_text(t); }),
              texts.end());

  auto db = state.database.lock();
  if (!db) return db.error();
  return transfer::merge_sync_file(**db, texts, password, state.backups_dir, automatico);
}

}  // namespace nuvel::sync
