/*
 * Turns JSON values into C++ values, or into an error text that names what was found and what was
 * expected. The scalar readers check type and range, the *_into functions wrap them as setters
 * bound to one member of a record, and read_record drives those setters over an array or an
 * object. The first failure ends the read, and members stored before it stay changed, so a record
 * is complete only when read_record succeeds.
 */
#include "ground/serde.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace sorvek::serde {
namespace {

std::string format_float(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
  // Shortest text that reads back the same number, always with a fraction part.
  char buf[64];
  // Seventeen significant digits are enough for any finite double to read back the same, so the
  // loop ends with an exact text at the latest there.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::string s = buf;
  if (s.find('e') != std::string::npos) {
    // Spell out exponents as plain digits for moderate magnitudes, like the reader does.
    std::snprintf(buf, sizeof buf, "%.1f", d);
    // 1500000 first reads back exactly as "1.5e+06" and becomes "1500000.0", while 1e20 keeps its
    // "1e+20". For huge numbers the text in buf is cut to the buffer's size, but it is not used
    // then.
    if (std::fabs(d) < 1e16 && std::fabs(d) >= 1e-5) s = buf;
    return s;
  }
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string describe(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + format_float(value.get<double>()) + "`";
    case json::value_t::string:
      return "string " + json(value.get<std::string>()).dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    // Binary values end here, among them a carried JSON text, which is described as a plain
    // "value" and not by the JSON it holds.
    default:
      return "value";
  }
}

CommandError invalid_type(const json& value, std::string_view expected) {
  return error("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

CommandError invalid_length(std::size_t length, std::string_view expected) {
  return error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

CommandError missing_field(std::string_view field) { return error("missing field `" + std::string(field) + "`"); }

Result<std::string> read_string(const json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

namespace {
template <class Int>
Result<Int> read_int(const json& value, std::string_view name) {
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // int64 maximum would turn negative when read as int64. For i32, 3000000000 is over 2147483647
  // and gives "invalid value: integer `3000000000`, expected i32".
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
      return error("invalid value: integer `" + std::to_string(u) + "`, expected " + std::string(name));
    }
    return static_cast<Int>(u);
  }
  if (value.is_number_integer()) {
    auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) {
      return error("invalid value: integer `" + std::to_string(i) + "`, expected " + std::string(name));
    }
    return static_cast<Int>(i);
  }
  // Floating point numbers are refused even when whole: 5.0 gives "invalid type: floating point
  // `5.0`, expected i32".
  return invalid_type(value, name);
}
}  // namespace

Result<std::int32_t> read_i32(const json& value) { return read_int<std::int32_t>(value, "i32"); }
Result<std::int64_t> read_i64(const json& value) { return read_int<std::int64_t>(value, "i64"); }

Result<double> read_f64(const json& value) {
  // Integers are accepted too; beyond 2^53 the conversion may round them.
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

std::function<Result<void>(const json&)> text_into(std::string& out) {
  // The setter keeps a reference, so `out` must outlive it. A failed read returns before the
  // assignment and leaves `out` as it was.
  return [&out](const json& v) -> Result<void> {
    auto r = SORVEK_TRY(read_string(v));
    out = std::move(r);
    return {};
  };
}

std::function<Result<void>(const json&)> opt_text_into(std::optional<std::string>& out) {
  return [&out](const json& v) -> Result<void> {
    // A null clears `out`, whereas an absent member never reaches this setter and leaves the
    // default.
    auto r = SORVEK_TRY(read_optional<std::string>(v, &read_string));
    out = std::move(r);
    return {};
  };
}

std::function<Result<void>(const json&)> i32_into(std::int32_t& out) {
  return [&out](const json& v) -> Result<void> {
    auto r = SORVEK_TRY(read_i32(v));
    out = r;
    return {};
  };
}

std::function<Result<void>(const json&)> opt_f64_into(std::optional<double>& out) {
  return [&out](const json& v) -> Result<void> {
    auto r = SORVEK_TRY(read_optional<double>(v, &read_f64));
    out = r;
    return {};
  };
}

std::function<Result<void>(const json&)> any_into(json& out) {
  return [&out](const json& v) -> Result<void> {
    out = v;
    return {};
  };
}

Result<void> read_record(const json& value, std::string_view name, const std::vector<Field>& fields,
                         RecordOptions options) {
  if (value.is_array()) {
    const std::size_t n = value.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i >= n) {
        // Applies whatever the fields' `required` flags say: with three fields and [1, 2], the
        // third keeps its default.
        if (options.short_array_ok) return {};
        // Spelled out only for the failure: every record of a list passes through here.
        return invalid_length(n, std::string(name) + " with " + std::to_string(fields.size()) + " element" +
                                     (fields.size() == 1 ? "" : "s"));
      }
      SORVEK_TRY(fields[i].read(value[i]));
    }
    // Checked after the elements, so in an array that is too long a bad element among the known
    // fields is reported first.
    if (n > fields.size()) return invalid_length(n, "fewer elements in array");
    return {};
  }
  if (!value.is_object()) return invalid_type(value, name);
  // json objects iterate in ascending key order.
  std::vector<bool> seen(fields.size(), false);
  for (auto it = value.begin(); it != value.end(); ++it) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == it.key()) {
        SORVEK_TRY(fields[i].read(it.value()));
        // Marks presence, not content: a required member holding null counts as seen, and its own
        // reader decides whether null is acceptable.
        seen[i] = true;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!seen[i] && fields[i].required) return missing_field(fields[i].name);
  }
  return {};
}

}  // namespace sorvek::serde
