/*
 * Packs and unpacks bytes with brotli, and finds what a page's security policy has to list.
 * inline_blocks cuts the inline script and style text out of a page, and sha256_source turns bytes
 * into a hash source. The functions share no state of their own. A failure to compress or to set
 * up libsodium throws, while undecodable input gives an empty optional.
 */
#include "shell/embed_format.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace sorvek::shell {

std::string brotli_compress(std::string_view plain) {
  std::string out(BrotliEncoderMaxCompressedSize(plain.size()), '\0');
  if (out.empty()) out.resize(16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const uint8_t*>(plain.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// The plain size is not known beforehand, so the output grows by up to 64 KiB a round;
// available_in and next_in carry the read position from one round to the next. Empty input is an
// unfinished stream and gives nothing.
std::optional<std::string> brotli_decompress(std::string_view stored) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;
  std::string out;
  std::size_t available_in = stored.size();
  auto next_in = reinterpret_cast<const uint8_t*>(stored.data());
  uint8_t buffer[64 * 1024];
  for (;;) {
    std::size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(state.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Done before the result is looked at, because the last round can also yield bytes. With 1,000
    // bytes of the buffer left unused, 64,536 are appended.
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    // Bytes left over after the end of the stream make the whole input invalid.
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return available_in == 0 ? std::optional(out) : std::nullopt;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return std::nullopt;  // an error, or a stream that ends too early
  }
}

std::string sha256_source(std::string_view bytes) {
  static const bool sodium_ready = sodium_init() >= 0;
  if (!sodium_ready) throw std::runtime_error("libsodium failed to initialise");
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The 32-byte digest needs 44 characters and a closing NUL, 45 in all.
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

namespace {

// Works byte for byte, so the length stays the same and offsets into the result also fit the
// original; inline_blocks relies on this.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// True when the tag's attribute text carries a src attribute (so the script is not inline).
bool has_src_attribute(std::string_view attributes) {
  std::string attrs = lower(attributes);
  for (std::size_t at = attrs.find("src"); at != std::string::npos; at = attrs.find("src", at + 3)) {
    // Keeps "data-src=" from matching; the "=" test below does the same for "srcset=".
    bool starts_word = at == 0 || std::isspace(static_cast<unsigned char>(attrs[at - 1]));
    std::size_t after = at + 3;
    while (after < attrs.size() && std::isspace(static_cast<unsigned char>(attrs[after]))) ++after;
    if (starts_word && after < attrs.size() && attrs[after] == '=') return true;
  }
  return false;
}

}  // namespace

std::vector<InlineBlock> inline_blocks(std::string_view html) {
  std::vector<InlineBlock> blocks;
  const std::string text = lower(html);
  std::size_t pos = 0;
  for (;;) {
    std::size_t script = text.find("<script", pos);
    std::size_t style = text.find("<style", pos);
    if (script == std::string::npos && style == std::string::npos) break;
    bool is_script = script != std::string::npos && (style == std::string::npos || script < style);
    std::size_t open = is_script ? script : style;
    std::size_t name_end = open + (is_script ? 7 : 6);
    // "<scripts>" or "<stylesheet" are other tags.
    if (name_end < text.size() && !std::isspace(static_cast<unsigned char>(text[name_end])) && text[name_end] != '>' &&
        text[name_end] != '/') {
      pos = name_end;
      continue;
    }
    std::size_t tag_end = text.find('>', name_end);
    if (tag_end == std::string::npos) break;
    std::string close = is_script ? "</script" : "</style";
    std::size_t content_end = text.find(close, tag_end + 1);
    if (content_end == std::string::npos) break;
    std::string_view attributes = html.substr(name_end, tag_end - name_end);
    if (!(is_script && has_src_attribute(attributes))) {
      // Cut from html, not from the lower-case copy, as a hash must cover the exact bytes. In
      // "<style>a{}</style>" tag_end is 6 and content_end 10, so 3 bytes from 7 on are taken:
      // "a{}".
      blocks.push_back({is_script ? InlineKind::script : InlineKind::style,
                        std::string(html.substr(tag_end + 1, content_end - tag_end - 1))});
    }
    // Going on after the closing tag keeps a "<style" inside a script's text from being taken for
    // a block.
    pos = content_end + close.size();
  }
  return blocks;
}

bool is_script_path(std::string_view path) { return path.ends_with(".js") || path.ends_with(".mjs"); }

}  // namespace sorvek::shell
