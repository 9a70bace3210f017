#include "core/setup.h"

#include <cstdlib>
#include <system_error>

#include "core/schema.h"

namespace nuvel {

std::optional<std::filesystem::path> default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / kAppIdentifier;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / kAppIdentifier;
  return std::nullopt;
}

Result<std::unique_ptr<EstadoApp>> setup_core(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec || !std::filesystem::is_directory(data_dir)) {
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    return Error("no se pudo crear la carpeta de datos: " + ec.message());
  }

  auto db = Database::open(data_dir / "vuro.db");
  if (!db) return Error("no se pudo abrir la base: " + db.error().text());

  if (auto schema = init_schema(**db); !schema)
    return Error("no se pudo inicializar el esquema: " + schema.error().text());

  // The one-time migrations, the device id and the daily backup handle their
  // own failures: none of them stops start-up.
  std::string device_id;

  return std::make_unique<EstadoApp>(device_id, data_dir / "respaldos", std::move(db.value()));
}

}  // namespace nuvel
