/*
 * Keeps named secrets in a replaceable store and offers the backup password commands on top of it.
 * Each call builds the entry's target name, fetches the current store under a lock and then works
 * on it with that lock released. The in-memory store has a lock of its own and can be told to
 * fail.
 */
#include "sync/credentials.h"

#include "core/setup.h"

namespace nuvel::sync {
namespace {

std::mutex store_mutex;
std::shared_ptr<CredentialStore> installed_store;

// The platform's store is created on first use. Callers get their own shared pointer, so a store
// replaced during a call lives until that call ends.
std::shared_ptr<CredentialStore> current_store() {
  std::lock_guard<std::mutex> hold(store_mutex);
  if (!installed_store) installed_store = platform_credential_store();
  return installed_store;
}

}  // namespace

std::string credential_target(std::string_view entry) {
  return std::string(entry) + "." + kAppIdentifier;
}

// Installing a null pointer makes the next use create the platform's store again.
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

// ---- The in-memory store ----

Result<std::optional<std::string>> MemoryCredentialStore::read(const std::string& target) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (failure_) return Error(*failure_);
  auto found = values_.find(target);
  if (found == values_.end()) return std::optional<std::string>();
  return std::optional<std::string>(found->second);
}

Result<void> MemoryCredentialStore::write(const std::string& target, std::string_view, std::string_view value) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (failure_) return Error(*failure_);
  values_[target] = std::string(value);
  return success();
}

// Removing a target that is not there succeeds too.
Result<void> MemoryCredentialStore::remove(const std::string& target) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (failure_) return Error(*failure_);
  values_.erase(target);
  return success();
}

// Every read, write and remove fails with this text until nullopt is given; the stored values stay
// meanwhile.
void MemoryCredentialStore::fail_with(std::optional<std::string> text) {
  std::lock_guard<std::mutex> hold(mutex_);
  failure_ = std::move(text);
}

// ---- Commands ----

Result<std::optional<std::string>> leer_password_backup() { return read_credential(kBackupPasswordEntry); }

Result<void> guardar_password_backup(std::string password) {
  return write_credential(kBackupPasswordEntry, password);
}

Result<void> borrar_password_backup() { return delete_credential(kBackupPasswordEntry); }

}  // namespace nuvel::sync
