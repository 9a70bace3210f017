/*
 * Gives tests a folder and a file size limit that last as long as an object, and direct reads of a
 * database value or a file. The constructors throw when the set-up fails, while the destructors
 * ignore errors so that cleaning up does not hide a test's result.
 */
#include "testkit/basics.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/resource.h>
#include <unistd.h>

namespace nuvel::testkit {
namespace {

// Test data folders live in memory when the machine has /dev/shm: every
// start-up runs the schema's statements in autocommit, and on a disk each
// one waits for its own sync.
std::filesystem::path test_temp_root() {
  std::error_code ec;
  // With `ec` a missing folder answers false instead of throwing.
  if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

}  // namespace

TempDir::TempDir() {
  // `mkdtemp` writes the chosen name over the X characters, so it needs a text of its own to
  // change.
  std::string pattern = (test_temp_root() / "nuvel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Json query_value(Database& db, const std::string& sql) {
  auto stmt = db.prepare(sql);
  if (!stmt) throw std::runtime_error(stmt.error().text() + " in " + sql);
  auto row = stmt->step();
  if (!row) throw std::runtime_error(row.error().text());
  if (!*row) return Json();
  // A blob answers null too, like an SQL NULL or a query without rows.
  switch (stmt->column_type(0)) {
    case SQLITE_INTEGER: return sqlite3_column_int64(stmt->raw(), 0);
    case SQLITE_FLOAT: return sqlite3_column_double(stmt->raw(), 0);
    case SQLITE_TEXT: return *stmt->text(0);
    default: return Json();
  }
}

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  soft_before_ = limit.rlim_cur;
  // Only the soft limit moves. The hard one stays, so the destructor can raise the soft limit
  // again without privileges.
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("could not limit the file size");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = soft_before_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace nuvel::testkit
