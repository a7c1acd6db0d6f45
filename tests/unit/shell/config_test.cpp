/*
 * Pins the built-in application settings and checks the readers for versions and .env files. The
 * context is built from an asset table and compared with literal values, and its window icon is
 * compared with pixels decoded here straight from the .ico file. The .env tests first parse text
 * alone, then write files into a temporary tree and load them into the process environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/config.h"
#include "shell/embedded.h"
#include "shell/env_file.h"

using namespace sorvek::shell;

TEST(AppContext, TheBuiltInConfigurationDescribesTheOneMainWindow) {
  AppContext context = build_app_context(FrontendAssetTable(embedded_frontend()));
  ASSERT_EQ(context.config.windows.size(), 1u);
  const MainWindowSettings& w = context.main_window();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.title, "Sorvek — Sistem Manajemen Masjid");
  // The size counts bytes: the title has 32 characters, but the dash takes three bytes in UTF-8,
  // so 34.
  EXPECT_EQ(w.title.size(), 34u);
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.width, 1280.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_EQ(w.min_width, 1024.0);
  EXPECT_EQ(w.min_height, 600.0);
  // The flags are joined, so a failure here or on the next line does not say which one changed.
  EXPECT_TRUE(w.center && w.maximized && w.resizable && w.shadow && w.visible && w.focus);
  EXPECT_FALSE(w.decorations || w.incognito || w.zoom_hotkeys_enabled || w.fullscreen || w.use_https_scheme);
  EXPECT_EQ(w.theme, "light");

  EXPECT_EQ(context.config.product_name, "sorvek-desktop");
  EXPECT_EQ(context.config.identifier, "com.sorvek.desktop");
  EXPECT_EQ(context.config.version, "0.1.1");
  EXPECT_EQ(context.package.version.major, 0u);
  EXPECT_EQ(context.package.version.minor, 1u);
  EXPECT_EQ(context.package.version.patch, 1u);
  // The length stands in for the full text, so an edit that lengthens or shortens the policy must
  // be matched here.
  EXPECT_EQ(context.config.security.csp.size(), 211u);
  EXPECT_EQ(context.config.bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
  EXPECT_EQ(context.updater().endpoints.size(), 1u);
  EXPECT_EQ(context.permissions.allowed.size(), 128u);
  EXPECT_GE(context.assets.size(), 1u);
  EXPECT_TRUE(context.assets.get("/index.html"));
}

// The window icon must be the very picture of the icon file's 16 × 16 image.
TEST(AppContext, TheWindowIconIsTheSixteenPixelImageOfTheIconFile) {
  // An empty asset table is enough, as only the icon is looked at.
  AppContext context = build_app_context(FrontendAssetTable{});
  // 16 × 16 pixels of 4 bytes each.
  ASSERT_EQ(context.window_icon_rgba.size(), 1024u);
  std::ifstream in(std::filesystem::path(SORVEK_SOURCE_DIR) / "icons/icon.ico", std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string ico = buffer.str();
  // Reads a little-endian number. The casts to unsigned char come first because a plain char may
  // be negative and would spread its sign bits over the high byte.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(ico[at]) | static_cast<unsigned char>(ico[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // A file that could not be opened leaves the buffer empty, and this stops the test before the
  // header is read.
  ASSERT_GE(ico.size(), 6u);
  const unsigned count = u16(4);
  std::vector<unsigned> sizes;
  std::string rgba;
  for (unsigned i = 0; i < count; ++i) {
    // Directory entries of 16 bytes follow the 6-byte header, so the third one (i = 2) starts at
    // byte 38.
    std::size_t entry = 6 + 16 * i;
    unsigned size = static_cast<unsigned char>(ico[entry]);
    // The width is a single byte, which cannot hold 256; the format writes 0 for it.
    sizes.push_back(size == 0 ? 256 : size);
    if (size != 16) continue;
    std::size_t offset = u32(entry + 12) + 40;  // past the bitmap header: BGRA rows, bottom-up
    // Walking the rows from 15 down to 0 turns the bottom-up image upright. The first pixel taken
    // is x = 0, y = 15, which lies 960 bytes into the pixel data.
    for (int y = 15; y >= 0; --y) {
      for (int x = 0; x < 16; ++x) {
        std::size_t p = offset + (y * 16 + x) * 4;
        // Swaps blue and red and keeps alpha last, to match the RGBA order of the window icon.
        rgba += {ico[p + 2], ico[p + 1], ico[p], ico[p + 3]};
      }
    }
  }
  EXPECT_EQ(sizes, (std::vector<unsigned>{16, 32, 128, 256}));
  EXPECT_EQ(rgba, context.window_icon_rgba);
}

TEST(AppContext, VersionsParseOrFail) {
  SemVer v = parse_semver("1.22.3-beta.1+build5");
  EXPECT_EQ(v.major, 1u);
  EXPECT_EQ(v.minor, 22u);
  EXPECT_EQ(v.patch, 3u);
  EXPECT_EQ(v.pre, "beta.1");
  EXPECT_EQ(v.build, "build5");
  // In turn: a part missing, a part that is no number, a leading zero, no text at all and an empty
  // part.
  for (const char* bad : {"1.2", "1.2.x", "01.2.3", "", "1..3"})
    EXPECT_THROW(parse_semver(bad), std::runtime_error) << bad;
}

TEST(EnvFile, LinesAreReadAsTheUsualDotEnvForm) {
  // Double quotes turn \n into a line break, while single quotes keep the backslash. A # inside
  // quotes is text, but after an unquoted value it starts a comment. Lines with no equals sign, a
  // name starting with a digit or an unclosed quote are dropped without stopping the rest.
  auto vars = parse_env_file(
      "# comment\n"
      "PLAIN=value\n"
      "export EXPORTED = spaced  \n"
      "DOUBLE=\"a \\\"quoted\\\" #text\\n\"\n"
      "SINGLE='raw \\n'\n"
      "COMMENTED=value # note\n"
      "EMPTY=\n"
      "no equals sign\n"
      "1BAD=x\n"
      "UNCLOSED=\"oops\n");
  std::vector<std::pair<std::string, std::string>> expected = {
      {"PLAIN", "value"},    {"EXPORTED", "spaced"}, {"DOUBLE", "a \"quoted\" #text\n"},
      {"SINGLE", "raw \\n"}, {"COMMENTED", "value"}, {"EMPTY", ""}};
  EXPECT_EQ(vars, expected);
}

TEST(EnvFile, TheNearestFileIsLoadedAndSetVariablesWin) {
  // The process id in the name keeps test runs at the same time out of each other's directories.
  auto root = std::filesystem::temp_directory_path() / ("sorvek-env-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "a/b");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before anything reads it.
  std::ofstream(root / ".env") << "SORVEK_TEST_ENV_FAR=far\n";
  std::ofstream(root / "a/.env") << "SORVEK_TEST_ENV_NEW=fresh\nSORVEK_TEST_ENV_SET=file\n";
  ::setenv("SORVEK_TEST_ENV_SET", "process", 1);
  ::unsetenv("SORVEK_TEST_ENV_NEW");
  ::unsetenv("SORVEK_TEST_ENV_FAR");
  // The start directory has no file of its own, so the search climbs one level and stops there.
  // The file in the root is not merged in, which is why its variable stays unset below.
  EXPECT_EQ(find_env_file(root / "a/b"), root / "a/.env");
  load_env_file(root / "a/b");
  EXPECT_STREQ(std::getenv("SORVEK_TEST_ENV_NEW"), "fresh");
  EXPECT_STREQ(std::getenv("SORVEK_TEST_ENV_SET"), "process");
  EXPECT_EQ(std::getenv("SORVEK_TEST_ENV_FAR"), nullptr);
  std::filesystem::remove_all(root);
  load_env_file(root / "a/b");  // gone: nothing happens
}
