/*
 * Answers the web view's requests from a table of brotli-compressed files built into the program.
 * A request becomes a file name, a few candidates for that name are looked up in turn, and the
 * first one found is unpacked and given a content type. HTML pages also get a content security
 * policy, extended with the hashes the table holds for that page. The table is filled once from
 * the generated data; the lookups only read it.
 */
#include "shell/assets.h"

#include <sstream>

#include "ground/text.h"

namespace sorvek::shell {

FrontendAssetTable::FrontendAssetTable(const EmbeddedFrontend& generated) {
  for (std::size_t i = 0; i < generated.file_count; ++i) add_file(generated.files[i].path, generated.files[i].bytes);
  for (std::size_t i = 0; i < generated.script_hash_count; ++i)
    add_script_hash(std::string(generated.script_hashes[i]));
  for (std::size_t i = 0; i < generated.inline_hash_count; ++i) {
    const auto& h = generated.inline_hashes[i];
    add_page_hash(h.page, {h.kind, std::string(h.source)});
  }
}

std::optional<std::string> FrontendAssetTable::get(std::string_view path) const {
  auto it = files_.find(std::string(path));
  if (it == files_.end()) return std::nullopt;
  // Unpacked anew at each call; the table keeps only the compressed bytes.
  return brotli_decompress(it->second);
}

std::vector<PageHash> FrontendAssetTable::page_sources(std::string_view page) const {
  std::vector<PageHash> out;
  // Script hashes go to every page, while the inline hashes added after them belong to the page
  // asked for, whose path must be spelled as in the generated data.
  for (const auto& s : script_hashes_) out.push_back({InlineKind::script, s});
  if (auto it = page_hashes_.find(std::string(page)); it != page_hashes_.end()) {
    out.insert(out.end(), it->second.begin(), it->second.end());
  }
  return out;
}

namespace {

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool starts_with_bytes(std::string_view body, std::string_view magic) { return body.substr(0, magic.size()) == magic; }

}  // namespace

std::string build_csp(std::string_view policy, const std::vector<PageHash>& hashes) {
  std::string out;
  std::size_t start = 0;
  // With "a;" the last round starts at 2, the size, and sees an empty piece. start moves on before
  // that piece is skipped, or the loop would never end.
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    auto parts = words(policy.substr(start, end - start));
    start = end + 1;
    if (parts.empty()) continue;
    const std::string name = parts[0];
    bool unsafe_inline = false;
    for (std::size_t i = 1; i < parts.size(); ++i) unsafe_inline |= parts[i] == "'unsafe-inline'";
    // Hashes only extend a directive the policy already has; none is created for them. With a
    // style hash H, "style-src 'self'" becomes "style-src 'self' H;".
    for (const auto& h : hashes) {
      if (name == "script-src" && h.kind == InlineKind::script) parts.push_back(h.source);
      // A hash in a directive makes the browser ignore its 'unsafe-inline', which would block every
      // style attribute the front end sets; where inline styles are allowed anyway, the hash adds nothing.
      if (name == "style-src" && h.kind == InlineKind::style && !unsafe_inline) parts.push_back(h.source);
    }
    if (!out.empty()) out += ' ';
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " " : "") + parts[i];
    out += ';';
  }
  return out;
}

std::string request_file_path(std::string_view path_and_query) {
  // The query is cut before decoding, so an encoded question mark stays in the name: "/a%3Fb?x=1"
  // gives "a?b".
  std::string_view path = path_and_query.substr(0, path_and_query.find_first_of("?#"));
  // One slash goes at each end: "/docs/" gives "docs", and "/" ends up empty and so means the
  // index page.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = text::percent_decode(path);
  if (decoded.empty()) return "index.html";
  if (decoded.front() == '/') decoded.erase(0, 1);
  return decoded.empty() ? "index.html" : decoded;
}

std::string content_type_for(std::string_view path, std::string_view body) {
  // Leading bytes win over the extension, so a PNG named .jpg is sent as image/png. SVG is text
  // without such a mark and goes by its name alone.
  if (!path.ends_with(".svg")) {
    if (starts_with_bytes(body, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts_with_bytes(body, "\xff\xd8\xff")) return "image/jpeg";
    if (starts_with_bytes(body, "GIF87a") || starts_with_bytes(body, "GIF89a")) return "image/gif";
    // The size test comes first because substr(8, 4) throws on a body shorter than 8 bytes.
    if (body.size() >= 12 && starts_with_bytes(body, "RIFF") && body.substr(8, 4) == "WEBP") return "image/webp";
    // The length is given because the mark begins with a NUL; without it the view would be empty
    // and match every body.
    if (starts_with_bytes(body, std::string_view("\x00\x01\x00\x00", 4)) || starts_with_bytes(body, "OTTO")) {
      return "application/font-sfnt";
    }
    if (starts_with_bytes(body, "wOFF")) return "application/font-woff";
    if (starts_with_bytes(body, "wOF2")) return "font/woff2";
  }
  if (path.ends_with(".js") || path.ends_with(".mjs")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  if (path.ends_with(".svg")) return "image/svg+xml";
  // Any other name gets this type too, a .json file for instance.
  return "text/html";
}

std::optional<AssetResponse> resolve_asset(const FrontendAssetTable& table, std::string_view path_and_query,
                                           std::string_view policy) {
  const std::string requested = request_file_path(path_and_query);
  // For "/dashboard" these are "dashboard", "dashboard.html", "dashboard/index.html" and
  // "index.html", in that order. An exact file thus wins, and nothing is returned only when the
  // index page cannot be had either.
  const std::string candidates[] = {requested, requested + ".html", requested + "/index.html", "index.html"};
  for (const auto& candidate : candidates) {
    std::string path = "/" + candidate;
    auto body = table.get(path);
    if (!body) continue;
    AssetResponse response;
    // The type and the policy follow the file actually served: a route like "/dashboard" that
    // falls back to the index page gets the page's type and its policy too.
    response.content_type = content_type_for(path, *body);
    response.headers.emplace_back("Access-Control-Allow-Origin", std::string(app_origin));
    if (path.ends_with(".html")) {
      response.utf8_text = true;
      response.headers.emplace_back("Content-Security-Policy", build_csp(policy, table.page_sources(path)));
    }
    // Moved last, since the type, the policy and the page's hashes are all worked out from path.
    response.path = std::move(path);
    response.body = std::move(*body);
    return response;
  }
  return std::nullopt;
}

}  // namespace sorvek::shell
