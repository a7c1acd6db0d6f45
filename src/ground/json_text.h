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

// A command's answer as JSON text for the page: compact, invalid UTF-8 replaced.
std::string answer_text(const nlohmann::json& value);

}  // namespace sorvek
