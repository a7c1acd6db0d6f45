// Which shell commands ("plugin:<service>|<command>") the page may call. The grant is resolved once
// at start-up from the catalogue and the capability in config/; the check is a lookup by name.
//
// config/permissions.json lists each service's commands (every command gets its "allow-..." and
// "deny-..." entry by rule), extra entries, sets and default sets; config/capability.json is the
// one grant for window "main" from the local origin. They are resolved at start-up into the 128
// granted "plugin:" commands plus the "fs" and "opener" scopes; a typo there fails the unit tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace sorvek::shell {

struct CommandGrant {
  bool local = true;               // the page comes from the shell's own origin
  std::string remote_url_pattern;  // for a remote grant
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
  std::optional<std::uint64_t> scope_id;
};

struct ScopeLists {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> commands_allowed;
  std::vector<std::string> commands_denied;
  std::optional<std::vector<nlohmann::json>> scope_allow;
  std::optional<std::vector<nlohmann::json>> scope_deny;
};

struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;  // entries or sets of the same service, or "service:set"
};

struct PermissionManifest {
  PermissionSet default_set;
  std::map<std::string, PermissionEntry> entries;
  std::map<std::string, PermissionSet> sets;
};

// Service key ("core:window", "dialog") → what that service defines.
using PermissionCatalogue = std::map<std::string, PermissionManifest>;

struct AppCapability {
  std::string identifier;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  bool local = true;
  std::vector<std::string> remote_urls;
  std::vector<std::string> permissions;  // "service:identifier", e.g. "core:window:allow-close"
};

struct CommandPermissions {
  std::map<std::string, std::vector<CommandGrant>> allowed;
  std::map<std::string, std::vector<CommandGrant>> denied;
  std::map<std::uint64_t, ScopeLists> command_scopes;
  std::map<std::string, ScopeLists> global_scopes;
  bool app_commands_checked = false;
};

// Catalogue data: per service its commands (each gets "allow-x" and "deny-x" entries), extra
// entries, sets and the default set. Throws std::runtime_error on malformed data.
PermissionCatalogue parse_catalogue(const nlohmann::json& data);
AppCapability parse_capability(const nlohmann::json& data);

// Expands the capability's items to entries and turns them into the command table. Throws on an
// identifier the catalogue does not know, so a typo in config/ fails the build's tests, not a user.
CommandPermissions resolve_permissions(const PermissionCatalogue& catalogue, const AppCapability& capability);

struct CallOrigin {
  bool local = true;
  std::string url;
};

struct CheckResult {
  bool allowed = false;
  std::vector<CommandGrant> grants;
};

CheckResult check_command(const CommandPermissions& permissions, std::string_view full_name,
                          std::string_view window_label, std::string_view webview_label, const CallOrigin& origin);

// "*" matches any run of characters, "?" any one; everything else literally.
bool glob_match(std::string_view pattern, std::string_view text);

// The opener's rule: the URL matches an allow value and no deny value ({"url": pattern}).
bool url_in_scope(const ScopeLists& scope, std::string_view url);

// How the bridge treats a call, before any service runs.
struct CallRoute {
  enum Kind { application, shell, refused } kind = application;
  std::string service;  // for a shell command: "window", "dialog", …
  std::string command;  // "minimize"
  std::string error;    // for a refused one: "Command {name} not allowed by ACL"; a name holding a
                        // control character is refused with it escaped (\u00XX), "... not found"
                        // for an application name
};

CallRoute route_call(const CommandPermissions& permissions, std::string_view full_name, std::string_view window_label,
                     std::string_view webview_label, const CallOrigin& origin);

}  // namespace sorvek::shell
