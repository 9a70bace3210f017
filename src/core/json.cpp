#include "core/json.h"

namespace nuvel {
namespace {

struct TooDeep {};

// The library's own tree builder with the nesting counted as it opens
// containers. A parse with a callback does the same check at every value
// and takes about half as long again (transfer-year's import shows it).
template <class J>
class CappedTreeBuilder : public nlohmann::detail::json_sax_dom_parser<J> {
  using Base = nlohmann::detail::json_sax_dom_parser<J>;

 public:
  CappedTreeBuilder(J& root, int max_depth) : Base(root, /*allow_exceptions_=*/true), max_depth_(max_depth) {}

  // A container opens at the depth of its parent (0 for the outermost),
  // so `max_depth` nested containers are accepted and one more is not.
  bool start_object(std::size_t elements) {
    open();
    return Base::start_object(elements);
  }
  bool start_array(std::size_t elements) {
    open();
    return Base::start_array(elements);
  }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }

 private:
  void open() {
    if (depth_ >= max_depth_) throw TooDeep{};
    ++depth_;
  }

  int max_depth_;
  int depth_ = 0;
};

template <class J>
Result<J> parse_capped_reporting(std::string_view text, int max_depth) {
  try {
    J root;
    CappedTreeBuilder<J> builder(root, max_depth);
    const bool parsed = J::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                     /*strict=*/true, /*ignore_comments=*/false);
    // Every failure throws, as the builder is told to; this is only a guard.
    if (!parsed || builder.is_errored()) return Error("parse error");
    return root;
  } catch (const TooDeep&) {
    return Error("nesting deeper than " + std::to_string(max_depth) + " levels");
  } catch (const typename J::exception& e) {
    return Error(e.what());
  }
}

template <class J>
std::optional<J> parse_capped(std::string_view text, int max_depth) {
  auto parsed = parse_capped_reporting<J>(text, max_depth);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

}  // namespace

std::optional<Json> parse_json(std::string_view text, int max_depth) { return parse_capped<Json>(text, max_depth); }

Result<Json> parse_json_reporting(std::string_view text, int max_depth) {
  return parse_capped_reporting<Json>(text, max_depth);
}

}  // namespace nuvel
