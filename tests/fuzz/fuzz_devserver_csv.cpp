// The stand-in server's CSV import reader.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "csv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto table = sorvek::devserver::parse_csv(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t previous = 0;
  for (const auto& row : table.rows) {
    if (row.line <= previous) std::abort();  // record numbers only grow
    previous = row.line;
  }
  return 0;
}
