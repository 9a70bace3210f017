#include "backup_rows.h"

#include <simdjson.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

#include "core/json.h"

namespace nuvel::transfer {

// What the views of one document point into. The parser and the vectors
// keep their capacity when the storage goes back to the pool: reading a
// year's document into memory that is already mapped takes a few
// milliseconds, into fresh memory many times that (the page faults).
struct BackupRows::Storage {
  simdjson::dom::parser parser;
  // Each exported table as the parser left it, until its rows are built or
  // read one by one.
  std::array<std::optional<simdjson::dom::array>, kExportedTables.size()> arrays;
  // The rows of the tables asked for whole, built once.
  std::array<std::vector<Row>, kExportedTables.size()> rows;
  std::array<bool, kExportedTables.size()> built{};
  std::deque<std::string> texts;  // nested values' compact texts

  // The lists of keys rows use, each kept while the document lives so that a
  // list is never found again at another's address; the cells of the row at
  // hand; and where a cursor is in its table.
  std::deque<std::vector<std::string_view>> key_lists;
  std::vector<RowValue> cells;
  std::vector<std::string_view> other_keys;
  std::optional<simdjson::dom::array::iterator> at, end;

  void clear() {
    arrays = {};
    for (std::vector<Row>& table : rows) table.clear();
    built = {};
    texts.clear();
    key_lists.clear();
    cells.clear();
    chunk_ = 0;
    used_ = 0;
    at.reset();
    end.reset();
  }

  // Room for the `n` cells of a row kept, where they stay while the document
  // lives. The chunks are reused from one document to the next.
  RowValue* keep_cells(std::size_t n) {
    if (chunk_ >= chunks_.size() || used_ + n > chunks_[chunk_].size) {
      if (chunk_ < chunks_.size() && used_ > 0) ++chunk_;
      if (chunk_ == chunks_.size()) chunks_.emplace_back();
      Chunk& chunk = chunks_[chunk_];
      if (chunk.size < n) {
        chunk.size = std::max<std::size_t>(n, std::size_t{1} << 16);
        chunk.cells = std::make_unique<RowValue[]>(chunk.size);
      }
      used_ = 0;
    }
    RowValue* out = chunks_[chunk_].cells.get() + used_;
    used_ += n;
    return out;
  }

 private:
  struct Chunk {
    std::unique_ptr<RowValue[]> cells;
    std::size_t size = 0;
  };
  std::vector<Chunk> chunks_;
  std::size_t chunk_ = 0;
  std::size_t used_ = 0;
};

namespace {

// One storage is kept between documents: the largest document read so far
// decides how much memory it holds. A second document read while the first
// is still in use gets a storage of its own, freed after it.
class StoragePool {
 public:
  std::unique_ptr<BackupRows::Storage, BackupRows::StorageReturn> take() {
    std::unique_ptr<BackupRows::Storage> kept;
    {
      std::lock_guard lock(mutex_);
      kept = std::move(kept_);
    }
    if (!kept) kept = std::make_unique<BackupRows::Storage>();
    return std::unique_ptr<BackupRows::Storage, BackupRows::StorageReturn>(kept.release());
  }
  void give_back(BackupRows::Storage* storage) {
    std::unique_ptr<BackupRows::Storage> returned(storage);
    returned->clear();
    std::lock_guard lock(mutex_);
    if (!kept_) kept_ = std::move(returned);
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<BackupRows::Storage> kept_;
};

StoragePool& pool() {
  static StoragePool* instance = new StoragePool;  // never destroyed: documents may outlive static destruction order
  return *instance;
}

// The byte order of std::string_view's comparison, inline: keys are short
// and mostly differ in their first bytes, and a call to memcmp for every
// pair of keys was the larger part of reading a year's rows.
bool key_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  return a.size() < b.size();
}

// Equality of keys, inline for the same reason, a word at a time: every
// cell of every row is matched with the key the row before had there, and a
// byte at a time that took a third of building a year's rows for a merge.
// Words that overlap cover a length that is no multiple of theirs without
// reading past either text.
bool same_text(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  const auto differ = [&]<class Word>(Word, std::size_t at) {
    Word x, y;
    std::memcpy(&x, p + at, sizeof x);
    std::memcpy(&y, q + at, sizeof y);
    return x != y;
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (differ(std::uint64_t{}, i)) return false;
    return !differ(std::uint64_t{}, n - 8);
  }
  if (n >= 4) return !differ(std::uint32_t{}, 0) && !differ(std::uint32_t{}, n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return false;
  return true;
}

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

// Puts a row's cells in the JSON reader's order, keeping the last value of a
// repeated key; answers how many cells are left.
std::size_t sort_cells(std::string_view* keys, RowValue* values, std::size_t n) {
  std::vector<std::pair<std::string_view, RowValue>> cells;
  for (std::size_t i = 0; i < n; ++i) cells.emplace_back(keys[i], values[i]);
  std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return key_less(a.first, b.first); });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i + 1 < cells.size() && cells[i + 1].first == cells[i].first) continue;
    keys[kept] = cells[i].first;
    values[kept] = cells[i].second;
    ++kept;
  }
  return kept;
}

