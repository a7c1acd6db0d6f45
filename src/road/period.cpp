/*
 * Checks a month and a year given as text, month first, so when both are wrong the month's text is
 * returned.
 */
#include "road/period.h"

#include <algorithm>

namespace sorvek::road {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Result<void> check_period(std::string_view month, std::string_view year) {
  if (month.size() > 2 || !all_digits(month)) return error(kBadMonthText);
  // One or two digits are left here: "3" gives 3, "12" gives 1 * 10 + 2.
  const int m = month.size() == 1 ? month[0] - '0' : (month[0] - '0') * 10 + (month[1] - '0');
  if (m < 1 || m > 12) return error(kBadMonthText);
  if (year.size() != 4 || !all_digits(year)) return error(kBadYearText);
  return {};
}

}  // namespace sorvek::road
