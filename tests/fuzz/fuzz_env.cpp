// The ".env" reader: any bytes give a list of pairs, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shell/env_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const auto& [key, value] :
       sorvek::shell::parse_env_file(std::string_view(reinterpret_cast<const char*>(data), size))) {
    (void)key.size();
    (void)value.size();
  }
  return 0;
}
