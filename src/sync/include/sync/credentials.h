#pragma once
// The credential store: every password of the program lives here, never in
// the settings table, a backup or a file of ours. Callers name an entry and
// see its value as a text; how the platform keeps it is the store's business.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace nuvel::sync {

inline constexpr const char* kWebdavPasswordEntry = "webdav_password";
inline constexpr const char* kBackupPasswordEntry = "backup_password";
inline constexpr const char* kLocalServerPasswordEntry = "servidor_local_password";

// The name an entry is kept under: the entry, a full stop and the
// application identifier, so another program's items never collide with ours.
std::string credential_target(std::string_view entry);

// One platform's store. A read tells an absent entry (nothing) from an empty
// value (""); removing an absent entry succeeds. Failures answer the
// platform's own message. Implementations hold no state between calls that
// callers could observe, and may be called from any thread.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual Result<std::optional<std::string>> read(const std::string& target) = 0;
  // `entry` names the value to a person browsing the platform's keyring.
  virtual Result<void> write(const std::string& target, std::string_view entry, std::string_view value) = 0;
  virtual Result<void> remove(const std::string& target) = 0;
};

// The platform's own store (the Secret Service on Linux).
std::shared_ptr<CredentialStore> platform_credential_store();

// A store in memory, for tests: nothing leaves the process. `fail_with`
// makes every later call answer that text, as a store that stopped answering.
class MemoryCredentialStore : public CredentialStore {
 public:
  Result<std::optional<std::string>> read(const std::string& target) override;
  Result<void> write(const std::string& target, std::string_view entry, std::string_view value) override;
  Result<void> remove(const std::string& target) override;
  void fail_with(std::optional<std::string> text);

 private:
  std::mutex mutex_;
  std::map<std::string, std::string> values_;
  std::optional<std::string> failure_;
};

// Makes every credential call of the process go to `store`; null restores
// the platform's store. For tests, which swap it between calls.
void use_credential_store(std::shared_ptr<CredentialStore> store);

Result<std::optional<std::string>> read_credential(std::string_view entry);
Result<void> write_credential(std::string_view entry, std::string_view value);
Result<void> delete_credential(std::string_view entry);

// Commands over the backup password. None of them touches the database: the
// password is stored exactly as it arrives (the page checks its length), and
// an empty one reads back as "" rather than null.
Result<std::optional<std::string>> leer_password_backup();
Result<void> guardar_password_backup(std::string password);
Result<void> borrar_password_backup();

}  // namespace nuvel::sync
