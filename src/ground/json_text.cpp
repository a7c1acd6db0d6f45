#include "ground/json_text.h"

namespace sorvek {

namespace {

using json = nlohmann::json;

// The reader's message ends with the text it last read, which may be a whole long string: it is
// cut at a character's start, since the message reaches the page.
std::string shortened(std::string message) {
  constexpr std::size_t kLongest = 240;
  if (message.size() <= kLongest) return message;
  std::size_t end = kLongest;
  while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
  message.resize(end);
  return message + "...";
}

// The library's own value builder, with a depth count in front: a start past the bound ends the
// read at once, which the library reports as a failed read.
class BoundedBuilder {
 public:
  BoundedBuilder(json& out, std::size_t max_depth) : dom_(out, /*allow_exceptions=*/false), max_depth_(max_depth) {}

  bool too_deep() const { return too_deep_; }
  const std::string& error() const { return error_; }

  bool null() { return dom_.null(); }
  bool boolean(bool v) { return dom_.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
  bool string(json::string_t& v) { return dom_.string(v); }
  bool binary(json::binary_t& v) { return dom_.binary(v); }
  bool key(json::string_t& v) { return dom_.key(v); }
  bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    error_ = shortened(e.what());
    return dom_.parse_error(position, token, e);
  }

 private:
  bool enter() {
    if (++depth_ <= max_depth_) return true;
    too_deep_ = true;
    error_ = "nested deeper than " + std::to_string(max_depth_) + " levels";
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<json> dom_;
  std::size_t max_depth_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
  std::string error_;
};

}  // namespace

JsonText read_json_text(std::string_view text, std::size_t max_depth) {
  JsonText out;
  BoundedBuilder builder(out.value, max_depth);
  const bool ok = json::sax_parse(text, &builder, json::input_format_t::json, /*strict=*/true);
  if (ok && !out.value.is_discarded()) {
    out.kind = JsonText::Kind::value;
    return out;
  }
  out.kind = builder.too_deep() ? JsonText::Kind::too_deep : JsonText::Kind::invalid;
  out.error = builder.error().empty() ? std::string("not a JSON value") : builder.error();
  // A refused read may leave a partly built value; it is never handed on.
  out.value = nullptr;
  return out;
}

std::optional<nlohmann::json> parse_json_text(std::string_view text) {
  auto read = read_json_text(text);
  if (!read) return std::nullopt;
  return std::move(read.value);
}

std::string answer_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace sorvek
