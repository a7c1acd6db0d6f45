/*
 * Stateless checks on borrowed text; the month is judged first, so when both parts are wrong the
 * month's text is returned.
 */
#include "export/report_file.h"

#include <algorithm>
#include <cctype>

namespace sorvek::laporan {

namespace {

// True for an empty text, so callers test the length themselves.
bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::optional<std::string> period_refusal(std::string_view month, std::string_view year) {
  bool month_ok = !month.empty() && month.size() <= 2 && all_digits(month);
  if (month_ok) {
    // "3" gives 3 and "12" gives 1 * 10 + 2 = 12; "00" gives 0 and is refused below.
    const int m = month.size() == 1 ? month[0] - '0' : (month[0] - '0') * 10 + (month[1] - '0');
    month_ok = m >= 1 && m <= 12;
  }
  if (!month_ok) return std::string(kBadMonthText);
  if (year.size() != 4 || !all_digits(year)) return std::string(kBadYearText);
  return std::nullopt;
}

// A body shorter than four bytes yields a shorter piece, which compares unequal.
bool is_workbook(std::string_view body) { return body.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

}  // namespace sorvek::laporan
