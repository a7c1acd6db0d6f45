// Shared by the build-time embed tool and the program: how front-end files are packed and what the
// security policy needs to know about them. No GTK here, so the tool and the tests can use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvek::shell {

std::string brotli_compress(std::string_view plain);
// Nothing when the bytes are not a valid brotli stream.
std::optional<std::string> brotli_decompress(std::string_view stored);

// "'sha256-<standard base64 with padding>'" of the bytes, as the policy's hash source.
std::string sha256_source(std::string_view bytes);

enum class InlineKind { script, style };

struct InlineBlock {
  InlineKind kind;
  std::string text;
};

// The inline <script> (without src) and <style> blocks of an HTML document, in document order.
std::vector<InlineBlock> inline_blocks(std::string_view html);

// Files whose hashes go into script-src.
bool is_script_path(std::string_view path);

}  // namespace sorvek::shell
