// The month and year that the monthly figures and reports are asked for, checked before they go
// into a request's query: month 1 to 12 with one or two digits ("3", "03", "12"), year four digits.
// Anything else ("13", "3&x=1", "26") is refused with a fixed text and nothing is sent; a good value
// is sent exactly as the caller gave it.
#pragma once

#include <string_view>

#include "ground/result.h"

namespace sorvek::road {

inline constexpr const char* kBadMonthText = "Bulan harus angka 1 sampai 12";
inline constexpr const char* kBadYearText = "Tahun harus empat angka";

Result<void> check_period(std::string_view month, std::string_view year);

}  // namespace sorvek::road
