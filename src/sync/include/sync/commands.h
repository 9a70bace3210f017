#pragma once
// The sync command bodies, in the order of the command table: the WebDAV
// configuration and run, the backup password, the local server and pairing,
// and discovery. Passwords go to the credential store and nowhere else.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/estado_app.h"
#include "core/result.h"
#include "core/shell_inputs.h"
#include "sync/discovery.h"
#include "sync/local_server.h"
#include "sync/webdav_config.h"
#include "transfer/merge.h"

namespace nuvel::sync {

// ---- WebDAV ----

Result<VistaConfigWebdav> leer_config_webdav(EstadoApp& state);
// Checks the address, then the user; stores a non-empty password before the
// settings, and clears the pin: a configuration typed by hand is checked the
// public way.
Result<void> guardar_config_webdav(EstadoApp& state, std::string url, std::string usuario,
                                   std::optional<std::string> password);
// Forgets the password first; the settings are emptied (and the switch
// turned off) only once it is gone.
Result<void> borrar_config_webdav(EstadoApp& state);
Result<void> activar_webdav(EstadoApp& state, bool activo);

// Asks the configured folder for its properties, creating it when the server
// does not know it.
Result<void> probar_webdav(EstadoApp& state);

// Uploads this device's export sealed with the stored backup password as its
// sync file, downloads the other devices' sealed files (at most 256 and
// 64 MiB a run, the rest left for the next run, which begins where this one
// stopped; one that fails is skipped) and merges them.
Result<transfer::ResumenFusion> sincronizar_webdav(EstadoApp& state, bool automatico);

// ---- The backup password ----
// None of them touches the database: the password is stored exactly as it
// arrives (the page checks its length), and an empty one reads back as ""
// rather than null.

Result<std::optional<std::string>> leer_password_backup();
Result<void> guardar_password_backup(std::string password);
Result<void> borrar_password_backup();

// ---- The local server ----
// Each holds the server's mutex for its whole body.

// The running server's status; with none running, starts one on 8443 with the
// stored (or a newly stored) password and answers its status.
Result<EstadoServidorLocal> activar_servidor_local(EstadoApp& state, const AppHandle& app);
// Null, also when nothing ran.
Result<void> desactivar_servidor_local(EstadoApp& state);
// Null while stopped.
Result<std::optional<EstadoServidorLocal>> estado_servidor_local(EstadoApp& state);

// The code of the running server at this moment's local address:
// SERVIDOR_INACTIVO, SIN_IP_LOCAL.
Result<std::string> generar_codigo_pareo_local(EstadoApp& state);
// Replaces this device's WebDAV configuration with the code's and switches it
// on. CODIGO_INVALIDO, a URL_* code, or the credential store's text.
Result<void> aplicar_codigo_pareo_local(EstadoApp& state, const std::string& codigo);
Result<void> aplicar_pareo_descubierto(EstadoApp& state, const std::string& ip, std::uint16_t puerto,
                                       const std::string& huella, const std::string& password);

// ---- Discovery ----

// Never fails.
Result<std::vector<ServidorDescubierto>> buscar_servidores_locales();

}  // namespace nuvel::sync
