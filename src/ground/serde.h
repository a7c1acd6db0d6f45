// Reading JSON into records with the reader's own error texts ("missing field `id`",
// "invalid type: integer `5`, expected a string", "invalid length 1, expected struct User with
// 4 elements"). Object members are visited in key order, so the first failing member in that order
// decides the text; missing fields are reported afterwards, in declaration order.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ground/result.h"

namespace sorvek {

using json = nlohmann::json;

namespace serde {

// "integer `5`", "string \"x\"", "null", "map", "sequence", ...
std::string describe(const json& value);
CommandError invalid_type(const json& value, std::string_view expected);
CommandError invalid_length(std::size_t length, std::string_view expected);
CommandError missing_field(std::string_view field);

Result<std::string> read_string(const json& value);
Result<std::int32_t> read_i32(const json& value);
Result<std::int64_t> read_i64(const json& value);
Result<double> read_f64(const json& value);
// null → nothing; anything else through `read`.
template <class T>
Result<std::optional<T>> read_optional(const json& value, Result<T> (*read)(const json&)) {
  if (value.is_null()) return std::optional<T>{};
  auto r = SORVEK_TRY(read(value));
  return std::optional<T>{std::move(r)};
}

// A JSON array read element by element; the first element that fails ends the read with its
// failure, and no partial list results. Any other value: "invalid type: ..., expected a sequence".
template <class T, class Read>
Result<std::vector<T>> read_sequence(const json& value, Read&& read) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<T> out;
  out.reserve(value.size());
  for (const auto& element : value) {
    out.push_back(SORVEK_TRY(Result<T>(read(element))));
  }
  return out;
}

// Field readers for read_record: each stores what it read into `out`.
std::function<Result<void>(const json&)> text_into(std::string& out);
std::function<Result<void>(const json&)> opt_text_into(std::optional<std::string>& out);
std::function<Result<void>(const json&)> i32_into(std::int32_t& out);
std::function<Result<void>(const json&)> opt_f64_into(std::optional<double>& out);
std::function<Result<void>(const json&)> any_into(json& out);

// One field of a record. `read` stores the value into the record being built. `required` fields
// that are absent yield "missing field `{}`"; optional ones keep their default. `array_default`
// lets a short array leave trailing fields at their default instead of failing.
struct Field {
  std::string_view name;
  std::function<Result<void>(const json&)> read;
  bool required = true;
};

struct RecordOptions {
  bool short_array_ok = false;  // missing trailing elements keep their defaults
};

// Reads a record from an object (members by name, others ignored) or an array (elements in field
// order). `name` is the reader's name for it, e.g. "struct User".
Result<void> read_record(const json& value, std::string_view name, const std::vector<Field>& fields,
                         RecordOptions options = {});

}  // namespace serde
}  // namespace sorvek
