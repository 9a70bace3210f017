#pragma once
// The application state, built once at start-up and handed to every command
// that asks for it.
#include <filesystem>
#include <memory>
#include <string>

#include "core/database.h"
#include "core/poisonable_mutex.h"

namespace nuvel {

// The running local sync server. Only sync makes, reads and ends it, so the
// state names its type without its definition: the core keeps the slot, and
// its headers include nothing of sync's.
namespace sync {
class ServidorActivo;
}

struct EstadoApp {
  EstadoApp(std::string device_id_, std::filesystem::path backups_dir_, std::unique_ptr<Database> db)
      : device_id(std::move(device_id_)), backups_dir(std::move(backups_dir_)), database(std::move(db)) {}

  const std::string device_id;
  const std::filesystem::path backups_dir;  // the data folder's "respaldos"; formed, not created
  // The database mutex. The guard dereferences to the connection pointer.
  PoisonableMutex<std::unique_ptr<Database>> database;
  // The local server's mutex, taken only by the commands that start, stop,
  // report and pair the server; empty while it is stopped.
  PoisonableMutex<std::shared_ptr<sync::ServidorActivo>> servidor;
};

}  // namespace nuvel
