/*
 * Turns the body of an update server's answer into a checked ReleaseManifest and picks the url and
 * signature for the running platform. parse_manifest reads the version, notes, date and either the
 * `platforms` object or the top-level pair; pick_platform takes its result and relies on one of
 * the two being set. Time stamps go through a Cursor that reads strictly left to right, and are
 * written back in one canonical spelling. The first problem found ends the parse and is returned
 * as an error text.
 */
#include "update/manifest.h"

#include <cctype>

#include "ground/json_text.h"

namespace sorvek::update {

namespace {

class Cursor {
 public:
  explicit Cursor(std::string_view s) : s_(s) {}
  bool at_end() const { return pos_ >= s_.size(); }

  // Exactly `n` digits, else the component's parse error.
  Result<int> digits(int n, const char* component) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
      if (at_end() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        return error(std::string("the '") + component + "' component could not be parsed");
      }
      value = value * 10 + (s_[pos_++] - '0');
    }
    return value;
  }

  // Accepts one character out of `options`, so "Tt" means either letter and not the pair; the
  // position moves only on a match.
  bool literal(std::string_view options) {
    if (at_end() || options.find(s_[pos_]) == std::string_view::npos) return false;
    ++pos_;
    return true;
  }
  char peek() const { return at_end() ? '\0' : s_[pos_]; }
  void skip() { ++pos_; }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
};

CommandError literal_error() { return error("a character literal was not valid"); }

