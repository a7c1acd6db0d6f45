// The front end carried inside the program: the file table, how a web-view request resolves to a
// file, and the headers that go with it (content type, origin, security policy). No GTK here.
//
// At build time tools/embed (sorvek_embed) packs frontend/dist (built with npm run build when the
// front end's sources change; a placeholder page when there is no front end) into a brotli table
// with the SHA-256 hash source of every script and the inline-hash table of every HTML page, and
// packs config/*.json and the 16 x 16 window icon (icons/16x16.rgba) plain. Icons are drawn by
// tools/icons/make_icons.py; its outputs are committed.
//
// Each request is resolved by resolve_asset (query cut, one trailing "/" removed, percent-decoded,
// fallbacks .html, /index.html, the index page) and decompressed afresh. The type and the
// Content-Security-Policy header follow the file actually served, so a route such as "/dashboard"
// gets the page's policy.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shell/embedded.h"

namespace sorvek::shell {

// The origin the shell serves the front end from. A custom scheme, since WebKit keeps http for the
// network; the page sees it as an ordinary origin of its own.
inline constexpr std::string_view app_scheme = "sorvek";
inline constexpr std::string_view app_origin = "sorvek://localhost";
// The origin's root page, and the prefix of every address on it. A constant of its own: GCC 12
// takes the inlined copy of a concatenation made at run time for an out-of-bounds write.
inline constexpr std::string_view app_root = "sorvek://localhost/";
static_assert(app_root.substr(0, app_origin.size()) == app_origin && app_root.size() == app_origin.size() + 1);

struct PageHash {
  InlineKind kind;
  std::string source;
};

class FrontendAssetTable {
 public:
  FrontendAssetTable() = default;
  explicit FrontendAssetTable(const EmbeddedFrontend& generated);

  // For tests and the generated table alike: paths with a leading "/", bytes brotli-compressed.
  void add_file(std::string_view path, std::string_view stored) { files_[std::string(path)] = stored; }
  void add_script_hash(std::string source) { script_hashes_.push_back(std::move(source)); }
  void add_page_hash(std::string_view page, PageHash hash) {
    page_hashes_[std::string(page)].push_back(std::move(hash));
  }

  // The plain bytes of a file (decompressed afresh), or nothing when missing or undecodable.
  std::optional<std::string> get(std::string_view path) const;

  // Script hashes followed by the page's own inline hashes.
  std::vector<PageHash> page_sources(std::string_view page) const;

  std::size_t size() const { return files_.size(); }
  const std::vector<std::string>& script_hashes() const { return script_hashes_; }

 private:
  std::unordered_map<std::string, std::string_view> files_;
  std::vector<std::string> script_hashes_;
  std::unordered_map<std::string, std::vector<PageHash>> page_hashes_;
};

// The configured policy with the hash sources added: script hashes to script-src, style hashes to
// style-src, each directive written back as "name sources;".
std::string build_csp(std::string_view policy, const std::vector<PageHash>& hashes);

struct AssetResponse {
  std::string path;  // the file that answered, with its leading "/"
  std::string body;
  std::string content_type;
  bool utf8_text = false;                                    // a page, sent with the UTF-8 charset
  std::vector<std::pair<std::string, std::string>> headers;  // beyond the content type
};

// The request path cut at "?"/"#", one trailing "/" removed, percent escapes decoded, the leading
// "/" dropped; empty means "index.html".
std::string request_file_path(std::string_view path_and_query);

std::string content_type_for(std::string_view path, std::string_view body);

// Resolves a request path ("/assets/x.js?v=1") with the fallbacks .html, /index.html and the index
// page. Nothing only when even the index page is missing.
std::optional<AssetResponse> resolve_asset(const FrontendAssetTable& table, std::string_view path_and_query,
                                           std::string_view policy);

}  // namespace sorvek::shell
