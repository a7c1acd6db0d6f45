// The release manifest ("latest.json") the update server serves, read with the update channel's own
// error texts, and the choice of this platform's entry in it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ground/result.h"
#include "update/semver.h"

namespace sorvek::update {

using json = nlohmann::json;

struct PlatformEntry {
  std::string url;
  std::string signature;
};

struct ReleaseManifest {
  SemVer version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;        // rewritten in RFC 3339 form
  std::optional<json> platforms;              // an object of platform entries
  std::optional<PlatformEntry> any_platform;  // the top-level url and signature, used without `platforms`
  json raw;
};

Result<ReleaseManifest> parse_manifest(std::string_view body);

// The first of `keys` present in `platforms`, else the top-level entry.
Result<PlatformEntry> pick_platform(const ReleaseManifest& manifest, const std::vector<std::string>& keys);

// Reads an RFC 3339 time stamp and writes it back in the canonical form ("T", "Z" for a zero offset,
// the fraction without trailing zeros); the error is the reason it does not parse.
Result<std::string> rewrite_rfc3339(std::string_view text);

}  // namespace sorvek::update
