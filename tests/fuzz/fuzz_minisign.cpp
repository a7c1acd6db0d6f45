// The minisign readers: the input is split at its first NUL byte (or taken whole) into a public-key
// file and a signature file; both are read, and when both read, the signature is checked.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/minisign.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\0');
  const std::string_view first = input.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? input : input.substr(cut + 1);
  (void)sorvek::update::base64_decode(input);
  auto key = sorvek::update::decode_public_key(first);
  auto signature = sorvek::update::decode_signature(second);
  if (key && signature) (void)sorvek::update::verify_signature(*key, *signature, "payload");
  return 0;
}
