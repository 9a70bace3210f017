#pragma once
// The credential store: every password of the program lives here, never in
// the settings table, a backup or a file of ours. Callers name an entry and
// see its value as a text; how the platform keeps it is the store's business.
// The platform's store is a folder of its own beside this library's sources
// (secret_service/ on Linux); memory_store.h is the one tests use.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace nuvel::credentials {

inline constexpr const char* kWebdavPasswordEntry = "webdav_password";
inline constexpr const char* kBackupPasswordEntry = "backup_password";
inline constexpr const char* kLocalServerPasswordEntry = "servidor_local_password";

// The name an entry is kept under: the entry, a full stop and the
// application identifier, so another program's items never collide with ours.
std::string credential_target(std::string_view entry);

// One platform's store. A read tells an absent entry (nothing) from an empty
// value (""); removing an absent entry succeeds. A platform without a
// keyring service answers kNoKeyringText (core/error_codes.h), a locked
// keyring kKeyringLockedText and one without a default keyring
// kKeyringNoDefaultText, and nothing is then kept anywhere else; other
// failures answer the platform's own message.
// Implementations hold no state between calls that callers could observe,
// and may be called from any thread.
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

// Makes every credential call of the process go to `store`; null restores
// the platform's store, which is also what a program that never calls this
// gets. For tests, which swap it between calls.
void use_credential_store(std::shared_ptr<CredentialStore> store);

Result<std::optional<std::string>> read_credential(std::string_view entry);
Result<void> write_credential(std::string_view entry, std::string_view value);
Result<void> delete_credential(std::string_view entry);

}  // namespace nuvel::credentials
