// Reading JSON text into a value, with a bound on nesting. Every JSON text that enters the host
// (server replies, queued payloads, stored files, the page's messages) is read here: the reader
// itself builds without recursion, but writing a value out, copying it and every record reader
// walk it recursively, so a value nested some 100,000 deep would overflow a thread's stack.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sorvek {

// Far deeper than any record, reply or message of the application (they nest a few levels), and
// shallow enough for any thread's stack in every walk.
inline constexpr std::size_t kMaxJsonDepth = 512;

struct JsonText {
  enum class Kind { value, invalid, too_deep };
  Kind kind = Kind::invalid;
  nlohmann::json value;  // the value read, for Kind::value
  std::string error;     // the reader's message, for the other kinds

  explicit operator bool() const { return kind == Kind::value; }
};

// One JSON value filling the whole text (no trailing characters), arrays and objects nested at
// most kMaxJsonDepth deep; a deeper text is refused as soon as the reader reaches that depth.
JsonText read_json_text(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// The value, or nothing for a text that read_json_text refuses.
std::optional<nlohmann::json> parse_json_text(std::string_view text);

// A JSON text carried as it stands: a value that stands for the JSON it holds, so that a reply the
// host only hands on (api_request) is never built into a value and written out again; a value
// costs many times its text. It is a binary value of a subtype of its own, which nothing else in
// the host makes. Nothing for a text that read_json_text refuses; a leading byte order mark, which
// the reader skips and the page's JSON.parse does not, is left out.
std::optional<nlohmann::json> carry_json_text(std::string_view text, std::size_t max_depth = kMaxJsonDepth);
bool is_carried_json_text(const nlohmann::json& value);
// The value a carried text stands for, read; any other value as it is.
nlohmann::json carried_value(nlohmann::json value);

// A command's answer as JSON text for the page: compact, invalid UTF-8 replaced, and every
// character outside ASCII written as a \u escape, so that the text stays one byte a character
// in the engine's strings on its way into the page (one such character would double them all). A
// carried text is written as it stands but for those escapes.
std::string answer_text(const nlohmann::json& value);

}  // namespace sorvek
