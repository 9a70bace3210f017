/*
 * Wraps one SQLite connection: Database compiles and caches statements, Statement binds values,
 * steps and reads columns, Transaction brackets a group of writes. Database::prepare takes a
 * compiled statement out of the cache or makes a new one, and the destructor of Statement hands it
 * back, so a Statement has to be gone before its Database is. Failures travel as Error values
 * whose text is read right after the failing call, because a later call can replace it.
 */
#include "core/database.h"

#include <algorithm>
#include <cerrno>

#include "core/process.h"

namespace nuvel {
namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// SQLite calls a write that the file-size limit stopped (EFBIG) a "disk I/O
// error", as it does a failing disk; the system's own words tell the two
// apart. The system's error number is this thread's errno, as SQLite's own
// VFS reports it: its recorded copy (sqlite3_system_errno) is not taken when a
// commit's write fails, and stays from an earlier failure. Read right after
// the failing call, before any other call can fail and replace it.
bool stopped_by_file_size_limit(sqlite3* db) {
  const int system_error = errno;
  // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
  // 0xff = 10, SQLITE_IOERR.
  return (sqlite3_extended_errcode(db) & 0xff) == SQLITE_IOERR && system_error == EFBIG;
}

}  // namespace

// ---- Statement ----

Statement::Statement(Database* db, std::string sql, sqlite3_stmt* stmt) : db_(db), sql_(std::move(sql)), stmt_(stmt) {}

// The source is left with a null stmt_, so its destructor gives nothing back and the handle
// returns to the cache once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), sql_(std::move(other.sql_)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement() {
  if (stmt_) db_->give_back(std::move(sql_), stmt_);
}

// Parameter indexes count from 1 in SQLite, while the column indexes of the readers below count
// from 0.
Result<void> Statement::bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return Error(db_->error_message());
  return success();
}

Result<void> Statement::bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) return Error(db_->error_message());
  return success();
}

Result<void> Statement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view need not outlive it.
  if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
    return Error(db_->error_message());
  return success();
}

Result<void> Statement::bind(int index, std::nullptr_t) {
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return Error(db_->error_message());
  return success();
}

// True means a row is ready to be read, false that the statement has finished. Read the columns
// before the next step, which replaces the row.
Result<bool> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return Error(db_->error_message());
}

Result<void> Statement::run() {
  for (;;) {
    auto row = step();
    if (!row) return row.error();
    if (!*row) return success();
  }
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
int Statement::column_type(int column) const { return sqlite3_column_type(stmt_, column); }

std::string Statement::column_name(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}

Error Statement::type_error(int column, const char* /*wanted*/) const {
  return Error("Invalid column type " + std::string(type_name(column_type(column))) +
               " at index: " + std::to_string(column) + ", name: " + column_name(column));
}

Result<std::int64_t> Statement::integer(int column) const {
  // The type is checked first because SQLite would convert instead of failing: the text "12" would
  // read as 12.
  if (column_type(column) != SQLITE_INTEGER) return type_error(column, "Integer");
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, column));
}

Result<std::string> Statement::text(int column) const {
  if (column_type(column) != SQLITE_TEXT) return type_error(column, "Text");
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // Asked after sqlite3_column_text, so it is the length of that UTF-8 text. Using it keeps text
  // with zero bytes inside whole.
  int size = sqlite3_column_bytes(stmt_, column);
  return std::string(data ? data : "", static_cast<std::size_t>(size));
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  if (is_null(column)) return std::optional<std::string>();
  auto value = text(column);
  if (!value) return value.error();
  return std::optional<std::string>(std::move(*value));
}

Result<std::optional<std::int64_t>> Statement::optional_integer(int column) const {
  if (is_null(column)) return std::optional<std::int64_t>();
  auto value = integer(column);
  if (!value) return value.error();
  return std::optional<std::int64_t>(*value);
}

Result<bool> Statement::boolean(int column) const {
  auto value = integer(column);
  if (!value) return value.error();
  return *value != 0;
}

Result<void> Statement::read(int column, std::int64_t& into) const {
  auto value = integer(column);
  if (!value) return value.error();
  into = *value;
  return success();
}

Result<void> Statement::read(int column, bool& into) const {
  auto value = boolean(column);
  if (!value) return value.error();
  into = *value;
  return success();
}

