/*
 * Checks the parts of the updater that turn text into values: parsing and ordering versions,
 * rewriting time stamps, and the settings built into the program. The tests need no server and
 * share no state; they feed rows of good and bad text to one function each.
 */
#include <gtest/gtest.h>

#include "update/manifest.h"
#include "update/minisign.h"
#include "update/semver.h"
#include "update/updater.h"

namespace sorvek::update {
namespace {

// Numbers compare as numbers, so 0.1.9 is below 0.1.10 although text order says otherwise. In a
// pre-release a number ranks below a word and a shorter list below its extension. Build data
// counts as well, although the SemVer standard ignores it for precedence.
TEST(SemVerOrder, releases_rank_by_number_then_pre_release_then_build) {
  // Each row: a < b.
  const std::pair<const char*, const char*> ascending[] = {
      {"0.1.1", "0.1.2"},
      {"0.1.1", "0.2.0"},
      {"0.1.9", "0.1.10"},
      {"0.9.9", "1.0.0"},
      {"0.1.1-beta", "0.1.1"},
      {"0.1.1-alpha", "0.1.1-alpha.1"},
      {"0.1.1-alpha.1", "0.1.1-alpha.beta"},
      {"0.1.1-alpha.2", "0.1.1-alpha.10"},
      {"0.1.1-beta.11", "0.1.1-rc.1"},
      {"0.1.1", "0.1.1+build.1"},
      {"0.1.1+build.2", "0.1.1+build.10"},
  };
  for (auto [a, b] : ascending) {
    SCOPED_TRACE(std::string(a) + " < " + b);
    auto va = parse_semver(a), vb = parse_semver(b);
    ASSERT_TRUE(va.ok()) << va.error_text();
    ASSERT_TRUE(vb.ok()) << vb.error_text();
    EXPECT_LT(compare(*va, *vb), 0);
    // Both directions and equality are tested, so a compare that gave the same sign for everything
    // would fail.
    EXPECT_GT(compare(*vb, *va), 0);
    EXPECT_EQ(compare(*va, *va), 0);
  }
}

TEST(SemVerOrder, malformed_versions_are_refused) {
  // The last entry is a number too large for 64 bits, which must be refused and not wrap around.
  for (auto text : {"", "0.1", "0.1.1.1", "01.1.1", "0.1.x", "0.1.1-", "0.1.1-01", "0.1.1+", "0.1.1-a..b",
                    "0.1.1-be ta", "99999999999999999999.0.0"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_semver(text).ok());
  }
  auto v = parse_semver("v1.2.3-rc.1+sha.5");
  ASSERT_TRUE(v.ok());
  // A leading v is accepted on input but does not survive into the text.
  EXPECT_EQ(v->text(), "1.2.3-rc.1+sha.5");
}

TEST(PubDate, time_stamps_are_rewritten_in_the_canonical_rfc3339_form) {
  const std::pair<const char*, const char*> rows[] = {
      {"2025-01-31T12:00:00Z", "2025-01-31T12:00:00Z"},
      {"2025-01-31t12:00:00z", "2025-01-31T12:00:00Z"},
      {"2025-01-31T12:00:00+00:00", "2025-01-31T12:00:00Z"},
      {"2025-01-31T19:00:00+07:00", "2025-01-31T19:00:00+07:00"},
      {"2025-01-31T12:00:00.120000Z", "2025-01-31T12:00:00.12Z"},
      {"2024-02-29T00:00:00-05:30", "2024-02-29T00:00:00-05:30"},
  };
  for (auto [in, out] : rows) {
    auto r = rewrite_rfc3339(in);
    ASSERT_TRUE(r.ok()) << in << ": " << r.error_text();
    EXPECT_EQ(*r, out);
  }
  // 29 February is refused for 2023 but accepted above for 2024, so leap years are reckoned.
  for (auto bad : {"2025-01-31", "2025-01-31 12:00:00Z", "2025-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
                   "2025-01-31T24:00:00Z", "2025-01-31T12:00:00", "2025-01-31T12:00:00Zjunk"}) {
    EXPECT_FALSE(rewrite_rfc3339(bad).ok()) << bad;
  }
}

TEST(BuiltInSettings, the_channel_is_https_and_its_key_is_a_minisign_public_key) {
  auto settings = built_in_updater_settings();
  ASSERT_EQ(settings.endpoints.size(), 1u);
  EXPECT_EQ(settings.endpoints[0].rfind("https://", 0), 0u);
  // 12 is the length of /latest.json, so this compares the end of the endpoint.
  EXPECT_EQ(settings.endpoints[0].substr(settings.endpoints[0].size() - 12), "/latest.json");
  auto key = decode_public_key(settings.pubkey);
  EXPECT_TRUE(key.ok()) << key.error_text();
}

}  // namespace
}  // namespace sorvek::update