// The tree the JSON reader would build for a value: a repeated key keeps its
// last value, integers that fit are unsigned when not negative.
Json tree_of(simdjson::dom::element element) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::ARRAY: {
      Json out = Json::array();
      const simdjson::dom::array items = element.get_array().value_unsafe();
      for (simdjson::dom::element item : items) out.push_back(tree_of(item));
      return out;
    }
    case Type::OBJECT: {
      Json out = Json::object();
      const simdjson::dom::object fields = element.get_object().value_unsafe();
      for (auto field : fields) out[std::string(field.key)] = tree_of(field.value);
      return out;
    }
    case Type::INT64: {
      const std::int64_t n = element.get_int64().value_unsafe();
      return n < 0 ? Json(n) : Json(static_cast<std::uint64_t>(n));
    }
    case Type::UINT64: return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE: return Json(element.get_double().value_unsafe());
    case Type::STRING: return Json(std::string(element.get_string().value_unsafe()));
    case Type::BOOL: return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE: break;
  }
  return Json(nullptr);
}

// Fills `v`, as RowValue() leaves it, where it lies: a value built apart
// and then copied stalls the copy on every cell, its parts written narrow
// and read back wide, and that was most of the time a row took to build.
void read_value(simdjson::dom::element element, RowValue& v, std::deque<std::string>& texts) {
  using Type = simdjson::dom::element_type;
  switch (element.type()) {
    case Type::STRING: {
      const std::string_view text = element.get_string().value_unsafe();
      v.kind = RowValue::Kind::text;
      v.chars = text.data();
      v.size = text.size();
      return;
    }
    case Type::INT64:
      v.kind = RowValue::Kind::integer;
      v.integer = element.get_int64().value_unsafe();
      return;
    case Type::UINT64:
      v.kind = RowValue::Kind::big_unsigned;
      v.big_unsigned = element.get_uint64().value_unsafe();
      return;
    case Type::DOUBLE:
      v.kind = RowValue::Kind::real;
      v.real = element.get_double().value_unsafe();
      return;
    case Type::BOOL:
      v.kind = RowValue::Kind::boolean;
      v.boolean = element.get_bool().value_unsafe();
      return;
    case Type::ARRAY:
    case Type::OBJECT: {
      const std::string& text = texts.emplace_back(dump_compact(tree_of(element)));
      v.kind = RowValue::Kind::nested;
      v.chars = text.data();
      v.size = text.size();
      return;
    }
    case Type::NULL_VALUE: return;
  }
}

TopMember top_member_of(simdjson::dom::element element, std::deque<std::string>& texts) {
  TopMember m;
  if (element.is_array()) {
    m.shape = TopMember::Shape::array;
  } else if (element.is_object()) {
    m.shape = TopMember::Shape::object;
  } else {
    m.shape = TopMember::Shape::scalar;
    read_value(element, m.scalar, texts);
  }
  return m;
}

// The parser, with the nesting capped at `depth`. With the JSON reader's
// cap it refuses some texts that the JSON reader takes (integers beyond 64
// bits, a NUL byte where the text may end, nesting it counts one deeper),
// never one that the JSON reader refuses.
static_assert(kBackupTextSlack >= simdjson::SIMDJSON_PADDING);

bool parse_fast(simdjson::dom::parser& parser, std::string_view text, std::size_t readable, std::size_t depth,
                simdjson::dom::element& root) {
  const std::size_t capacity = std::max<std::size_t>(text.size(), 64);
  if (parser.max_depth() != depth || parser.capacity() < capacity) {
    if (capacity > parser.max_capacity() || parser.allocate(capacity, depth) != simdjson::SUCCESS) return false;
  }
  // The bytes past the end are only read, whatever they hold.
  const bool padded = readable >= text.size() + simdjson::SIMDJSON_PADDING;
  return parser.parse(text.data(), text.size(), /*realloc_if_needed=*/!padded).get(root) == simdjson::SUCCESS;
}

}  // namespace

// Notes a document's top-level members.
class RowsBuilder {
 public:
  explicit RowsBuilder(BackupRows& rows) : rows_(rows) {}

