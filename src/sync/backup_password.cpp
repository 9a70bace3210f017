// The backup password commands over the credential store.
#include "credentials/store.h"
#include "sync/commands.h"

namespace nuvel::sync {

// This command and the two below use the same entry, so they act on one stored password, and the
// store's result goes back to the caller unchanged.
Result<std::optional<std::string>> leer_password_backup() {
  return credentials::read_credential(credentials::kBackupPasswordEntry);
}

Result<void> guardar_password_backup(std::string password) {
  return credentials::write_credential(credentials::kBackupPasswordEntry, password);
}

Result<void> borrar_password_backup() { return credentials::delete_credential(credentials::kBackupPasswordEntry); }

}  // namespace nuvel::sync
