/*
 * Parses semantic versions strictly, writes them back as text and ranks them. parse_semver cuts
 * the text into core, pre-release and build and hands the pieces to small helpers; compare walks
 * the same fields in order of weight and stops at the first difference. Since parse_semver admits
 * no empty identifiers, the text and the ranking can rely on well-formed parts.
 */
#include "update/semver.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace sorvek::update {

namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// Keeps empty pieces and gives at least one: "1..3" becomes "1", "" and "3", so the checks on each
// piece can refuse the gap.
std::vector<std::string> split_dots(std::string_view s) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto dot = s.find('.', start);
    out.emplace_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return out;
}

Result<std::uint64_t> parse_number(std::string_view s, const char* what) {
  if (s.empty()) return error(std::string("empty string, expected a semver version"));
  if (!all_digits(s)) return error(std::string("unexpected character in ") + what + " version number");
  if (s.size() > 1 && s[0] == '0') return error(std::string("invalid leading zero in ") + what + " version number");
  std::uint64_t value = 0;
  for (char c : s) {
    auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as unsigned arithmetic would wrap silently. With
    // 1844674407370955161 read so far, a 5 still fits and a 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return error(std::string("value of ") + what + " version number exceeds u64::MAX");
    }
    value = value * 10 + digit;
  }
  return value;
}

// Compares two numeric identifiers of any length without overflowing.
int compare_numeric(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view s) {
    auto nz = s.find_first_not_of('0');
    return nz == std::string_view::npos ? std::string_view() : s.substr(nz);
  };
  auto sa = strip(a), sb = strip(b);
  // Without leading zeros the longer number is the larger, so 10 beats 9 by length, and equal
  // lengths compare as text. Zeros can occur in front because parse_semver allows them in build
  // identifiers.
  if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
  if (int c = sa.compare(sb)) return c < 0 ? -1 : 1;
  // Equal values: the spelling with fewer leading zeros ranks first, so distinct texts never tie.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

// The first identifier that differs decides. If one list is the start of the other, the shorter
// ranks lower, so rc comes before rc.1, and rc.2 before rc.10.
int compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    bool na = all_digits(a[i]), nb = all_digits(b[i]);
    int c = 0;
    if (na && nb)
      c = compare_numeric(a[i], b[i]);
    else if (na != nb)
      c = na ? -1 : 1;  // numeric identifiers rank below alphanumeric ones
    else
      c = a[i].compare(b[i]) < 0 ? -1 : (a[i] == b[i] ? 0 : 1);
    if (c) return c;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

std::string join_dots(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) {
    if (!out.empty()) out += '.';
    out += p;
  }
  return out;
}

}  // namespace

std::string SemVer::text() const {
  // Appended piece by piece: GCC 12 at -O3 reads `"-" + join_dots(pre)` (an insert at the front of
  // a temporary) as an overlapping copy and raises a false -Wrestrict.
  std::string out = std::to_string(major);
  out += '.';
  out += std::to_string(minor);
  out += '.';
  out += std::to_string(patch);
  if (!pre.empty()) {
    out += '-';
    out += join_dots(pre);
  }
  if (!build.empty()) {
    out += '+';
    out += join_dots(build);
  }
  return out;
}

Result<SemVer> parse_semver(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  if (text.empty()) return error(std::string("empty string, expected a semver version"));

  std::string_view build_part, pre_part;
  bool has_build = false, has_pre = false;
  // The plus is looked for first, because build metadata may contain hyphens: "1.2.3+a-b" has the
  // build a-b and no pre-release. In "1.2.3-x-y" the first hyphen ends the core and the
  // pre-release is x-y.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    build_part = text.substr(plus + 1);
    text = text.substr(0, plus);
    has_build = true;
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    pre_part = text.substr(dash + 1);
    text = text.substr(0, dash);
    has_pre = true;
  }

  auto core = split_dots(text);
  if (core.size() != 3) return error(std::string("unexpected end of input while parsing version number"));
  SemVer v;
  auto major = SORVEK_TRY(parse_number(core[0], "major"));
  auto minor = SORVEK_TRY(parse_number(core[1], "minor"));
  auto patch = SORVEK_TRY(parse_number(core[2], "patch"));
  v.major = major;
  v.minor = minor;
  v.patch = patch;

  // The flag tells "1.2.3-" from "1.2.3": the empty rest after the hyphen splits into one empty
  // identifier, which is refused.
  if (has_pre) {
    v.pre = split_dots(pre_part);
    for (const auto& id : v.pre) {
      if (!identifier_chars(id)) return error(std::string("unexpected character in pre-release identifier"));
      if (id.size() > 1 && id[0] == '0' && all_digits(id)) {
        return error(std::string("invalid leading zero in pre-release identifier"));
      }
    }
  }
  if (has_build) {
    v.build = split_dots(build_part);
    for (const auto& id : v.build) {
      if (!identifier_chars(id)) return error(std::string("unexpected character in build metadata"));
    }
  }
  return v;
}

// Puts 1.0.0-rc.1, 1.0.0 and 1.0.0+1 in rising order. Build metadata counts here, unlike in the
// precedence rules of the semver standard, so Updater::check_endpoint offers 1.0.0+2 to a running
// 1.0.0+1.
int compare(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? 1 : -1;
  if (int c = compare_identifiers(a.pre, b.pre)) return c;
  if (a.build.empty() != b.build.empty()) return a.build.empty() ? -1 : 1;
  return compare_identifiers(a.build, b.build);
}

}  // namespace sorvek::update
