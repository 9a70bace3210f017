#include "backup_rows.h"

#include <simdjson.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <vector>

namespace nuvel::transfer {

// The rows of one table built whole, and where they are while their keys and
// values still move.
struct TableStore {
  std::vector<std::string_view> keys;  // lists of keys, most shared by many rows
  std::vector<RowValue> values;
  std::vector<Row> rows;
  // Each row's first key and first value, while keys and values still move.
  std::vector<std::pair<std::size_t, std::size_t>> starts;
  bool built = false;

  void clear() {
    keys.clear();
    values.clear();
    rows.clear();
    starts.clear();
    built = false;
  }
};

// What the views of one document point into. The fast reader's parser and
// the vectors keep their capacity when the storage goes back to the pool:
// reading a year's document into memory that is already mapped takes a
// few milliseconds, into fresh memory many times that (the page faults).
struct BackupRows::Storage {
  simdjson::dom::parser parser;
  std::optional<Json> tree;
  // Each exported table as the fast reader left it, until its rows are
  // built or read one by one.
  std::array<std::optional<simdjson::dom::array>, kExportedTables.size()> arrays;
  std::array<TableStore, kExportedTables.size()> tables;
  std::deque<std::string> texts;  // nested values' compact texts

  // The rows read one by one: the lists of keys they use, each kept while the
  // document lives so that a list is never found again at another's address;
  // the cells of the row at hand; and the cells of the rows kept.
  std::deque<std::vector<std::string_view>> key_lists;
  std::vector<RowValue> cells;
  std::vector<std::string_view> other_keys;
  std::optional<simdjson::dom::array::iterator> at, end;

