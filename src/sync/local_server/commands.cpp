// The commands that start, stop and report the local server, and make its
// pairing code. Each holds the server's mutex for its whole body, so they
// run one at a time; none takes the database mutex.
#include "sync/commands.h"
#include "core/base64.h"
#include "core/error_codes.h"
#include "sync/local_server.h"

namespace nuvel::sync {

Result<EstadoServidorLocal> activar_servidor_local(EstadoApp& state, const AppHandle& app) {
  auto slot = state.servidor.lock();
  if (!slot) return slot.error();
  if (**slot) return local_server_status(***slot);
  if (app.data_dir.empty()) return Error(kNoDataFolderReason);
  auto password = obtain_server_password();
  if (!password) return password.error();
  auto started = start_local_server(app.data_dir, kLocalServerPort, std::move(*password));
  if (!started) return started.error();
  EstadoServidorLocal status = local_server_status(**started);
  **slot = std::move(*started);
  return status;
}

Result<void> desactivar_servidor_local(EstadoApp& state) {
  auto slot = state.servidor.lock();
  if (!slot) return slot.error();
  std::shared_ptr<ServidorActivo> running = std::move(**slot);
  if (running) stop_local_server(*running);
  return success();
}

Result<std::optional<EstadoServidorLocal>> estado_servidor_local(EstadoApp& state) {
  auto slot = state.servidor.lock();
  if (!slot) return slot.error();
  if (!**slot) return std::optional<EstadoServidorLocal>();
  return std::optional<EstadoServidorLocal>(local_server_status(***slot));
}

}  // namespace nuvel::sync