  void top_member(std::string_view key, const TopMember& member) {
    static constexpr std::array<std::string_view, static_cast<std::size_t>(BackupRows::Member::count)> kNames = {
        "encrypted", "salt", "nonce", "ciphertext", "version"};
    for (std::size_t i = 0; i < kNames.size(); ++i)
      if (key == kNames[i]) rows_.members_[i] = member;
    if (auto table = exported_table_index(key)) rows_.tables_[*table] = member;
  }
  void set_object(bool is_object) { rows_.is_object_ = is_object; }

 private:
  BackupRows& rows_;
};

namespace {

// Only the top-level members: a table's rows are built when they are asked for.
void build_from_fast(BackupRows& rows, BackupRows::Storage& storage, simdjson::dom::element root) {
  simdjson::dom::object top;
  if (root.get_object().get(top) != simdjson::SUCCESS) return;
  RowsBuilder builder(rows);
  builder.set_object(true);
  // Of a repeated key the last value counts, as in the JSON reader's tree.
  std::array<std::optional<simdjson::dom::element>, kExportedTables.size()> tables;
  for (auto field : top) {
    builder.top_member(field.key, top_member_of(field.value, storage.texts));
    if (auto t = exported_table_index(field.key)) tables[*t] = field.value;
  }
  for (std::size_t t = 0; t < tables.size(); ++t) {
    simdjson::dom::array elements;
    if (tables[t] && tables[t]->get_array().get(elements) == simdjson::SUCCESS) storage.arrays[t] = elements;
  }
}

// The row of one element of a table, its cells into `cells` and its keys a
// list kept while the document lives. The keys are compared as they come
// with the list the last row used, which nearly every row of a table shares.
Row build_row(BackupRows::Storage& storage, simdjson::dom::element element, std::vector<RowValue>& cells) {
  simdjson::dom::object fields;
  if (element.get_object().get(fields) != simdjson::SUCCESS) return Row(nullptr, nullptr, 0, false);
  std::vector<std::string_view>& keys = storage.other_keys;
  cells.clear();
  keys.clear();
  const std::vector<std::string_view>* list = storage.key_lists.empty() ? nullptr : &storage.key_lists.back();
  std::size_t matched = list ? 0 : kNoMatch;
  for (auto field : fields) {
    read_value(field.value, cells.emplace_back(), storage.texts);
    if (matched != kNoMatch) {
      if (matched < list->size() && same_text((*list)[matched], field.key)) {
        ++matched;
        continue;
      }
      keys.assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(matched));
      matched = kNoMatch;
    }
    keys.push_back(field.key);
  }
  if (matched == kNoMatch || matched != list->size()) {
    // Every key so far matched the start of a longer list.
    if (matched != kNoMatch) keys.assign(list->begin(), list->begin() + static_cast<std::ptrdiff_t>(matched));
    bool ascending = true;
    for (std::size_t i = 1; i < keys.size() && ascending; ++i) ascending = key_less(keys[i - 1], keys[i]);
    if (!ascending) {
      const std::size_t n = sort_cells(keys.data(), cells.data(), keys.size());
      keys.resize(n);
      cells.resize(n);
    }
    // A new list for good, so that no other list is ever found at its address.
    storage.key_lists.emplace_back(keys.begin(), keys.end());
    list = &storage.key_lists.back();
  }
  return Row(list->data(), cells.data(), cells.size(), true);
}

// The row with its cells moved to where they stay while the document lives.
Row keep_row(BackupRows::Storage& storage, const Row& row) {
  if (!row.is_object() || row.empty()) return row;
  RowValue* cells = storage.keep_cells(row.size());
  for (std::size_t i = 0; i < row.size(); ++i) cells[i] = row.value(i);
  return row.over(cells);
}

}  // namespace

// ---- BackupRows ----

void BackupRows::StorageReturn::operator()(Storage* storage) const { pool().give_back(storage); }

BackupRows::BackupRows() = default;
BackupRows::BackupRows(BackupRows&&) noexcept = default;
BackupRows& BackupRows::operator=(BackupRows&&) noexcept = default;
BackupRows::~BackupRows() = default;

std::span<const Row> BackupRows::rows(std::string_view table) const {
  const auto index = exported_table_index(table);
  if (!index || !storage_ || tables_[*index].shape != TopMember::Shape::array) return {};
  Storage& storage = *storage_;
  std::vector<Row>& rows = storage.rows[*index];
  if (!storage.built[*index] && storage.arrays[*index]) {
    // Cells of their own, so that a cursor's row at hand stays as it is.
    std::vector<RowValue> cells;
    for (simdjson::dom::element element : *storage.arrays[*index])
      rows.push_back(keep_row(storage, build_row(storage, element, cells)));
  }
  storage.built[*index] = true;
  return rows;
}

