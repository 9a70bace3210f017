#pragma once
// The backup document: every row of the exported tables in one JSON object,
// written by the pretty JSON writer (pretty_json.h) that every backup,
// local-backup and sync-file text goes through.
#include <cstdint>
#include <optional>
#include <string>

#include "core/database.h"
#include "core/result.h"
#include "core/synced_tables.h"

namespace nuvel::transfer {

struct DocumentoRespaldo {
  static constexpr const char* kApp = "Nuvel";
  static constexpr int kVersion = 3;
  // The exported tables in reading order: a failure names the first table
  // that could not be read. `hitos` stays on the device.
  static constexpr const auto& kTables = kExportedTables;
};

// The largest sync file or local backup read from disk: five times the
// document of years of heavy use, and far short of what would exhaust the
// memory of the computer that reads it.
inline constexpr std::uint64_t kLargestDocumentFile = std::uint64_t{512} << 20;

// The document text of the whole database, or, with a non-empty password
// (used unchanged, blanks count), its sealed envelope. The caller has the
// connection to itself for the whole call, so the tables form one snapshot.
// Writes nothing anywhere.
Result<std::string> build_export_document(Database& db, const std::optional<std::string>& password);

}  // namespace nuvel::transfer
