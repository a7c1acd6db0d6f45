// Minisign signatures, checked with libsodium: the public-key file (comment line and key line) and
// the signature file (untrusted comment, signature, trusted comment, global signature), each handed
// over as base64 of the whole file. Both the legacy form ("Ed", signed over the data) and the
// prehashed form ("ED", signed over the data's BLAKE2b-512 hash) are accepted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ground/result.h"

namespace sorvek::update {

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// Standard base64 with padding; line breaks and spaces around the text are ignored.
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

Result<MinisignPublicKey> decode_public_key(std::string_view base64_file);
Result<MinisignSignature> decode_signature(std::string_view base64_file);

// Succeeds only when the signature was made by this key over exactly `data` and its trusted comment
// carries the key's global signature.
Result<void> verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view data);

// Key ids the way the minisign tool prints them, for error texts.
std::string key_id_text(const KeyId& id);

}  // namespace sorvek::update
