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

Result<std::unique_ptr<EstadoApp>> setup_core(const std::filesystem::path& data_dir, const SetupSteps& steps) {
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

  // The one-time migrations, the device id, the daily backup and the story
  // packages' repair handle their own failures: none of them stops start-up.
  if (steps.migrate_xp) steps.migrate_xp(**db);
  std::string device_id;
  if (steps.load_device_id) {
    auto id = steps.load_device_id(data_dir);
    // Only a dead secure random source gets here; no weaker id may stand in.
    if (!id) return Error("no se pudo crear el identificador del dispositivo: " + id.error().text());
    device_id = std::move(*id);
  }
  if (steps.migrate_counters) steps.migrate_counters(**db, device_id);
  const auto backups_dir = data_dir / "respaldos";
  if (steps.daily_backup) steps.daily_backup(**db, backups_dir);
  if (steps.restore_story_packages) steps.restore_story_packages(data_dir);

  return std::make_unique<EstadoApp>(device_id, backups_dir, std::move(db.value()));
}

}  // namespace nuvel
