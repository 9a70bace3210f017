#pragma once
// What tests of any layer share: a temporary folder, a direct read of a
// database value and of a file. It needs only the core, so a test of a
// library below the command table links nothing above it.
#include <cstdint>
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

// A disk that fills up midway, for this process while the object lives: every
// write past `bytes` into any file fails ("File too large") after writing what
// fits, as a full disk fails a write. No signal ends the process for it: a
// test program ignores SIGXFSZ from its start, as the program's executables
// do (core/process.h, called by the tests' main).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t soft_before_;
};

}  // namespace nuvel::testkit
