#pragma once
// A long list answered as JSON text, written row by row into one buffer.
#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

#include "core/columns.h"
#include "core/dispatcher.h"

namespace nuvel::planning {

// The buffer is sized from the last answer of the same list: the next one is
// about as long, and one allocation of the right size saves copying (and,
// for lists of thousands of rows, faulting in fresh pages) at every doubling.
// The planning benchmark shows it: without it the chronicle takes about
// three times its bare query. A long list takes a buffer a host gave back
// (take_answer_buffer), whose pages are already there.
class ListAnswer {
 public:
  explicit ListAnswer(std::atomic<std::size_t>& last_size)
      : last_size_(last_size), text_(take_answer_buffer(last_size_.load(std::memory_order_relaxed) * 9 / 8)) {
    text_ += '[';
  }

  // The buffer to write the next element into, after its separator.
  std::string& next() {
    if (text_.size() > 1) text_ += ',';
    return text_;
  }

  JsonText finish() {
    text_ += ']';
    last_size_.store(text_.size(), std::memory_order_relaxed);
    return JsonText{std::move(text_)};
  }

 private:
  std::atomic<std::size_t>& last_size_;
  std::string text_;
};

// Every row the statement answers, as a JSON array of records written by the
// record's write_json.
template <class Record, std::size_t N>
Result<JsonText> answer_rows(Statement& stmt, const Column<Record> (&columns)[N], std::atomic<std::size_t>& last_size) {
  ListAnswer answer(last_size);
  // One record for every row keeps its text buffers: planning_bench's ListTasks
  // and ListActivity take about a tenth longer with a fresh record per row.
  Record record;
  for (;;) {
    auto row = stmt.step();
    if (!row) return row.error();
    if (!*row) break;
    NUVEL_TRY(read_columns(stmt, columns, record));
    write_json(answer.next(), record);
  }
  return answer.finish();
}

}  // namespace nuvel::planning
