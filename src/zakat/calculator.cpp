/*
 * Works out a zakat amount from fields that arrive as text. read_calculation_payload only collects
 * the texts, and calculate_zakat turns them into numbers with parse_number_text once it has picked
 * the formula for the type. A number that can't be read is therefore no error but falls back to a
 * default, while an unknown type is refused. Nothing is kept between calls.
 */
#include "zakat/calculator.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "ground/serde.h"

namespace sorvek::zakat {

Result<ZakatCalculationPayload> read_calculation_payload(const json& value) {
  ZakatCalculationPayload p;
  SORVEK_TRY(serde::read_record(value, "struct ZakatCalculationPayload",
                                {{"type", serde::text_into(p.type)},
                                 {"amount", serde::opt_text_into(p.amount), false},
                                 {"jiwa", serde::opt_text_into(p.jiwa), false},
                                 {"nominal_per_jiwa", serde::opt_text_into(p.nominal_per_jiwa), false}}));
  return p;
}

namespace {
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // tolower is undefined for a negative char, so bytes above 127 are made unsigned first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional point (digits on at least one side), then an optional exponent.
bool is_decimal(std::string_view s) {
  std::size_t i = 0, n = s.size();
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++int_digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++frac_digits;
  }
  // "5." and ".5" pass; a lone "." or an empty text does not.
  if (int_digits + frac_digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == n;
}
}  // namespace

std::optional<double> parse_number_text(std::string_view text) {
  bool negative = false;
  std::string_view body = text;
  // from_chars takes no leading '+', so the sign is cut off here and applied at the end; a second
  // sign, as in "+-5", then fails is_decimal.
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  double value = 0;
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
    value = std::numeric_limits<double>::infinity();
  } else if (equals_ignoring_case(body, "nan")) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (is_decimal(body)) {
    // from_chars is exact (nearest double) and ignores the process locale.
    auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
      // Out of range: a negative exponent, or no exponent and no whole part, means too small
      // (nearest double 0); anything else is too large (infinite).
      const auto e = body.find_first_of("eE");
      const bool tiny = e != std::string_view::npos
                            ? body.substr(e).find('-') != std::string_view::npos
                            : body.substr(0, body.find('.')).find_first_not_of('0') == std::string_view::npos;
      // from_chars leaves value untouched when the result is out of range, so it must be set here:
      // "1e-400" becomes 0 and "1e400" infinity.
      value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || ptr != body.data() + body.size()) {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  return negative ? -value : value;
}

Result<json> calculate_zakat(const ZakatCalculationPayload& payload) {
  auto parsed = [](const std::optional<std::string>& text) -> std::optional<double> {
    if (!text) return std::nullopt;
    return parse_number_text(*text);
  };
  double amount = 0;
  if (payload.type == "maal") {
    auto wealth = parsed(payload.amount);
    amount = wealth ? *wealth * 0.025 : 0.0;
  } else if (payload.type == "fitrah") {
    // A missing or unreadable jiwa counts as one person and a missing nominal as 0: 4 persons at
    // 45000 give 180000, and 45000 without a jiwa gives 45000.
    amount = parsed(payload.jiwa).value_or(1.0) * parsed(payload.nominal_per_jiwa).value_or(0.0);
  } else {
    return error("Invalid zakat type");
  }
  json out = json::object();
  // JSON has no infinity or NaN, and parse_number_text lets both through, so such an amount is
  // answered as null.
  out["amount"] = std::isfinite(amount) ? json(amount) : json(nullptr);
  return out;
}

}  // namespace sorvek::zakat
