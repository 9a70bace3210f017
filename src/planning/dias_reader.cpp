// The strict reader of a schedule's `dias`. It walks the JSON as a stream of
// events rather than a parsed tree, because a tree would silently keep only
// one of two `i` members, which must be refused.
#include <limits>

#include "core/json.h"
#include "core/text.h"
#include "horarios.h"

namespace nuvel::planning {
namespace {

class DiasReader : public nlohmann::json_sax<Json> {
 public:
  std::map<std::string, DiaTramo> days;

  bool null() override { return scalar(nullptr); }
  bool boolean(bool) override { return scalar(nullptr); }
  bool number_integer(number_integer_t) override { return scalar(nullptr); }
  bool number_unsigned(number_unsigned_t) override { return scalar(nullptr); }
  bool number_float(number_float_t, const string_t&) override { return scalar(nullptr); }
  bool string(string_t& s) override { return scalar(&s); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return open(false); }
  bool start_array(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    if (skipping_ > 0) return true;
    if (depth_ == 1) {
      day_ = k;
      return true;
    }
    // depth 2, inside a slot object
    if (k == "i" || k == "f") {
      bool& seen = k == "i" ? has_i_ : has_f_;
      if (seen) return false;
      seen = true;
      member_ = k == "i" ? Member::I : Member::F;
    } else {
      member_ = Member::Other;
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Member { I, F, Other };

  bool scalar(const std::string* s) {
    if (skipping_ > 0) return true;
    if (depth_ != 2) return false;  // the whole text, or a day, is not a container
    if (in_array_) {
      if (!s) return false;
      if (items_ == 0) slot_.i = *s;
      if (items_ == 1) slot_.f = *s;
      ++items_;
      return true;
    }
    if (member_ == Member::Other) return true;
    if (!s) return false;
    (member_ == Member::I ? slot_.i : slot_.f) = *s;
    return true;
  }

  bool open(bool array) {
    if (skipping_ > 0) {
      ++skipping_;
      return true;
    }
    switch (depth_) {
      case 0:
        if (array) return false;
        depth_ = 1;
        return true;
      case 1:
        depth_ = 2;
        in_array_ = array;
        items_ = 0;
        has_i_ = has_f_ = false;
        member_ = Member::Other;
        slot_ = DiaTramo{};
        return true;
      default:
        // Only an unknown member of a slot object may hold a container.
        if (in_array_ || member_ != Member::Other) return false;
        skipping_ = 1;
        return true;
    }
  }

  bool close() {
    if (skipping_ > 0) {
      --skipping_;
      return true;
    }
    if (depth_ == 2) {
      if (in_array_ ? items_ != 2 : !(has_i_ && has_f_)) return false;
      days[day_] = std::move(slot_);
    }
    --depth_;
    return true;
  }

  int depth_ = 0;     // open containers of the schedule itself
  int skipping_ = 0;  // open containers inside a skipped member
  std::string day_;
  bool in_array_ = false;
  int items_ = 0;
  bool has_i_ = false;
  bool has_f_ = false;
  Member member_ = Member::Other;
  DiaTramo slot_;
};

std::int64_t part_or_zero(std::string_view part) { return parse_i64_strict(part).value_or(0); }

}  // namespace

std::int64_t parse_hhmm(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return 0;
  const std::string_view rest = text.substr(colon + 1);
  const std::int64_t hours = part_or_zero(text.substr(0, colon));
  const std::int64_t minutes = part_or_zero(rest.substr(0, rest.find(':')));
  std::int64_t result = 0;
  if (__builtin_mul_overflow(hours, std::int64_t{60}, &result) || __builtin_add_overflow(result, minutes, &result)) {
    const bool negative = hours < 0 || (hours == 0 && minutes < 0);
    return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
  return result;
}

std::optional<std::map<std::string, DiaTramo>> read_dias(std::string_view text) {
  // The library would skip a leading byte-order mark; it is not white space.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  DiasReader reader;
  if (!Json::sax_parse(text.data(), text.data() + text.size(), &reader)) return std::nullopt;
  return std::move(reader.days);
}

}  // namespace nuvel::planning