CommandError out_of_range(const char* component) {
  return error(std::string("the '") + component + "' component is out of range");
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Expects a month from 1 to 12, because it indexes the table with m - 1; the range check on the
// month has to come first.
int days_in_month(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap_year(y) ? 29 : days[m - 1];
}

std::string two(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::string four(int v) {
  std::string s = std::to_string(v);
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return s;
}

// Three outcomes: a missing key and an explicit null both give an empty optional, a string gives
// its text, and another type is an error. Whether the field is required is left to the caller.
Result<std::optional<std::string>> optional_text(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return error(std::string("invalid type for `") + key + "`: expected a string");
  return std::optional<std::string>(it->get<std::string>());
}

}  // namespace

// For example, "2024-02-29t08:05:09.120300000+00:00" becomes "2024-02-29T08:05:09.1203Z": the
// small t is accepted, the zeros at the end of the fraction go, and the zero offset turns into Z.
Result<std::string> rewrite_rfc3339(std::string_view text) {
  Cursor c(text);
  auto year = SORVEK_TRY(c.digits(4, "year"));
  if (!c.literal("-")) return literal_error();
  auto month = SORVEK_TRY(c.digits(2, "month"));
  if (!c.literal("-")) return literal_error();
  auto day = SORVEK_TRY(c.digits(2, "day"));
  if (!c.literal("Tt")) return literal_error();
  auto hour = SORVEK_TRY(c.digits(2, "hour"));
  if (!c.literal(":")) return literal_error();
  auto minute = SORVEK_TRY(c.digits(2, "minute"));
  if (!c.literal(":")) return literal_error();
  auto second = SORVEK_TRY(c.digits(2, "second"));

  std::string fraction;
  if (c.peek() == '.') {
    c.skip();
    // Keeps at most nine digits; further ones are skipped below, so the value is cut off and not
    // rounded.
    while (std::isdigit(static_cast<unsigned char>(c.peek())) && fraction.size() < 9) {
      fraction += c.peek();
      c.skip();
    }
    if (fraction.empty()) return error("the 'subsecond' component could not be parsed");
    while (std::isdigit(static_cast<unsigned char>(c.peek()))) c.skip();  // beyond nanoseconds
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  }

  std::string offset;
  if (c.literal("Zz")) {
    offset = "Z";
  } else if (c.peek() == '+' || c.peek() == '-') {
    char sign = c.peek();
    c.skip();
    auto oh = SORVEK_TRY(c.digits(2, "offset hour"));
    if (!c.literal(":")) return literal_error();
    auto om = SORVEK_TRY(c.digits(2, "offset minute"));
    if (oh > 23) return out_of_range("offset hour");
    if (om > 59) return out_of_range("offset minute");
    // "-00:00" ends up as Z too. Other offsets keep their sign and hours; the time is not
    // converted to UTC.
    offset = (oh == 0 && om == 0) ? std::string("Z") : std::string(1, sign) + two(oh) + ":" + two(om);
  } else {
    return error("the 'offset hour' component could not be parsed");
  }
  if (!c.at_end()) return error("unexpected trailing characters; the end of input was expected");

  // Ranges are checked once the whole text has been read, so a syntax error further on is reported
  // before a month of 13. The month goes before the day, because days_in_month needs a valid one.
  if (month < 1 || month > 12) return out_of_range("month");
  if (day < 1 || day > days_in_month(year, month)) return out_of_range("day");
  if (hour > 23) return out_of_range("hour");
  if (minute > 59) return out_of_range("minute");
  if (second > 59) return out_of_range("second");

  std::string out =
      four(year) + "-" + two(month) + "-" + two(day) + "T" + two(hour) + ":" + two(minute) + ":" + two(second);
  if (!fraction.empty()) out += "." + fraction;
  return out + offset;
}

Result<ReleaseManifest> parse_manifest(std::string_view body) {
  auto read = read_json_text(body);
  if (!read) return error("the updater response is not valid JSON");
  json& raw = read.value;
  if (!raw.is_object()) return error("the updater response is not a JSON object");

  ReleaseManifest m;
  // "name" is an older spelling of the version key.
  const char* version_key = raw.contains("version") ? "version" : "name";
  auto version_text = SORVEK_TRY(optional_text(raw, version_key));
  if (!version_text) return error("the `version` field was not set on the updater response");
  auto version = parse_semver(*version_text);
  if (!version) return error("invalid value for `version`: " + version.error_text());
  m.version = std::move(*version);

  auto notes = SORVEK_TRY(optional_text(raw, "notes"));
  m.notes = std::move(notes);

  auto pub_date = SORVEK_TRY(optional_text(raw, "pub_date"));
  if (pub_date) {
    auto date = rewrite_rfc3339(*pub_date);
    if (!date) return error("invalid value for `pub_date`: " + date.error_text());
    m.pub_date = std::move(*date);
  }

  // When `platforms` is there, the top-level url and signature are not read at all. Its entries
  // are not checked until pick_platform chooses one, so a malformed entry for another platform
  // does not stop the update.
  if (auto it = raw.find("platforms"); it != raw.end() && !it->is_null()) {
    if (!it->is_object()) return error("invalid type for `platforms`: expected an object");
    m.platforms = *it;
  } else {
    auto url = SORVEK_TRY(optional_text(raw, "url"));
    if (!url) return error("the `url` field was not set on the updater response");
    auto signature = SORVEK_TRY(optional_text(raw, "signature"));
    if (!signature) return error("the `signature` field was not set on the updater response");
    m.any_platform = PlatformEntry{std::move(*url), std::move(*signature)};
  }
  // Moved last, since the lookups above still read from raw.
  m.raw = std::move(raw);
  return m;
}

Result<PlatformEntry> pick_platform(const ReleaseManifest& manifest, const std::vector<std::string>& keys) {
  // Holds because parse_manifest sets any_platform whenever it leaves `platforms` unset; a
  // manifest built by hand has to do the same.
  if (!manifest.platforms) return *manifest.any_platform;
  // The order of the keys is the order of preference. The first key present decides: if its entry
  // is malformed that is an error, and later keys are not tried.
  for (const auto& key : keys) {
    auto it = manifest.platforms->find(key);
    if (it == manifest.platforms->end()) continue;
    if (!it->is_object()) return error("invalid type for platform `" + key + "`: expected an object");
    auto url = SORVEK_TRY(optional_text(*it, "url"));
    if (!url) return error("the `url` field was not set on the platform `" + key + "` of the updater response");
    auto signature = SORVEK_TRY(optional_text(*it, "signature"));
    if (!signature) {
      return error("the `signature` field was not set on the platform `" + key + "` of the updater response");
    }
    return PlatformEntry{std::move(*url), std::move(*signature)};
  }
  std::string tried;
  for (const auto& key : keys) tried += (tried.empty() ? "" : ", ") + ("\"" + key + "\"");
  return error("None of the fallback platforms [" + tried + "] were found in the response `platforms` object");
}

}  // namespace sorvek::update
