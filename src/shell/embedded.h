// The tables the embed tool generates at build time. The bytes live in the program's read-only data;
// everything here points into it and nothing is copied.
#pragma once

#include <cstddef>
#include <string_view>

#include "shell/embed_format.h"

namespace sorvek::shell {

struct EmbeddedFile {
  std::string_view path;  // "/index.html", "/assets/…"; config files by bare name ("permissions.json")
  std::string_view bytes;
};

struct EmbeddedInlineHash {
  std::string_view page;
  InlineKind kind;
  std::string_view source;
};

struct EmbeddedFrontend {
  const EmbeddedFile* files;  // brotli-compressed
  std::size_t file_count;
  const std::string_view* script_hashes;
  std::size_t script_hash_count;
  const EmbeddedInlineHash* inline_hashes;
  std::size_t inline_hash_count;
};

struct EmbeddedFiles {
  const EmbeddedFile* files;  // plain
  std::size_t file_count;
};

// Generated from the front end's build output.
const EmbeddedFrontend& embedded_frontend();
// Generated from config/ and the window icon.
const EmbeddedFiles& embedded_config();

// The plain bytes of a config file by name; empty when the build carries no such file.
std::string_view config_file(std::string_view name);

}  // namespace sorvek::shell
