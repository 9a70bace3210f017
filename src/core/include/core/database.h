#pragma once
// The one SQLite connection of the program, with a small cache of prepared
// statements. Reads are strict: a column read checks the stored type first,
// so a value of an unexpected type is an error, never a silent conversion.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace nuvel {

class Database;

// A prepared statement borrowed from the connection's cache; it goes back to
// the cache, reset and unbound, when it goes out of scope.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Binding, 1-based as in SQL (?1, ?2, ...).
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Result<void> bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
  Result<void> bind(int index, double value);
  Result<void> bind(int index, std::string_view value);
  Result<void> bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Result<void> bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Result<void> bind(int index, std::nullptr_t);
  template <class T>
  Result<void> bind(int index, const std::optional<T>& value) {
    if (!value) return bind(index, nullptr);
    return bind(index, *value);
  }
  template <class... A>
  Result<void> bind_all(const A&... values) {
    int index = 0;
    Result<void> outcome;
    ((outcome = outcome ? bind(++index, values) : outcome), ...);
    return outcome;
  }

  // Steps once: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps to the end, for statements that answer no rows.
  Result<void> run();

  int column_count() const;
  int column_type(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT, ...
  std::string column_name(int column) const;
  bool is_null(int column) const { return column_type(column) == SQLITE_NULL; }

  // Strict reads: the stored type must match.
  Result<std::int64_t> integer(int column) const;
  Result<std::string> text(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  Result<std::optional<std::int64_t>> optional_integer(int column) const;
  Result<bool> boolean(int column) const;  // an INTEGER, non-zero meaning true

  // The same strict reads into an existing field, for record readers
  // (core/columns.h); a text reuses the field's buffer, which the long lists
  // use (see planning_bench's ListTasks and ListActivity).
  Result<void> read(int column, std::int64_t& into) const;
  Result<void> read(int column, bool& into) const;
  Result<void> read(int column, std::string& into) const;
  Result<void> read(int column, std::optional<std::string>& into) const;
  Result<void> read(int column, std::optional<std::int64_t>& into) const;

  sqlite3_stmt* raw() const { return stmt_; }

 private:
  friend class Database;
  Statement(Database* db, std::string sql, sqlite3_stmt* stmt);
  Error type_error(int column, const char* wanted) const;

  Database* db_;
  std::string sql_;
  sqlite3_stmt* stmt_;
};

class Database {
 public:
  static constexpr std::size_t kStatementCacheSize = 16;

  // Opens read-write, creating the file when missing, URI names accepted,
  // without the library's own mutex, with extended result codes and a busy
  // time-out of 5 seconds.
  static Result<std::unique_ptr<Database>> open(const std::filesystem::path& file);

  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // A statement from the cache, or a newly prepared one.
  Result<Statement> prepare(std::string_view sql);
  // Runs one statement with its parameters to the end.
  template <class... A>
  Result<void> execute(std::string_view sql, const A&... params) {
    auto stmt = prepare(sql);
    if (!stmt) return stmt.error();
    NUVEL_TRY(stmt->bind_all(params...));
    return stmt->run();
  }
  // Runs a batch of statements; stops at the first failure.
  Result<void> execute_batch(const std::string& sql);

  std::int64_t last_insert_rowid() const;
  int changes() const;
  std::string error_message() const;
  sqlite3* handle() const { return db_; }

 private:
  friend class Statement;
  explicit Database(sqlite3* db) : db_(db) {}
  void give_back(std::string sql, sqlite3_stmt* stmt);

  sqlite3* db_;
  // Most recently used first.
  std::list<std::pair<std::string, sqlite3_stmt*>> cache_;
};

inline constexpr const char* kNoRowsText = "Query returned no rows";

// Column 0 of the first row as text, for the queries that answer one value;
// "Query returned no rows" when there is none.
template <class... A>
Result<std::string> query_text(Database& db, std::string_view sql, const A&... params) {
  auto stmt = db.prepare(sql);
  if (!stmt) return stmt.error();
  NUVEL_TRY(stmt->bind_all(params...));
  auto row = stmt->step();
  if (!row) return row.error();
  if (!*row) return Error(kNoRowsText);
  return stmt->text(0);
}

// BEGIN on construction; ROLLBACK unless commit() succeeded.
class Transaction {
 public:
  static Result<Transaction> begin(Database& db, const char* kind = "BEGIN");
  // The way every writer that reads and then writes opens its transaction:
  // IMMEDIATE takes the write lock at the start, so another connection to the
  // same file (a second process on one data folder) cannot write between our
  // reads and our writes, and a busy file is waited for here (the busy
  // time-out) instead of failing halfway with "database is locked".
  static Result<Transaction> begin_write(Database& db) { return begin(db, "BEGIN IMMEDIATE"); }
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Result<void> commit();

 private:
  explicit Transaction(Database* db) : db_(db) {}
  Database* db_;
};

}  // namespace nuvel
