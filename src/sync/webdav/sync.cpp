// The two WebDAV commands that reach the network. The database mutex is held
// only for each database step (configuration, export, merge), never while a
// request is on the way, and each network step builds a client of its own.
#include <algorithm>
#include <map>
#include <mutex>

#include "credentials/store.h"
#include "sync/commands.h"
#include "transfer/document.h"
#include "transfer/sync_files.h"

namespace nuvel::sync {
namespace {

// A hostile or cluttered folder must not make one run download without end,
// nor hold more than it can merge: at most so many files, and a download is
// begun only while what is left of the byte budget can hold a whole sync
// file. The files past either limit are left for the next run.
constexpr std::size_t kMaxFilesPerRun = 256;
constexpr std::size_t kBytesPerRun = 2 * kSyncFileLimit;

// Where the last run that was cut short stopped, by folder address, so the
// next one begins there and every file has its turn. In memory only: a new
// process begins at the first name again.
class RunCursor {
 public:
  std::string next(const std::string& url) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto found = next_.find(url);
    return found == next_.end() ? std::string() : found->second;
  }
  void stopped_before(const std::string& url, std::string name) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (name.empty())
      next_.erase(url);
    else
      next_[url] = std::move(name);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> next_;
};

RunCursor& run_cursor() {
  static RunCursor cursor;
  return cursor;
}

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
  return names;
}

// What one run fetched: each file that arrived whole as text, and how many
// of those it tried did not (an error status, too large, not text, a
// folder of a sync file's name, a broken connection).
struct Downloads {
  std::vector<std::string> texts;
  std::uint32_t failed = 0;
};

// In ascending order from where the last run stopped; any failure skips
// that file alone.
Downloads download(const ConfigWebdav& config, std::vector<std::string> names) {
  const std::string from = run_cursor().next(config.url);
  std::rotate(names.begin(), std::lower_bound(names.begin(), names.end(), from), names.end());
  Downloads got;
  std::size_t taken = 0, held = 0;
  for (const auto& name : names) {
    if (taken == kMaxFilesPerRun || kBytesPerRun - held < kSyncFileLimit) {
      run_cursor().stopped_before(config.url, name);
      return got;
    }
    ++taken;
    auto client = WebdavClient::create(config);
    auto address = sync_file_url(config, name);
    std::optional<WebdavAnswer> answer;
    if (client && address) {
      auto request = client->request("GET", *address);
      request.read_limit = kSyncFileLimit;
      if (auto sent = client->send(request)) answer = std::move(*sent);
    }
    if (answer && is_success_status(answer->status)) {
      held += answer->body->size();
      got.texts.push_back(std::move(*answer->body));
    } else {
      ++got.failed;
    }
  }
  run_cursor().stopped_before(config.url, "");
  return got;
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
  Downloads got = download(*config, std::move(*names));
  // With a backup password every device seals its file: a plain one is no
  // device's, whoever put it there, and is left out on purpose, but counted,
  // so the result does not pass for "nothing changed". What does not open as
  // a document at all goes on to the merge, which counts it.
  auto& texts = got.texts;
  const auto plain = std::remove_if(texts.begin(), texts.end(), transfer::is_plain_backup_text);
  const std::uint32_t left_out = got.failed + static_cast<std::uint32_t>(texts.end() - plain);
  texts.erase(plain, texts.end());

  auto db = state.database.lock();
  if (!db) return db.error();
  auto merged = transfer::merge_sync_file(**db, texts, password, state.backups_dir, automatico);
  if (merged) merged->ilegibles += left_out;
  return merged;
}

}  // namespace nuvel::sync
