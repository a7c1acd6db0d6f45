#include "ground/json_text.h"

#include <memory>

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

// The nesting bound in front of a SAX consumer: a start past the bound ends the read at once, which
// the library reports as a failed read. With no consumer it only checks the text.
template <class Consumer>
class Bounded {
 public:
  Bounded(Consumer* inner, std::size_t max_depth) : inner_(inner), max_depth_(max_depth) {}

  bool too_deep() const { return too_deep_; }
  const std::string& error() const { return error_; }

  bool null() { return !inner_ || inner_->null(); }
  bool boolean(bool v) { return !inner_ || inner_->boolean(v); }
  bool number_integer(json::number_integer_t v) { return !inner_ || inner_->number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return !inner_ || inner_->number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return !inner_ || inner_->number_float(v, s); }
  bool string(json::string_t& v) { return !inner_ || inner_->string(v); }
  bool binary(json::binary_t& v) { return !inner_ || inner_->binary(v); }
  bool key(json::string_t& v) { return !inner_ || inner_->key(v); }
  bool start_object(std::size_t n) { return enter() && (!inner_ || inner_->start_object(n)); }
  bool end_object() {
    --depth_;
    return !inner_ || inner_->end_object();
  }
  bool start_array(std::size_t n) { return enter() && (!inner_ || inner_->start_array(n)); }
  bool end_array() {
    --depth_;
    return !inner_ || inner_->end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
    error_ = shortened(e.what());
    return inner_ && inner_->parse_error(position, token, e);
  }

 private:
  bool enter() {
    if (++depth_ <= max_depth_) return true;
    too_deep_ = true;
    error_ = "nested deeper than " + std::to_string(max_depth_) + " levels";
    return false;
  }

  Consumer* inner_;
  std::size_t max_depth_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
  std::string error_;
};

using DomBuilder = nlohmann::detail::json_sax_dom_parser<json>;

using Writer = nlohmann::detail::serializer<json>;

// Counts what a writer writes.
struct Counter : nlohmann::detail::output_adapter_protocol<char> {
  void write_character(char /*c*/) override { ++count; }
  void write_characters(const char* /*s*/, std::size_t length) override { count += length; }
  std::size_t count = 0;
};

// Marks a carried text among binary values.
constexpr std::uint64_t kCarriedText = 0x4A534F4E;  // "JSON"

void append_escape(std::string& out, std::uint32_t unit) {
  static constexpr char hex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

// Writes `text` (UTF-8, as a JSON text read by the library holds it) with every character outside
// ASCII as a \u escape, as a pair of them past U+FFFF. Outside strings a sound text holds ASCII
// only, so every such character is in a string, where the escape means the same.
void append_ascii(std::string& out, std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = i;
    while (run < n && s[run] < 0x80) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= n) break;
    const unsigned char lead = s[i];
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::uint32_t cp = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
    bool whole = length > 1 && i + length <= n;
    for (std::size_t k = 1; whole && k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) whole = false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (!whole) {
      append_escape(out, 0xFFFD);
      ++i;
      continue;
    }
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      append_escape(out, 0xD800 + (cp >> 10));
      append_escape(out, 0xDC00 + (cp & 0x3FF));
    } else {
      append_escape(out, cp);
    }
    i += length;
  }
}

}  // namespace

JsonText read_json_text(std::string_view text, std::size_t max_depth) {
  JsonText out;
  DomBuilder dom(out.value, /*allow_exceptions=*/false);
  Bounded<DomBuilder> builder(&dom, max_depth);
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

std::optional<nlohmann::json> carry_json_text(std::string_view text, std::size_t max_depth) {
  Bounded<DomBuilder> check(nullptr, max_depth);
  if (!json::sax_parse(text, &check, json::input_format_t::json, /*strict=*/true)) return std::nullopt;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return json::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kCarriedText);
}

bool is_carried_json_text(const nlohmann::json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kCarriedText;
}

nlohmann::json carried_value(nlohmann::json value) {
  if (!is_carried_json_text(value)) return value;
  const auto& bytes = value.get_binary();
  auto read = read_json_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return std::move(read.value);
}

std::string answer_text(const nlohmann::json& value) {
  if (!is_carried_json_text(value)) {
    // Written twice, first only counted: the text then never grows, which for a large answer
    // would for a moment hold it one and a half times over.
    auto counter = std::make_shared<Counter>();
    Writer(counter, ' ', json::error_handler_t::replace).dump(value, false, /*ensure_ascii=*/true, 0);
    std::string out;
    out.reserve(counter->count);
    Writer(nlohmann::detail::output_adapter<char>(out), ' ', json::error_handler_t::replace)
        .dump(value, false, /*ensure_ascii=*/true, 0);
    return out;
  }
  const auto& bytes = value.get_binary();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Room for the escapes too, counted first: a string grown by doubling would for a moment hold
  // the text twice over besides the carried one.
  std::size_t escapes = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xC0) escapes += byte >= 0xF0 ? 12 : 6;
  }
  std::string out;
  out.reserve(text.size() + escapes);
  append_ascii(out, text);
  return out;
}

}  // namespace sorvek