// Assigns into the caller's string, which can reuse its buffer from row to row. A column of
// another type leaves `into` as it was.
Result<void> Statement::read(int column, std::string& into) const {
  if (column_type(column) != SQLITE_TEXT) return type_error(column, "Text");
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  into.assign(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  return success();
}

Result<void> Statement::read(int column, std::optional<std::string>& into) const {
  if (is_null(column)) {
    into.reset();
    return success();
  }
  if (!into) into.emplace();
  return read(column, *into);
}

Result<void> Statement::read(int column, std::optional<std::int64_t>& into) const {
  auto value = optional_integer(column);
  if (!value) return value.error();
  into = *value;
  return success();
}

// ---- Database ----

Result<std::unique_ptr<Database>> Database::open(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  // SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of the connection, so callers must not use
  // it or its statements from two threads at once.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and has to be closed,
    // so the text is copied first. `db` is null when SQLite could not allocate one.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return Error(message);
  }
  sqlite3_extended_result_codes(db, 1);
  // A call that meets another connection's lock waits up to 5 seconds before it fails as busy.
  sqlite3_busy_timeout(db, 5000);
  return std::unique_ptr<Database>(new Database(db));
}

Database::~Database() {
  // Comes before the close, since sqlite3_close refuses while a statement is not finalized.
  for (auto& entry : cache_) sqlite3_finalize(entry.second);
  sqlite3_close(db_);
}

// Preparing costs a short command about as much as running its statement:
// without the cache, core_bench's ReadSettingBare and planning_bench's
// AddTaskCommand take about a third longer.
Result<Statement> Database::prepare(std::string_view sql) {
  auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const auto& e) { return e.first == sql; });
  if (hit != cache_.end()) {
    // Taken out of the cache, not shared: preparing the same text again while this one is in use
    // compiles another.
    Statement stmt(this, std::move(hit->first), hit->second);
    cache_.erase(hit);
    return stmt;
  }
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
  if (rc != SQLITE_OK) return Error(error_message());
  // SQLite reports success without a statement for empty text or a lone comment.
  if (!raw) return Error("not an SQL statement");
  return Statement(this, std::string(sql), raw);
}

void Database::give_back(std::string sql, sqlite3_stmt* stmt) {
  // Leaves no row position or bound value to the next user. sqlite3_reset repeats the error of the
  // last step, which step has already returned, so its result is not checked.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  // The newest goes in front, so the loop below drops those given back longest ago.
  cache_.emplace_front(std::move(sql), stmt);
  while (cache_.size() > kStatementCacheSize) {
    sqlite3_finalize(cache_.back().second);
    cache_.pop_back();
  }
}

Result<void> Database::execute_batch(const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    // Decided before sqlite3_free or another call can change errno; the text is copied because
    // `message` is freed next.
    std::string text = message && !stopped_by_file_size_limit(db_) ? message : error_message();
    sqlite3_free(message);
    return Error(text);
  }
  return success();
}

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }
std::string Database::error_message() const {
  if (stopped_by_file_size_limit(db_)) return kFileTooLargeText;
  return sqlite3_errmsg(db_);
}

// ---- Transaction ----

Result<Transaction> Transaction::begin(Database& db, const char* kind) {
  // `kind` is the whole SQL text to run, such as "BEGIN IMMEDIATE". If it fails no Transaction is
  // made, so nothing is rolled back.
  NUVEL_TRY(db.execute_batch(kind));
  return Transaction(&db);
}

Transaction::~Transaction() {
  // commit clears db_, so this undoes the work only when the scope is left without a commit.
  if (db_) db_->execute_batch("ROLLBACK").ok();
}

Result<void> Transaction::commit() {
  // Cleared first so that the destructor does not roll back again; commit is therefore called at
  // most once.
  Database* db = std::exchange(db_, nullptr);
  auto outcome = db->execute_batch("COMMIT");
  if (!outcome) {
    // A COMMIT that fails, for example on a busy lock, can leave the transaction open. The
    // rollback ends it, while `outcome` keeps the first error.
    db->execute_batch("ROLLBACK").ok();
    return outcome.error();
  }
  return success();
}

}  // namespace nuvel
