// Sealing of the session token: libsodium's secretbox (XSalsa20-Poly1305) under the user's session
// key, which lives outside the store (in the user's keyring, else in "secure.key"; see session_key.h).

#include <sodium.h>

#include <cstring>

#include "road/session.h"
#include "road/session_key.h"

namespace sorvek::road {

namespace {

// Stored beside each box and compared exactly in unseal_token, so a changed value here makes the
// tokens already sealed unreadable.
constexpr const char* kScheme = "secretbox-v1";

std::string to_base64(const std::vector<unsigned char>& bytes) {
  // The encoded length counts the closing NUL: 3 bytes need 5 places, 4 characters and the NUL,
  // which the resize below cuts off again.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<std::vector<unsigned char>> from_base64(const std::string& text) {
  // Base64 text is never shorter than what it decodes to, so its own length is room enough; len
  // then gives the real size.
  std::vector<unsigned char> out(text.size());
  std::size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

}  // namespace

Result<json> seal_token(const AppPaths& paths, const std::string& token) {
  auto key = SORVEK_TRY(load_session_key(paths, true));
  // The box is nonce (24 bytes), then tag (16), then ciphertext as long as the token: a 10-byte
  // token makes 50 bytes. unseal_token cuts it at the same places.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
  unsigned char* nonce = box.data();
  // A new nonce for each sealing, since two tokens under one key and nonce would give away their
  // XOR. It is no secret and travels in the box.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(token.data()),
                        token.size(), nonce, key.data());
  sodium_memzero(key.data(), key.size());
  return json{{"scheme", kScheme}, {"sealed", to_base64(box)}};
}

std::optional<std::string> unseal_token(const AppPaths& paths, const json& stored) {
  if (stored.is_string()) return stored.get<std::string>();  // written before tokens were sealed
  if (!stored.is_object()) return std::nullopt;
  auto scheme = stored.find("scheme");
  auto sealed = stored.find("sealed");
  if (scheme == stored.end() || sealed == stored.end() || !sealed->is_string() || *scheme != kScheme) {
    return std::nullopt;
  }
  auto box = from_base64(sealed->get<std::string>());
  // Keeps the subtractions below from wrapping round; a box of exactly 40 bytes passes and can
  // only hold an empty token.
  if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  // Reading never makes a key, because a new one could not open a box sealed earlier.
  auto key = load_session_key(paths, false);
  if (!key) return std::nullopt;
  std::string plain(box->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                      box->data() + crypto_secretbox_NONCEBYTES,
                                      box->size() - crypto_secretbox_NONCEBYTES, box->data(), key->data());
  sodium_memzero(key->data(), key->size());
  // The tag did not match: another key or altered bytes, so plain is not handed out.
  if (rc != 0) return std::nullopt;
  return plain;
}

}  // namespace sorvek::road
