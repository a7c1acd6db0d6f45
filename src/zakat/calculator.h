// The zakat calculator: zakat maal is 2.5 % of the declared wealth, zakat fitrah the persons
// times the amount per person. It needs nothing but its argument and answers at once.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "ground/result.h"

namespace sorvek::zakat {

using json = nlohmann::json;

struct ZakatCalculationPayload {
  std::string type;
  std::optional<std::string> amount;
  std::optional<std::string> jiwa;
  std::optional<std::string> nominal_per_jiwa;
};

Result<ZakatCalculationPayload> read_calculation_payload(const json& value);

// The whole text as one decimal number (optional sign, digits with an optional point and
// exponent) or inf / infinity / nan in any case; nothing for anything else.
std::optional<double> parse_number_text(std::string_view text);

// {"amount": n}, or "Invalid zakat type".
Result<json> calculate_zakat(const ZakatCalculationPayload& payload);

}  // namespace sorvek::zakat
