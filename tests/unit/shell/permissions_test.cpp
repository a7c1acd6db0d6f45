/*
 * Checks which commands a page may call, from the built-in grant down to the glob matcher. A
 * catalogue of services and a capability are resolved into a table of allowed and denied commands
 * plus scopes. route_call then sends a named call to the shell or the application, or refuses it
 * with a fixed text, while check_command answers for a single command. Window, page origin and
 * denials each get cases in which they alone decide the outcome.
 */
#include <gtest/gtest.h>

#include "shell/config.h"
#include "shell/permissions.h"

using namespace sorvek::shell;

namespace {

// The flag marks the app's own page; a grant for local pages looks at it, while remote grants
// match the URL.
const CallOrigin local_page{true, "sorvek://localhost/"};
const CallOrigin remote_page{false, "https://evil.example/"};

// Counts command names per service, not grants. It expects names of the form
// "plugin:service|command".
std::map<std::string, int> per_service(const CommandPermissions& p) {
  std::map<std::string, int> counts;
  for (const auto& [name, grants] : p.allowed) {
    // "plugin:" is 7 characters long. In "plugin:window|close" the bar is at 13, so 6 characters
    // from position 7 give "window".
    counts[name.substr(7, name.find('|') - 7)]++;
  }
  return counts;
}

}  // namespace

TEST(CommandPermissions, TheBuiltInGrantHoldsTheExpectedCommandsPerService) {
  const CommandPermissions p = built_in_permissions();
  EXPECT_EQ(p.allowed.size(), 128u);
  // The counts add up to the 128 above. A command added to or taken from the built-in grant
  // changes both numbers.
  std::map<std::string, int> expected = {{"app", 7},       {"dialog", 3},  {"event", 4},  {"fs", 7},
                                         {"image", 5},     {"menu", 22},   {"opener", 2}, {"path", 8},
                                         {"resources", 1}, {"sql", 4},     {"store", 14}, {"tray", 11},
                                         {"updater", 4},   {"webview", 4}, {"window", 32}};
  // Comparing whole maps also catches a service that is not listed here.
  EXPECT_EQ(per_service(p), expected);
  EXPECT_TRUE(p.denied.empty());
  EXPECT_TRUE(p.command_scopes.empty());
  // Goes with the routing test below, where api_request reaches the application from another
  // window and even from a remote page.
  EXPECT_FALSE(p.app_commands_checked);
  for (const auto& [name, grants] : p.allowed) {
    // Fatal, because the checks below index the first grant.
    ASSERT_EQ(grants.size(), 1u) << name;
    EXPECT_TRUE(grants[0].local);
    // The grant is tied to the window label alone: with no webview patterns and no scope id,
    // nothing else narrows or widens it.
    EXPECT_EQ(grants[0].window_patterns, std::vector<std::string>{"main"});
    EXPECT_TRUE(grants[0].webview_patterns.empty());
    EXPECT_FALSE(grants[0].scope_id);
  }
}

TEST(CommandPermissions, ScopesComeFromEntriesWithoutCommands) {
  const CommandPermissions p = built_in_permissions();
  ASSERT_EQ(p.global_scopes.size(), 2u);
  // Both lists are empty, yet the entry exists: at() would throw if the service had no scope at
  // all.
  EXPECT_TRUE(p.global_scopes.at("fs").allow.empty());
  EXPECT_TRUE(p.global_scopes.at("fs").deny.empty());
  const ScopeLists& opener = p.global_scopes.at("opener");
  ASSERT_EQ(opener.allow.size(), 4u);
  // The nested braces build an object with the single key "url", not an array of two strings.
  EXPECT_EQ(opener.allow[0], (nlohmann::json{{"url", "mailto:*"}}));
  EXPECT_TRUE(opener.deny.empty());

  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {{"https://sorvek.example/help", true},
               {"http://127.0.0.1:8080/", true},
               {"mailto:a@b.c", true},
               {"tel:+62123", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"ftp://x", false},
               {"HTTPS://x", false},
               {"", false}};
  // A URL passes only if an allow pattern matches it, so the empty deny list alone lets nothing
  // through. Matching is case-sensitive, which is why the upper-case scheme fails, and so does an
  // empty URL.
  for (const auto& c : cases) EXPECT_EQ(url_in_scope(opener, c.url), c.allowed) << c.url;
}

