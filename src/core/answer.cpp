/*
 * Keeps up to two large string buffers for reuse, and wraps an answer's JSON in an object under
 * "ok" or "err". Large buffers go out through take_answer_buffer and come back through
 * give_back_answer_buffer, which share the `kept` array under one mutex; requests and returns
 * below kWorthKeeping bypass it.
 */
#include "core/answer.h"

#include <array>
#include <mutex>
#include <string_view>
#include <utility>

namespace nuvel {
namespace {

constexpr std::size_t kKeptBuffers = 2;
constexpr std::size_t kWorthKeeping = std::size_t{1} << 20;

std::mutex kept_mutex;
std::array<std::string, kKeptBuffers> kept;

}  // namespace

std::string take_answer_buffer(std::size_t capacity) {
  std::string text;
  if (capacity >= kWorthKeeping) {
    std::lock_guard lock(kept_mutex);
    // The smallest kept buffer that is large enough.
    std::string* best = nullptr;
    for (std::string& buffer : kept)
      if (buffer.capacity() >= capacity && (!best || buffer.capacity() < best->capacity())) best = &buffer;
    if (best) text = std::move(*best);
  }
  text.clear();
  text.reserve(capacity);
  return text;
}

// With 1 MiB and 4 MiB kept, a returned 2 MiB buffer replaces the 1 MiB one; a 1 MiB buffer would
// not be kept.
void give_back_answer_buffer(std::string&& text) {
  if (text.capacity() < kWorthKeeping) return;
  std::string released;
  {
    std::lock_guard lock(kept_mutex);
    // In place of the smallest one kept, when it is smaller.
    std::string* smallest = &kept[0];
    for (std::string& buffer : kept)
      if (buffer.capacity() < smallest->capacity()) smallest = &buffer;
    if (smallest->capacity() >= text.capacity()) return;
    released = std::move(*smallest);
    *smallest = std::move(text);
  }
  // `released` is freed here, outside the lock.
}

std::string answer_line(const Answer& answer) {
  std::string line;
  // 8 is the longest frame: the seven characters of {"err": and the closing brace.
  line.reserve(answer.json.size() + 8);
  line += answer.ok ? "{\"ok\":" : "{\"err\":";
  line += answer.json;
  line += '}';
  return line;
}

std::string answer_line(Answer&& answer) {
  const std::string_view open = answer.ok ? "{\"ok\":" : "{\"err\":";
  std::string& text = answer.json;
  // Framing in place needs 7 spare bytes for "ok" and 8 for "err"; with fewer, the copying
  // overload builds a new line.
  if (text.capacity() - text.size() < open.size() + 1) return answer_line(std::as_const(answer));
  text.insert(0, open);
  text += '}';
  return std::move(text);
}

}  // namespace nuvel
