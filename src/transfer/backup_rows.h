#pragma once
// A backup document as the merge, the replace and the clock check read it:
// the rows of the exported tables, each row's cells in ascending byte order
// of their keys with every key once (a repeated key keeps its last value),
// and the few top-level members a reader of backup texts looks at. Texts are
// views into what the rows were read from, which the rows keep alive, so a
// year's document is read without a tree of values or a copy of its texts.
// A table's rows are built only when they are asked for.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/synced_tables.h"

namespace nuvel::transfer {

// One value of a row. Integers are held as the JSON reader holds them: a
// number written without fraction or exponent that fits a signed 64-bit
// integer is `integer`, one above that range up to 2^64 - 1 `big_unsigned`,
// every other number `real`. An array or object is kept as its compact JSON
// text, the form in which a row stores it.
struct RowValue {
  enum class Kind : std::uint8_t { null, boolean, integer, big_unsigned, real, text, nested };
  union {
    bool boolean;
    std::int64_t integer;
    std::uint64_t big_unsigned;
    double real;
    const char* chars;  // of a text or a nested value's compact text
  };
  std::size_t size = 0;
  Kind kind = Kind::null;

  RowValue() : integer(0) {}
  static RowValue of_text(std::string_view text, Kind kind = Kind::text) {
    RowValue v;
    v.kind = kind;
    v.chars = text.data();
    v.size = text.size();
    return v;
  }
  static RowValue of_integer(std::int64_t n) {
    RowValue v;
    v.kind = Kind::integer;
    v.integer = n;
    return v;
  }
  bool is_text() const { return kind == Kind::text; }
  // The text of a text or nested value.
  std::string_view text() const { return {chars, size}; }
};

struct RowCell {
  std::string_view key;
  const RowValue& value;
};

// One element of a table's array: a row object, or any other value, which
// the readers pass over but which still takes its place in the array. The
// rows of one table mostly share one list of keys, which lookups then find
// in the cache.
class Row {
 public:
  Row() = default;
  Row(const std::string_view* keys, const RowValue* values, std::size_t size, bool is_object)
      : keys_(keys), values_(values), size_(size), is_object_(is_object) {}

  bool is_object() const { return is_object_; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  std::string_view key(std::size_t i) const { return keys_[i]; }
  const RowValue& value(std::size_t i) const { return values_[i]; }
  // The value under `key`, or nullptr.
  const RowValue* find(std::string_view key) const;
  // The text under `key`; nothing when the key is missing or holds no text.
  std::optional<std::string_view> text(std::string_view key) const;
  // The same keys over a copy of the cells.
  Row over(const RowValue* cells) const { return Row(keys_, cells, size_, is_object_); }

  class Iterator {
   public:
    Iterator(const Row* row, std::size_t at) : row_(row), at_(at) {}
    RowCell operator*() const { return {row_->keys_[at_], row_->values_[at_]}; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return at_ != other.at_; }

   private:
    const Row* row_;
    std::size_t at_;
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size_}; }

 private:
  friend class KeyLookup;
  friend class RowCursor;
  const std::string_view* keys_ = nullptr;
  const RowValue* values_ = nullptr;
  std::size_t size_ = 0;
  bool is_object_ = false;
};

// One key looked up in the rows of one document: rows that share their list
// of keys, as most of a table's do, share where the key is in it, so the
// search runs once a list rather than once a row.
class KeyLookup {
 public:
  explicit KeyLookup(std::string_view key) : key_(key) {}
  // The value under the key, or nullptr.
  const RowValue* find(const Row& row);
  // The text under the key; nothing when the key is missing or holds no text.
  std::optional<std::string_view> text(const Row& row);

 private:
  std::string_view key_;
  const std::string_view* keys_ = nullptr;
  std::size_t size_ = 0;
  std::size_t at_ = 0;  // the key's place in that list; size_ when it is not there
};

// A copy of a row with one key set to another value, kept while it is used.
class RowCopy {
 public:
  Row with(const Row& row, std::string_view key, const RowValue& value);

 private:
  std::vector<std::string_view> keys_;
  std::vector<RowValue> values_;
};

// A member of the top-level object. A table or any other array or object is
// only marked as such; scalars keep their value.
struct TopMember {
  enum class Shape : std::uint8_t { missing, scalar, array, object };
  Shape shape = Shape::missing;
  RowValue scalar;
};

class RowCursor;

class BackupRows {
 public:
  // The top-level members the readers look at.
  enum class Member : std::uint8_t { encrypted, salt, nonce, ciphertext, version, count };

  BackupRows();
  BackupRows(BackupRows&&) noexcept;
  BackupRows& operator=(BackupRows&&) noexcept;
  ~BackupRows();

  // Whether the whole text was one JSON object.
  bool is_object() const { return is_object_; }
  const TopMember& member(Member m) const { return members_[static_cast<std::size_t>(m)]; }
  // A table's member, by its index in kExportedTables.
  const TopMember& table_member(std::size_t index) const { return tables_[index]; }
  // The elements of an exported table, built whole at the first call; none
  // when the member is missing or is no array.
  std::span<const Row> rows(std::string_view table) const;
  // The same elements, one at a time. One cursor of a document at a time.
  RowCursor cursor(std::string_view table) const;

  // The storage behind the views; defined where the rows are read.
  struct Storage;
  struct StorageReturn {
    void operator()(Storage* storage) const;
  };

 private:
  friend class RowsBuilder;
  friend std::optional<BackupRows> parse_backup_rows(std::string_view text, std::size_t readable);

  std::unique_ptr<Storage, StorageReturn> storage_;
  bool is_object_ = false;
  std::array<TopMember, static_cast<std::size_t>(Member::count)> members_{};
  std::array<TopMember, kExportedTables.size()> tables_{};
};

// The elements of one exported table, in order. Rows that the fast reader
// parsed are built one at a time as they are asked for, into a row that the
// next one replaces, so a reader that looks at every row and keeps few (a
// merge into a folder that holds the same rows) writes no copy of them; it
// keeps the ones it needs. Rows built whole are walked as they are.
class RowCursor {
 public:
  explicit RowCursor(std::span<const Row> rows) : built_(rows) {}
  // The next element, valid until the next call; null after the last.
  const Row* next();
  // The element last handed out, valid while the document lives.
  Row keep();

 private:
  friend class BackupRows;
  explicit RowCursor(BackupRows::Storage* storage) : storage_(storage) {}

  std::span<const Row> built_;
  std::size_t at_ = 0;
  Row current_;
  BackupRows::Storage* storage_ = nullptr;
};

// The index of an exported table's name, or nothing.
std::optional<std::size_t> exported_table_index(std::string_view name);

// A value's compact JSON text, as the JSON writer prints it: what a row's id
// becomes in a legacy identifier.
std::string compact_text(const RowValue& value);

// Spare bytes after a text's end that let the reader parse it where it lies,
// instead of copying 15 MB first; a caller that owns the text can reserve them.
inline constexpr std::size_t kBackupTextSlack = 64;

// Parses a backup text into rows: one JSON value with only white space
// around it (not even a byte-order mark), nesting capped as the JSON reader
// caps it. Nothing when the text does not parse. Accepts and refuses exactly
// the texts the JSON reader (parse_json) does, a byte-order mark aside, and
// gives the rows of the same values.
// `readable` counts the bytes from text.data() that may be read; with
// kBackupTextSlack of them past the text's end it is not copied.
std::optional<BackupRows> parse_backup_rows(std::string_view text, std::size_t readable = 0);

}  // namespace nuvel::transfer
