/*
 * Checks how requests turn into embedded front-end files and how the content policy and inline
 * hashes are built. A fixture compresses a few files and registers them in a table; resolve_asset
 * then maps a request to one of them, decompresses it and picks its headers. Pages also get the
 * policy with the table's script hashes added, the same merging that build_csp is tested for on
 * its own. The last tests cover the helpers underneath: brotli, hash sources and the search for
 * inline blocks.
 */
#include <gtest/gtest.h>

#include "shell/assets.h"
#include "shell/embed_format.h"

using namespace sorvek::shell;

namespace {

// The policy as configured, before hashes are added. Its style-src holds 'unsafe-inline' and its
// script-src does not, so the page test can expect only the script directive to grow.
constexpr std::string_view policy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: asset:; "
    "font-src 'self' asset:; connect-src 'self' http: https: ipc: ws: wss:; object-src 'none'; form-action 'none';";

const std::string png_bytes = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-image";
// The explicit length is needed because the first byte is NUL: taken as a C string the literal
// would end at once, and only "glyphs" would be left.
const std::string ttf_bytes = std::string("\x00\x01\x00\x00", 4) + "glyphs";

// A small front end: the files keep their compressed form alive for the table's views.
struct Fixture {
  std::vector<std::pair<std::string, std::string>> stored;
  FrontendAssetTable table;

