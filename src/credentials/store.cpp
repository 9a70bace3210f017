/*
 * Sends each credential call to one process-wide store, under a target built from the entry name.
 */
#include "credentials/store.h"

#include <mutex>

#include "core/setup.h"

namespace nuvel::credentials {
namespace {

std::mutex store_mutex;
std::shared_ptr<CredentialStore> installed_store;

// Hands out a shared copy, so the lock is released before the store is called and a store replaced
// meanwhile lives until its call ends.
std::shared_ptr<CredentialStore> current_store() {
  std::lock_guard<std::mutex> hold(store_mutex);
  // Also reached after null was installed: the next call creates the platform's store again.
  if (!installed_store) installed_store = platform_credential_store();
  return installed_store;
}

}  // namespace

std::string credential_target(std::string_view entry) { return std::string(entry) + "." + kAppIdentifier; }

void use_credential_store(std::shared_ptr<CredentialStore> store) {
  std::lock_guard<std::mutex> hold(store_mutex);
  installed_store = std::move(store);
}

Result<std::optional<std::string>> read_credential(std::string_view entry) {
  return current_store()->read(credential_target(entry));
}

Result<void> write_credential(std::string_view entry, std::string_view value) {
  return current_store()->write(credential_target(entry), entry, value);
}

Result<void> delete_credential(std::string_view entry) { return current_store()->remove(credential_target(entry)); }

}  // namespace nuvel::credentials
