// The embedded-file path resolution: any request path resolves to a file of the table or to the
// index page, never outside the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shell/assets.h"
#include "shell/embed_format.h"

namespace {

const sorvek::shell::FrontendAssetTable& table() {
  static const auto* made = [] {
    static const std::string index = sorvek::shell::brotli_compress("<!doctype html><title>x</title>");
    static const std::string script = sorvek::shell::brotli_compress("console.log(1)");
    static const std::string page = sorvek::shell::brotli_compress("<p>about</p>");
    auto* t = new sorvek::shell::FrontendAssetTable();
    t->add_file("/index.html", index);
    t->add_file("/assets/app.js", script);
    t->add_file("/about.html", page);
    t->add_file("/broken.css", "not brotli");
    t->add_script_hash("'sha256-x'");
    return t;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  (void)sorvek::shell::request_file_path(path);
  auto answer = sorvek::shell::resolve_asset(table(), path, "default-src 'self'; script-src 'self'");
  if (!answer) std::abort();  // the index page is there, so every path has an answer
  if (table().get(answer->path) == std::nullopt && answer->path != "/broken.css") std::abort();
  (void)sorvek::shell::content_type_for(path, path);
  return 0;
}