RowCursor BackupRows::cursor(std::string_view table) const {
  const auto index = exported_table_index(table);
  if (!index || !storage_ || tables_[*index].shape != TopMember::Shape::array) return RowCursor({});
  Storage& storage = *storage_;
  if (storage.built[*index] || !storage.arrays[*index]) return RowCursor(storage.rows[*index]);
  storage.at = storage.arrays[*index]->begin();
  storage.end = storage.arrays[*index]->end();
  return RowCursor(storage_.get());
}

// ---- RowCursor ----

const Row* RowCursor::next() {
  if (!storage_) {
    if (at_ == built_.size()) return nullptr;
    current_ = built_[at_++];
    return &current_;
  }
  BackupRows::Storage& storage = *storage_;
  if (*storage.at == *storage.end) return nullptr;
  const simdjson::dom::element element = **storage.at;
  ++*storage.at;
  current_ = build_row(storage, element, storage.cells);
  return &current_;
}

Row RowCursor::keep() { return storage_ ? keep_row(*storage_, current_) : current_; }

const RowValue* Row::find(std::string_view key) const {
  const std::string_view* end = keys_ + size_;
  const std::string_view* at = std::lower_bound(keys_, end, key, key_less);
  return at != end && *at == key ? &values_[at - keys_] : nullptr;
}

std::optional<std::string_view> Row::text(std::string_view key) const {
  const RowValue* value = find(key);
  if (!value || !value->is_text()) return std::nullopt;
  return value->text();
}

const RowValue* KeyLookup::find(const Row& row) {
  if (!row.keys_) return nullptr;
  if (row.keys_ != keys_ || row.size_ != size_) {
    keys_ = row.keys_;
    size_ = row.size_;
    const std::string_view* end = keys_ + size_;
    const std::string_view* at = std::lower_bound(keys_, end, key_, key_less);
    at_ = at != end && *at == key_ ? static_cast<std::size_t>(at - keys_) : size_;
  }
  return at_ < size_ ? &row.values_[at_] : nullptr;
}

std::optional<std::string_view> KeyLookup::text(const Row& row) {
  const RowValue* value = find(row);
  if (!value || !value->is_text()) return std::nullopt;
  return value->text();
}

Row RowCopy::with(const Row& row, std::string_view key, const RowValue& value) {
  keys_.clear();
  values_.clear();
  bool placed = false;
  for (const RowCell cell : row) {
    if (!placed && !key_less(cell.key, key)) {
      keys_.push_back(key);
      values_.push_back(value);
      placed = true;
      if (cell.key == key) continue;
    }
    keys_.push_back(cell.key);
    values_.push_back(cell.value);
  }
  if (!placed) {
    keys_.push_back(key);
    values_.push_back(value);
  }
  return Row(keys_.data(), values_.data(), keys_.size(), true);
}

std::optional<std::size_t> exported_table_index(std::string_view name) {
  for (std::size_t i = 0; i < kExportedTables.size(); ++i)
    if (name == kExportedTables[i]) return i;
  return std::nullopt;
}

std::string compact_text(const RowValue& value) {
  switch (value.kind) {
    case RowValue::Kind::null: return "null";
    case RowValue::Kind::boolean: return value.boolean ? "true" : "false";
    case RowValue::Kind::integer: return std::to_string(value.integer);
    case RowValue::Kind::big_unsigned: return std::to_string(value.big_unsigned);
    case RowValue::Kind::real: return dump_compact(Json(value.real));
    case RowValue::Kind::text: return dump_compact(Json(std::string(value.text())));
    case RowValue::Kind::nested: return std::string(value.text());
  }
  return "null";
}

std::optional<BackupRows> parse_backup_rows(std::string_view text, std::size_t readable) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;  // the JSON reader would skip it silently
  BackupRows out;
  out.storage_ = pool().take();
  simdjson::dom::parser& parser = out.storage_->parser;
  simdjson::dom::element root;
  if (!parse_fast(parser, text, readable, kMaxJsonDepth, root)) {
    // What the parser refuses and the JSON reader takes is read as the JSON
    // reader writes it back, which holds the same values in a form the
    // parser takes (a number beyond 64 bits as the real it reads as, the
    // text up to a NUL byte), with room for the one level it counts more.
    auto tree = parse_json(text);
    if (!tree) return std::nullopt;
    const std::string written = dump_compact(*tree);
    if (!parse_fast(parser, written, 0, kMaxJsonDepth + 1, root)) return std::nullopt;
  }
  build_from_fast(out, *out.storage_, root);
  return out;
}

}  // namespace nuvel::transfer
