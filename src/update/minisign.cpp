/*
 * Decodes minisign key and signature files from base64 and checks a download against them with
 * libsodium. decode_public_key and decode_signature each undo the outer base64, split the text
 * into lines and cut fixed byte ranges out of the inner base64; verify_signature then takes both
 * results along with the data. The decoders check only the form, so nothing is proven about the
 * data until verify_signature succeeds.
 */
#include "update/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace sorvek::update {

namespace {

bool sodium_ready() {
  // sodium_init answers 0 the first time and 1 when already done, so both count as ready. The
  // static makes it run once, even with several threads, and a failure is remembered for the life
  // of the process.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The views point into `text`, which must outlive them. Empty lines at the end are dropped but
// inner ones count, so the callers' line counts stay exact.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // An upper bound for the decoded size: 56 characters give room for 45 bytes where at most 42 are
  // needed.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  const char* end = nullptr;
  // Line breaks inside the text are skipped. As an end pointer is passed, libsodium can report
  // success after stopping early at a foreign character, so the decode counts only if the end of
  // the text was reached.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), "\r\n",
                        &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::string base64_encode(std::string_view data) {
  std::string out(sodium_base64_ENCODED_LEN(data.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes(data), data.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string key_id_text(const KeyId& id) {
  // minisign stores the id little-endian and prints it as one hexadecimal number.
  std::string out;
  char buf[3];
  // Goes from the last byte to the first: the bytes 01 02 up to 08 come out as 0807060504030201.
  for (std::size_t i = id.size(); i-- > 0;) {
    std::snprintf(buf, sizeof buf, "%02X", id[i]);
    out += buf;
  }
  return out;
}

Result<MinisignPublicKey> decode_public_key(std::string_view base64_file) {
  auto file = base64_decode(base64_file);
  if (!file) return error("the updater public key is not valid base64");
  auto lines = lines_of(*file);
  if (lines.size() != 2 || lines[0].substr(0, kUntrusted.size()) != kUntrusted) {
    return error("the updater public key is not a minisign public-key file");
  }
  auto raw = base64_decode(lines[1]);
  // 42 bytes: the algorithm at 0, the key id at 2 and the key itself at 10. The length check is
  // what keeps the copies below within the buffer.
  if (!raw || raw->size() != 2 + 8 + 32) return error("the updater public key is not a minisign public-key file");
  if (raw->compare(0, 2, "Ed") != 0) return error("the updater public key uses an unsupported algorithm");
  MinisignPublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + 2, 8);
  std::memcpy(key.key.data(), raw->data() + 10, 32);
  return key;
}

Result<MinisignSignature> decode_signature(std::string_view base64_file) {
  auto file = base64_decode(base64_file);
  if (!file) return error("the update signature is not valid base64");
  auto lines = lines_of(*file);
  if (lines.size() != 4 || lines[0].substr(0, kUntrusted.size()) != kUntrusted ||
      lines[2].substr(0, kTrusted.size()) != kTrusted) {
    return error("the update signature is not a minisign signature file");
  }
  auto raw = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  if (!raw || raw->size() != 2 + 8 + 64 || !global || global->size() != 64) {
    return error("the update signature is not a minisign signature file");
  }
  MinisignSignature sig;
  // Only the case of the second letter tells the two forms apart, so the comparison must stay
  // case-sensitive.
  if (raw->compare(0, 2, "ED") == 0)
    sig.prehashed = true;
  else if (raw->compare(0, 2, "Ed") != 0)
    return error("the update signature uses an unsupported algorithm");
  std::memcpy(sig.key_id.data(), raw->data() + 2, 8);
  std::memcpy(sig.signature.data(), raw->data() + 10, 64);
  // Kept without its prefix, because the global signature covers the bare comment.
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  std::memcpy(sig.global_signature.data(), global->data(), 64);
  return sig;
}

Result<void> verify_signature(const MinisignPublicKey& key, const MinisignSignature& sig, std::string_view data) {
  if (!sodium_ready()) return error("the signature check could not start (libsodium failed to initialise)");
  // Gives a clear message for the wrong key; a matching id alone proves nothing, and the signature
  // checks below decide.
  if (sig.key_id != key.key_id) {
    return error("the update was signed with another key (key id " + key_id_text(sig.key_id) + ", expected " +
                 key_id_text(key.key_id) + ")");
  }
  int verified;
  if (sig.prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    crypto_generichash(hash.data(), hash.size(), bytes(data), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig.signature.data(), hash.data(), hash.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig.signature.data(), bytes(data), data.size(), key.key.data());
  }
  if (verified != 0) return error("the update signature does not match the download");

  // The trusted comment is signed together with the signature, so neither can be swapped.
  std::string signed_comment(reinterpret_cast<const char*>(sig.signature.data()), sig.signature.size());
  signed_comment += sig.trusted_comment;
  if (crypto_sign_verify_detached(sig.global_signature.data(), bytes(signed_comment), signed_comment.size(),
                                  key.key.data()) != 0) {
    return error("the trusted comment of the update signature does not verify");
  }
  return {};
}

}  // namespace sorvek::update
