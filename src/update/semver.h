// Semantic versions as release manifests carry them: major.minor.patch with optional pre-release and
// build parts, ordered so that a pre-release comes before its release.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ground/result.h"

namespace sorvek::update {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;    // dot-separated identifiers after "-"
  std::vector<std::string> build;  // dot-separated identifiers after "+"

  std::string text() const;
};

// A leading "v" is tolerated; everything else must be a strict semantic version.
Result<SemVer> parse_semver(std::string_view text);

// Negative, zero or positive: major, minor, patch, then the pre-release part (none ranks above any),
// then the build part (none ranks below any), so the order is total.
int compare(const SemVer& a, const SemVer& b);

inline bool operator<(const SemVer& a, const SemVer& b) { return compare(a, b) < 0; }
inline bool operator==(const SemVer& a, const SemVer& b) { return compare(a, b) == 0; }

}  // namespace sorvek::update
