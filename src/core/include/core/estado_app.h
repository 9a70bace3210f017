#pragma once
// The application state, built once at start-up and handed to every command
// that asks for it.
#include <filesystem>
#include <memory>
#include <string>

#include "core/database.h"
#include "core/poisonable_mutex.h"

namespace nuvel {

namespace sync {
struct ServidorActivo;  // the running local sync server
}

struct EstadoApp {
  EstadoApp(std::string device_id_, std::filesystem::path backups_dir_, std::unique_ptr<Database> db)
      : device_id(std::move(device_id_)), backups_dir(std::move(backups_dir_)), database(std::move(db)) {}

  const std::string device_id;
  const std::filesystem::path backups_dir;  // the data folder's "respaldos"; formed, not created
  // The database mutex. The guard dereferences to the connection pointer.
  PoisonableMutex<std::unique_ptr<Database>> database;
  // Absent while the local sync server is stopped.
  PoisonableMutex<std::shared_ptr<sync::ServidorActivo>> servidor;
};

}  // namespace nuvel