  void clear() {
    tree.reset();
    arrays = {};
    for (TableStore& table : tables) table.clear();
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

constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

bool same_keys(const std::string_view* a, const std::string_view* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t c = 0; c < a[i].size(); ++c)
      if (a[i][c] != b[i][c]) return false;
  }
  return true;
}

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

// ---- From a Json tree ----

RowValue value_of(const Json& value, std::deque<std::string>& texts) {
  RowValue v;
  switch (value.type()) {
    case Json::value_t::boolean:
      v.kind = RowValue::Kind::boolean;
      v.boolean = value.get<bool>();
      break;
    case Json::value_t::number_integer:
      v.kind = RowValue::Kind::integer;
      v.integer = value.get<std::int64_t>();
      break;
    case Json::value_t::number_unsigned: {
      const auto n = value.get<std::uint64_t>();
      if (n <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        v.kind = RowValue::Kind::integer;
        v.integer = static_cast<std::int64_t>(n);
      } else {
        v.kind = RowValue::Kind::big_unsigned;
        v.big_unsigned = n;
      }
      break;
    }
    case Json::value_t::number_float:
      v.kind = RowValue::Kind::real;
      v.real = value.get<double>();
      break;
    case Json::value_t::string: return RowValue::of_text(value.get_ref<const std::string&>());
    case Json::value_t::array:
    case Json::value_t::object:
      return RowValue::of_text(texts.emplace_back(dump_compact(value)), RowValue::Kind::nested);
    default: break;  // null; a parsed document holds no binary values
  }
  return v;
}

TopMember top_member_of(const Json& value, std::deque<std::string>& texts) {
  TopMember m;
  if (value.is_array()) {
    m.shape = TopMember::Shape::array;
  } else if (value.is_object()) {
    m.shape = TopMember::Shape::object;
  } else {
    m.shape = TopMember::Shape::scalar;
    m.scalar = value_of(value, texts);
  }
  return m;
}

// ---- From the fast reader's values ----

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

RowValue value_of(simdjson::dom::element element, std::deque<std::string>& texts) {
  using Type = simdjson::dom::element_type;
  RowValue v;
  switch (element.type()) {
    case Type::INT64:
      v.kind = RowValue::Kind::integer;
      v.integer = element.get_int64().value_unsafe();
      break;
    case Type::UINT64:
      v.kind = RowValue::Kind::big_unsigned;
      v.big_unsigned = element.get_uint64().value_unsafe();
      break;
    case Type::DOUBLE:
      v.kind = RowValue::Kind::real;
      v.real = element.get_double().value_unsafe();
      break;
    case Type::STRING: return RowValue::of_text(element.get_string().value_unsafe());
    case Type::BOOL:
      v.kind = RowValue::Kind::boolean;
      v.boolean = element.get_bool().value_unsafe();
      break;
    case Type::ARRAY:
    case Type::OBJECT:
      return RowValue::of_text(texts.emplace_back(dump_compact(tree_of(element))), RowValue::Kind::nested);
    case Type::NULL_VALUE: break;
  }
  return v;
}

TopMember top_member_of(simdjson::dom::element element, std::deque<std::string>& texts) {
  TopMember m;
  if (element.is_array()) {
    m.shape = TopMember::Shape::array;
  } else if (element.is_object()) {
    m.shape = TopMember::Shape::object;
  } else {
    m.shape = TopMember::Shape::scalar;
    m.scalar = value_of(element, texts);
  }
  return m;
}

// The fast reader, with the nesting capped as the JSON reader caps it. It
// refuses some texts that the JSON reader takes (integers beyond 64 bits, a
// NUL byte where the text may end, nesting it counts one deeper), never
// one that the JSON reader refuses; a refusal is passed to the JSON reader.
static_assert(kBackupTextSlack >= simdjson::SIMDJSON_PADDING);

bool parse_fast(simdjson::dom::parser& parser, std::string_view text, std::size_t readable,
                simdjson::dom::element& root) {
  const std::size_t capacity = std::max<std::size_t>(text.size(), 64);
  if (parser.max_depth() != static_cast<std::size_t>(kMaxJsonDepth) || parser.capacity() < capacity) {
    if (capacity > parser.max_capacity() || parser.allocate(capacity, kMaxJsonDepth) != simdjson::SUCCESS) return false;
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

// Builds the rows of one table into its store.
class TableBuilder {
 public:
  explicit TableBuilder(TableStore& store) : store_(store) {}

  void other_element() {
    store_.starts.emplace_back(store_.keys.size(), store_.values.size());
    store_.rows.emplace_back(nullptr, nullptr, 0, false);
  }
  void begin_row() {
    store_.starts.emplace_back(store_.keys.size(), store_.values.size());
    matched_ = shared_ ? 0 : kNoMatch;
  }
  // A row's keys are kept only once they differ from the last list kept:
  // the rows of one table nearly all have the same keys.
  void cell(std::string_view key, const RowValue& value) {
    store_.values.push_back(value);
    if (matched_ != kNoMatch) {
      if (matched_ < shared_->second && store_.keys[shared_->first + matched_] == key) {
        ++matched_;
        return;
      }
      copy_shared(matched_);
      matched_ = kNoMatch;
    }
    store_.keys.push_back(key);
  }
  void end_row() {
    auto& [key_start, value_start] = store_.starts.back();
    std::size_t n = store_.values.size() - value_start;
    if (matched_ != kNoMatch) {
      if (n == shared_->second) {
        key_start = shared_->first;
        store_.rows.emplace_back(nullptr, nullptr, n, true);
        return;
      }
      // The row's keys begin the list kept and stop short of its end.
      copy_shared(n);
    }
    if (!share(key_start, n)) {
      if (!strictly_ascending(key_start)) {
        n = sort_row(key_start, value_start);
        share(key_start, n);
      }
      if (!shared_ || shared_->first != key_start) shared_ = std::pair(key_start, n);
    }
    store_.rows.emplace_back(nullptr, nullptr, n, true);
  }

  // Points every row at its keys and values, which no longer move.
  void finish() {
    for (std::size_t i = 0; i < store_.rows.size(); ++i) {
      const Row& row = store_.rows[i];
      const auto [key_start, value_start] = store_.starts[i];
      store_.rows[i] =
          Row(store_.keys.data() + key_start, store_.values.data() + value_start, row.size(), row.is_object());
    }
    store_.built = true;
  }

 private:
  void copy_shared(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::string_view same = store_.keys[shared_->first + i];
      store_.keys.push_back(same);
    }
  }

  // When the row's keys (the last ones added) are those of the last list
  // kept, the row takes that list and its own copy goes.
  bool share(std::size_t& key_start, std::size_t n) {
    if (!shared_ || shared_->first == key_start || shared_->second != n) return false;
    if (!same_keys(store_.keys.data() + shared_->first, store_.keys.data() + key_start, n)) return false;
    store_.keys.resize(key_start);
    key_start = shared_->first;
    return true;
  }

  bool strictly_ascending(std::size_t key_start) const {
    for (std::size_t i = key_start + 1; i < store_.keys.size(); ++i)
      if (!key_less(store_.keys[i - 1], store_.keys[i])) return false;
    return true;
  }

  // Puts the last row's keys in the JSON reader's order, keeping the last
  // value of a repeated key; answers the row's size.
  std::size_t sort_row(std::size_t key_start, std::size_t value_start) {
    const std::size_t kept =
        sort_cells(store_.keys.data() + key_start, store_.values.data() + value_start, store_.keys.size() - key_start);
    store_.keys.resize(key_start + kept);
    store_.values.resize(value_start + kept);
    return kept;
  }

  TableStore& store_;
  std::optional<std::pair<std::size_t, std::size_t>> shared_;  // the last list of keys kept: start, size
  std::size_t matched_ = kNoMatch;  // how many of the row's keys are those of the list kept, in order
};

void build_table_from_tree(TableStore& store, const Json& table, std::deque<std::string>& texts) {
  TableBuilder builder(store);
  for (const Json& element : table) {
    if (!element.is_object()) {
      builder.other_element();
      continue;
    }
    builder.begin_row();
    for (const auto& [key, value] : element.items()) builder.cell(key, value_of(value, texts));
    builder.end_row();
  }
  builder.finish();
}

void build_table_from_fast(TableStore& store, simdjson::dom::array elements, std::deque<std::string>& texts) {
  TableBuilder builder(store);
  for (simdjson::dom::element element : elements) {
    simdjson::dom::object row;
    if (element.get_object().get(row) != simdjson::SUCCESS) {
      builder.other_element();
      continue;
    }
    builder.begin_row();
    for (auto field : row) builder.cell(field.key, value_of(field.value, texts));
    builder.end_row();
  }
  builder.finish();
}

void build_from_tree(BackupRows& rows, BackupRows::Storage& storage, const Json& document) {
  if (!document.is_object()) return;
  RowsBuilder builder(rows);
  builder.set_object(true);
  for (const auto& [key, value] : document.items()) builder.top_member(key, top_member_of(value, storage.texts));
  for (std::size_t t = 0; t < kExportedTables.size(); ++t) {
    const auto table = document.find(kExportedTables[t]);
    if (table != document.end() && table->is_array()) build_table_from_tree(storage.tables[t], *table, storage.texts);
  }
}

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

}  // namespace

// ---- BackupRows ----

void BackupRows::StorageReturn::operator()(Storage* storage) const { pool().give_back(storage); }

BackupRows::BackupRows() = default;
BackupRows::BackupRows(BackupRows&&) noexcept = default;
BackupRows& BackupRows::operator=(BackupRows&&) noexcept = default;
BackupRows::~BackupRows() = default;

BackupRows BackupRows::of(const Json& document) {
  BackupRows out;
  out.storage_ = pool().take();
  build_from_tree(out, *out.storage_, document);
  return out;
}

BackupRows BackupRows::owning(Json document) {
  BackupRows out;
  out.storage_ = pool().take();
  out.keep_tree(std::move(document));
  return out;
}

void BackupRows::keep_tree(Json document) {
  const Json& tree = storage_->tree.emplace(std::move(document));
  build_from_tree(*this, *storage_, tree);
}

bool BackupRows::read_from_tree() const { return storage_ && storage_->tree.has_value(); }

std::span<const Row> BackupRows::rows(std::string_view table) const {
  const auto index = exported_table_index(table);
  if (!index || !storage_ || tables_[*index].shape != TopMember::Shape::array) return {};
  TableStore& store = storage_->tables[*index];
  if (!store.built && storage_->arrays[*index])
    build_table_from_fast(store, *storage_->arrays[*index], storage_->texts);
  return store.rows;
}

RowCursor BackupRows::cursor(std::string_view table) const {
  const auto index = exported_table_index(table);
  if (!index || !storage_ || tables_[*index].shape != TopMember::Shape::array) return RowCursor({});
  const TableStore& store = storage_->tables[*index];
  if (store.built || !storage_->arrays[*index]) return RowCursor(store.rows);
  Storage& storage = *storage_;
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
  simdjson::dom::object fields;
  if (element.get_object().get(fields) != simdjson::SUCCESS) {
    current_ = Row(nullptr, nullptr, 0, false);
    return &current_;
  }
  // The cells into the buffer of the row at hand; the keys compared as they
  // come with the list the last row used, which nearly every row shares.
  std::vector<RowValue>& cells = storage.cells;
  std::vector<std::string_view>& keys = storage.other_keys;
  cells.clear();
  keys.clear();
  const std::vector<std::string_view>* list = storage.key_lists.empty() ? nullptr : &storage.key_lists.back();
  std::size_t matched = list ? 0 : kNoMatch;
  for (auto field : fields) {
    cells.push_back(value_of(field.value, storage.texts));
    if (matched != kNoMatch) {
      if (matched < list->size() && (*list)[matched] == field.key) {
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
  current_ = Row(list->data(), cells.data(), cells.size(), true);
  return &current_;
}

Row RowCursor::keep() {
  if (!storage_ || !current_.is_object() || current_.empty()) return current_;
  RowValue* cells = storage_->keep_cells(current_.size());
  std::copy(current_.values_, current_.values_ + current_.size(), cells);
  return Row(current_.keys_, cells, current_.size(), true);
}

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
  simdjson::dom::element root;
  if (!parse_fast(out.storage_->parser, text, readable, root)) {
    auto tree = parse_json(text);
    if (!tree) return std::nullopt;
    out.keep_tree(std::move(*tree));
    return out;
  }
  build_from_fast(out, *out.storage_, root);
  return out;
}

}  // namespace nuvel::transfer