  Fixture() {
    add("/index.html", "<!doctype html><div id=root></div>");
    add("/assets/index-abc.js", "console.log('bundle')");
    add("/assets/Chart-def.js", "export const c = 1");
    add("/assets/index-ghi.css", "body{}");
    add("/assets/font.ttf", ttf_bytes);
    add("/assets/login.png", png_bytes);
    add("/vite.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    add("/docs/index.html", "<p>docs</p>");
    add("/about.html", "<p>about</p>");
    add("/a b.txt", "spaced");
    stored.emplace_back("/broken.js", "not brotli at all");
    table.add_file("/broken.js", stored.back().second);
    // The order of these two calls shows in the result: the page test expects the chart hash
    // before the bundle hash.
    table.add_script_hash("'sha256-chart'");
    table.add_script_hash("'sha256-bundle'");
  }
  void add(const std::string& path, const std::string& plain) {
    // Short strings keep their bytes inside the string object, so a growing vector would move them
    // and leave the table's views dangling. The fixture stores 11 entries, well under 32; after
    // the first call this line does nothing. Raise the number before adding more files than that.
    stored.reserve(32);
    stored.emplace_back(path, brotli_compress(plain));
    table.add_file(path, stored.back().second);
  }
};

}  // namespace

// The rows show the order of the lookup. The query and fragment are cut and percent escapes
// decoded, so "/%61bout.html" is "/about.html". Then the exact path is tried, then forms such as
// "/about" to "/about.html" and "/docs" to "/docs/index.html", and in the end the index page,
// which lets client-side routes like "/dashboard" load.
TEST(EmbeddedFiles, RequestsResolveWithTheirFallbacksAndContentTypes) {
  Fixture f;
  struct Case {
    const char* request;
    const char* served;
    const char* type;
  } cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},
      {"/dashboard", "/index.html", "text/html"},
      {"/zakat/muzakki", "/index.html", "text/html"},
      {"/zakat/muzakki?page=2#top", "/index.html", "text/html"},
      {"/assets/index-abc.js?v=3", "/assets/index-abc.js", "text/javascript"},
      {"/assets/index-ghi.css", "/assets/index-ghi.css", "text/css"},
      {"/assets/font.ttf", "/assets/font.ttf", "application/font-sfnt"},
      {"/assets/login.png", "/assets/login.png", "image/png"},
      {"/vite.svg", "/vite.svg", "image/svg+xml"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/a%20b.txt", "/a b.txt", "text/html"},
      {"/%61bout.html", "/about.html", "text/html"},
      {"/broken.js", "/index.html", "text/html"},   // undecodable counts as missing
      {"/missing.js", "/index.html", "text/html"},  // the index page is never sent as a script
      {"/../index.html", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    auto r = resolve_asset(f.table, c.request, policy);
    // Must be fatal, since the next lines dereference the result.
    ASSERT_TRUE(r) << c.request;
    EXPECT_EQ(r->path, c.served) << c.request;
    EXPECT_EQ(r->content_type, c.type) << c.request;
  }
  // Compares against the plain bytes, so the body has to come back decompressed and unchanged,
  // including its non-text start.
  EXPECT_EQ(resolve_asset(f.table, "/assets/login.png", policy)->body, png_bytes);
}

TEST(EmbeddedFiles, PagesCarryThePolicyWithBothScriptHashesAndOtherFilesDoNot) {
  Fixture f;
  auto page = resolve_asset(f.table, "/dashboard", policy);
  ASSERT_TRUE(page);
  // Reading a missing header from this map yields an empty string, so its absence shows as an
  // ordinary mismatch below.
  std::map<std::string, std::string> headers(page->headers.begin(), page->headers.end());
  EXPECT_EQ(headers["Access-Control-Allow-Origin"], "sorvek://localhost");
  EXPECT_EQ(headers["Content-Security-Policy"],
            "default-src 'self'; script-src 'self' 'sha256-chart' 'sha256-bundle'; "
            "style-src 'self' 'unsafe-inline'; img-src 'self' data: asset:; font-src 'self' asset:; "
            "connect-src 'self' http: https: ipc: ws: wss:; object-src 'none'; form-action 'none';");
  EXPECT_TRUE(page->utf8_text);

  auto bundle = resolve_asset(f.table, "/assets/index-abc.js", policy);
  ASSERT_TRUE(bundle);
  for (const auto& [name, value] : bundle->headers) EXPECT_NE(name, "Content-Security-Policy");
}

// The index page is itself looked up in the table, so with no files the last fallback fails too
// and the result is empty, not an error page.
TEST(EmbeddedFiles, NothingAnswersWhenEvenTheIndexPageIsMissing) {
  FrontendAssetTable empty;
  EXPECT_FALSE(resolve_asset(empty, "/", policy));
}

TEST(SecurityPolicy, HashesGoToTheirDirectives) {
  // One hash of each kind, so every row also proves that the other kind stays out. The rows show
  // the clean-up as well: empty directives vanish, runs of spaces shrink to one and each directive
  // ends in a semicolon. A policy without script-src or style-src gains neither, and an empty one
  // stays empty.
  std::vector<PageHash> hashes = {{InlineKind::script, "'sha256-s'"}, {InlineKind::style, "'sha256-t'"}};
  struct Case {
    const char* policy;
    const char* expected;
  } cases[] = {
      {"script-src 'self'", "script-src 'self' 'sha256-s';"},
      {"default-src 'self';;  script-src   'self' ;", "default-src 'self'; script-src 'self' 'sha256-s';"},
      {"style-src 'self'", "style-src 'self' 'sha256-t';"},
      // a hash would switch off 'unsafe-inline' and block every style attribute
      {"style-src 'self' 'unsafe-inline'", "style-src 'self' 'unsafe-inline';"},
      {"img-src 'self'", "img-src 'self';"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(build_csp(c.policy, hashes), c.expected) << c.policy;
}

TEST(EmbedFormat, CompressedFilesRoundTripAndDamagedOnesAreRefused) {
  // A long run of one letter surely shrinks, which makes the size comparison below dependable; the
  // different tail shows that the end survives.
  std::string plain(100000, 'x');
  plain += "tail";
  std::string stored = brotli_compress(plain);
  EXPECT_LT(stored.size(), plain.size());
  EXPECT_EQ(brotli_decompress(stored), plain);
  // Empty content is a valid result and must differ from failure, which is an empty optional.
  EXPECT_EQ(brotli_decompress(brotli_compress("")), "");
  // A stream cut in half and one with extra bytes after its end are both refused, so neither
  // partial output nor leftover input goes unnoticed.
  EXPECT_FALSE(brotli_decompress(stored.substr(0, stored.size() / 2)));
  EXPECT_FALSE(brotli_decompress(stored + "trailing"));
}

TEST(EmbedFormat, HashSourcesAreSha256InStandardBase64) {
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // 32 digest bytes make 44 base64 characters; the opening quote with "sha256-" adds 8 and the
  // closing quote 1, which gives 53.
  EXPECT_EQ(sha256_source("x").size(), 53u);
}

TEST(EmbedFormat, OnlyInlineScriptsAndStylesAreHashed) {
  // Three of the five candidates count. The script with src is skipped as external and "scripts"
  // is a different tag, while the upper-case SCRIPT matches and data-src is not mistaken for src.
  auto blocks = inline_blocks(
      "<head><script type=module crossorigin src=\"/assets/index.js\"></script>"
      "<SCRIPT>alert(1)</SCRIPT><style>body{}</style><link rel=stylesheet href=x.css>"
      "<scripts>no</scripts><script data-src=\"x\">two()</script></head>");
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].kind, InlineKind::script);
  EXPECT_EQ(blocks[0].text, "alert(1)");
  EXPECT_EQ(blocks[1].kind, InlineKind::style);
  EXPECT_EQ(blocks[1].text, "body{}");
  EXPECT_EQ(blocks[2].text, "two()");
  EXPECT_TRUE(inline_blocks("<!doctype html><script src=/a.js></script>").empty());
}