// The prefix decides first. A "plugin:" name must be granted for the window and the page, or it is
// refused; one without a bar, such as "plugin:window", is refused as well. Other names go to the
// application, even one like no_such_command, as routing does not know which of them exist.
TEST(CommandPermissions, CallsAreRoutedOrRefusedWithTheExactText) {
  const CommandPermissions p = built_in_permissions();
  struct Case {
    const char* name;
    const char* window;
    // Points at one of the two shared origins, which must outlive the table.
    const CallOrigin* origin;
    CallRoute::Kind kind;
    const char* service;
    const char* command;
  } cases[] = {
      {"plugin:window|set_theme", "main", &local_page, CallRoute::shell, "window", "set_theme"},
      {"plugin:window|minimize", "main", &local_page, CallRoute::shell, "window", "minimize"},
      {"plugin:window|toggle_maximize", "main", &local_page, CallRoute::shell, "window", "toggle_maximize"},
      {"plugin:window|internal_toggle_maximize", "main", &local_page, CallRoute::shell, "window",
       "internal_toggle_maximize"},
      {"plugin:window|start_dragging", "main", &local_page, CallRoute::shell, "window", "start_dragging"},
      {"plugin:window|close", "main", &local_page, CallRoute::shell, "window", "close"},
      {"plugin:updater|check", "main", &local_page, CallRoute::shell, "updater", "check"},
      {"plugin:updater|download_and_install", "main", &local_page, CallRoute::shell, "updater", "download_and_install"},
      {"plugin:event|listen", "main", &local_page, CallRoute::shell, "event", "listen"},
      {"plugin:dialog|message", "main", &local_page, CallRoute::shell, "dialog", "message"},
      {"plugin:fs|read_file", "main", &local_page, CallRoute::shell, "fs", "read_file"},
      {"plugin:app|version", "main", &local_page, CallRoute::shell, "app", "version"},
      {"plugin:window|maximize", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:window|set_size", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:window|set_title", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:opener|open_path", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:fs|write_file", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:process|restart", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:window", "main", &local_page, CallRoute::refused, "", ""},
      {"plugin:window|minimize", "other", &local_page, CallRoute::refused, "", ""},
      {"plugin:window|minimize", "main", &remote_page, CallRoute::refused, "", ""},
      {"api_request", "main", &local_page, CallRoute::application, "", ""},
      {"api_request", "other", &remote_page, CallRoute::application, "", ""},
      {"no_such_command", "main", &local_page, CallRoute::application, "", ""},
  };
  for (const auto& c : cases) {
    // The window varies while the argument after it stays "main", so the row for "other" is
    // refused because of the window alone.
    CallRoute r = route_call(p, c.name, c.window, "main", *c.origin);
    EXPECT_EQ(r.kind, c.kind) << c.name << " from " << c.window;
    EXPECT_EQ(r.service, c.service) << c.name;
    EXPECT_EQ(r.command, c.command) << c.name;
    // Refused rows leave service and command empty and carry the text that the page gets to see;
    // the other rows make no demand on the error.
    if (c.kind == CallRoute::refused) {
      EXPECT_EQ(r.error, "Command " + std::string(c.name) + " not allowed by ACL");
    }
  }
}

// A name with a control character names no command; the refusal shows the whole name, escaped, as
// a NUL would otherwise end the text where the page's reply takes it.
TEST(CommandPermissions, ANameWithAControlCharacterIsRefusedWholeAndEscaped) {
  using namespace std::string_literals;
  const CommandPermissions p = built_in_permissions();
  const struct {
    // A std::string, not a C string: together with the s suffix in the rows it keeps the NUL and
    // what follows it.
    std::string name;
    std::string error;
  } cases[] = {
      {"get_auth_status\0x"s, "Command get_auth_status\\u0000x not found"},
      {"get_auth_status\n", "Command get_auth_status\\u000a not found"},
      {"plugin:app|version\0x"s, "Command plugin:app|version\\u0000x not allowed by ACL"},
      {"plugin:window|minimize\x7f", "Command plugin:window|minimize\\u007f not allowed by ACL"},
  };
  for (const auto& c : cases) {
    CallRoute r = route_call(p, c.name, "main", "main", local_page);
    EXPECT_EQ(r.kind, CallRoute::refused) << c.error;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(CommandPermissions, ADeniedGrantWinsOverAnAllowedOne) {
  // The default set expands to both an allow and a deny for the same command, so the outcome rests
  // only on which of them wins.
  nlohmann::json catalogue = {{"services", {{"x", {{"commands", {"go"}}, {"default", {"allow-go", "deny-go"}}}}}}};
  AppCapability capability{"c", {"main"}, {}, true, {}, {"x:default"}};
  CommandPermissions p = resolve_permissions(parse_catalogue(catalogue), capability);
  EXPECT_FALSE(check_command(p, "plugin:x|go", "main", "main", local_page).allowed);
  // and a remote grant answers only pages whose URL it matches
  capability.local = false;
  capability.remote_urls = {"https://ok.example/*"};
  // Names the single permission in place of the default set, whose deny would refuse the matching
  // page too. The table has to be resolved again after these edits.
  capability.permissions = {"x:allow-go"};
  p = resolve_permissions(parse_catalogue(catalogue), capability);
  EXPECT_TRUE(check_command(p, "plugin:x|go", "main", "main", {false, "https://ok.example/page"}).allowed);
  EXPECT_FALSE(check_command(p, "plugin:x|go", "main", "main", {false, "https://no.example/page"}).allowed);
  // With local switched off, the app's own page loses the command as well.
  EXPECT_FALSE(check_command(p, "plugin:x|go", "main", "main", local_page).allowed);
}

TEST(CommandPermissions, AnUnknownIdentifierInTheDataIsAnError) {
  nlohmann::json catalogue = {{"services", {{"x", {{"commands", {"go"}}, {"default", {"allow-gone"}}}}}}};
  // The service exists but has no command for "allow-gone"; the second case names a service that
  // is not there. Parsing sits inside the checked expression, so an error from either step passes.
  EXPECT_THROW(resolve_permissions(parse_catalogue(catalogue), {"c", {"main"}, {}, true, {}, {"x:default"}}),
               std::runtime_error);
  EXPECT_THROW(resolve_permissions(parse_catalogue(catalogue), {"c", {"main"}, {}, true, {}, {"y:default"}}),
               std::runtime_error);
}

TEST(GlobMatch, StarsAndQuestionMarks) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  } cases[] = {{"main", "main", true},   {"main", "main2", false},
               {"ma*", "main", true},    {"*", "", true},
               {"m?in", "main", true},   {"https://*", "https://a/b/c", true},
               {"*.js", "a/b.js", true}, {"*.js", "a/b.css", false},
               {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},
               {"", "", true},           {"", "x", false}};
  // A pattern must cover the whole text: "main" does not match "main2". A star may match nothing
  // and also crosses slashes. "a*b*c" fails on "aXbY" because no c is left for the end.
  for (const auto& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}
