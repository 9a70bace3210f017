#pragma once
// What tests of any layer share: a temporary folder, a direct read of a
// database value and of a file. It needs only the core, so a test of a
// library below the command table links nothing above it.
#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/json.h"

namespace nuvel::testkit {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs one SQL query and answers its single value as JSON (null, integer,
// real or text); for checks that read the database directly.
Json query_value(Database& db, const std::string& sql);

// A file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace nuvel::testkit
