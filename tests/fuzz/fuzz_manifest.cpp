// The update manifest reader and the platform choice made from what it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (auto manifest = sorvek::update::parse_manifest(body)) {
    (void)sorvek::update::pick_platform(*manifest, {"linux-x86_64-deb", "linux-x86_64"});
  }
  (void)sorvek::update::rewrite_rfc3339(body);
  return 0;
}
