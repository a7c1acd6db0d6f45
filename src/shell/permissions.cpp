/*
 * Turns permission data into a lookup table and decides calls against it. Catalogue JSON becomes
 * entries and sets per service, capability JSON becomes a list of references, and resolving the
 * second against the first yields grants keyed by full command name plus scope lists per service.
 * Routing a call then needs only that resolved table, the caller's labels and its origin. The
 * table's key and the name a call arrives with must agree character for character, because lookup
 * is by exact string. A matching denial outranks whatever is allowed.
 */
#include "shell/permissions.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "ground/text.h"

namespace sorvek::shell {

using nlohmann::json;

namespace {

// An absent key gives an empty list, so optional lists may be left out of the data; an element
// that is not a string makes get throw.
std::vector<std::string> strings(const json& data, const char* key) {
  std::vector<std::string> out;
  if (data.contains(key)) {
    for (const auto& v : data.at(key)) out.push_back(v.get<std::string>());
  }
  return out;
}

std::string dashed(std::string command) {
  std::replace(command.begin(), command.end(), '_', '-');
  return command;
}

// "core:window:allow-close" → {"core:window", "allow-close"}; "dialog:default" → {"dialog", "default"}.
std::pair<std::string, std::string> split_reference(const std::string& reference) {
  auto colon = reference.rfind(':');
  if (colon == std::string::npos) throw std::runtime_error("permission without a service: " + reference);
  return {reference.substr(0, colon), reference.substr(colon + 1)};
}

// A later entry with the same identifier replaces the earlier one, so the order of calls in
// parse_catalogue decides which definition stays.
void add_entry(PermissionManifest& manifest, PermissionEntry entry) {
  std::string id = entry.identifier;
  manifest.entries[id] = std::move(entry);
}

}  // namespace

// Generated command entries go in first, then the listed entries, then those derived from base
// folders. Listed sets likewise follow the generated ones, so on a shared identifier the listed
// set wins.
PermissionCatalogue parse_catalogue(const json& data) {
  PermissionCatalogue catalogue;
  for (const auto& [key, service] : data.at("services").items()) {
    PermissionManifest manifest;
    for (const auto& command : strings(service, "commands")) {
      // Only the identifier is dashed; the command keeps its underscores, as calls use that
      // spelling. "download_and_install" gives the entry "allow-download-and-install", which
      // allows "download_and_install".
      add_entry(manifest, {"allow-" + dashed(command), {command}, {}, std::nullopt, std::nullopt});
      add_entry(manifest, {"deny-" + dashed(command), {}, {command}, std::nullopt, std::nullopt});
    }
    if (service.contains("entries")) {
      for (const auto& [id, e] : service.at("entries").items()) {
        PermissionEntry entry{id, strings(e, "allow"), strings(e, "deny"), std::nullopt, std::nullopt};
        if (e.contains("scope_allow")) entry.scope_allow = e.at("scope_allow").get<std::vector<json>>();
        if (e.contains("scope_deny")) entry.scope_deny = e.at("scope_deny").get<std::vector<json>>();
        add_entry(manifest, std::move(entry));
      }
    }
    // The file-system service's scope entries and sets follow one rule per base folder.
    for (const auto& dir : strings(service, "base_directories")) {
      std::string var = "$" + dir;
      // The parameter is unsigned char because toupper is undefined for negative values other than
      // EOF, which a plain char may hold.
      std::transform(var.begin(), var.end(), var.begin(), [](unsigned char c) { return std::toupper(c); });
      add_entry(manifest,
                {"scope-" + dir, {}, {}, std::vector<json>{{{"path", var}}, {{"path", var + "/*"}}}, std::nullopt});
      add_entry(manifest, {"scope-" + dir + "-index", {}, {}, std::vector<json>{{{"path", var}}}, std::nullopt});
      add_entry(manifest, {"scope-" + dir + "-recursive",
                           {},
                           {},
                           std::vector<json>{{{"path", var}}, {{"path", var + "/**"}}},
                           std::nullopt});
      // Each set pairs a command permission with a folder scope: "allow-home-read" expands to
      // "read-all" and "scope-home". The members are plain names here; whether "read-all" exists
      // is found out when a capability uses the set.
      const std::pair<const char*, std::pair<std::string, std::string>> pairs[] = {
          {"read", {"read-all", "scope-" + dir}},
          {"read-recursive", {"read-all", "scope-" + dir + "-recursive"}},
          {"write", {"write-all", "scope-" + dir}},
          {"write-recursive", {"write-all", "scope-" + dir + "-recursive"}},
          {"meta", {"read-meta", "scope-" + dir + "-index"}},
          {"meta-recursive", {"read-meta", "scope-" + dir + "-recursive"}},
      };
      for (const auto& [suffix, members] : pairs) {
        std::string id = "allow-" + dir + "-" + suffix;
        manifest.sets[id] = {id, "", {members.first, members.second}};
      }
    }
    if (service.contains("sets")) {
      for (const auto& [id, members] : service.at("sets").items()) {
        manifest.sets[id] = {id, "", members.get<std::vector<std::string>>()};
      }
    }
    // A service without a "default" list gets an empty set, so a reference to its default resolves
    // to nothing instead of throwing.
    manifest.default_set = {"default", "", strings(service, "default")};
    catalogue[key] = std::move(manifest);
  }
  return catalogue;
}

// Only "identifier" is required. Leaving out both "windows" and "webviews" produces grants that
// match no label, as label_matches needs at least one pattern to hit.
AppCapability parse_capability(const json& data) {
  AppCapability capability;
  capability.identifier = data.at("identifier").get<std::string>();
  capability.windows = strings(data, "windows");
  capability.webviews = strings(data, "webviews");
  capability.local = data.value("local", true);
  capability.remote_urls = strings(data, "remote_urls");
  capability.permissions = strings(data, "permissions");
  return capability;
}

namespace {

// Flattens references into entries, in the order first reached. The stored pointers refer into the
// catalogue, so it must outlive the resolver and stay unmodified meanwhile.
struct Resolver {
  const PermissionCatalogue& catalogue;
  std::vector<std::pair<std::string, const PermissionEntry*>> entries;  // service key, entry
  std::set<std::string> seen;

  void add(const std::string& service, const std::string& id) {
    // Marking the reference before expanding it makes a repeated one a no-op and also ends the
    // recursion when sets contain each other.
    if (!seen.insert(service + ":" + id).second) return;
    auto manifest = catalogue.find(service);
    if (manifest == catalogue.end()) throw std::runtime_error("unknown permission service: " + service);
    const PermissionManifest& m = manifest->second;
    const PermissionSet* set = nullptr;
    // "default" is tested before the maps, and sets before entries, so a set hides an entry of the
    // same name.
    if (id == "default") {
      set = &m.default_set;
    } else if (auto s = m.sets.find(id); s != m.sets.end()) {
      set = &s->second;
    }
    if (set) {
      for (const auto& member : set->members) {
        // A colon means the member names its own service; without one it belongs to the service of
        // the enclosing set.
        if (member.find(':') != std::string::npos) {
          auto [other_service, other_id] = split_reference(member);
          add(other_service, other_id);
        } else {
          add(service, member);
        }
      }
      return;
    }
    auto e = m.entries.find(id);
    if (e == m.entries.end()) throw std::runtime_error("unknown permission: " + service + ":" + id);
    entries.emplace_back(service, &e->second);
  }
};

// Drops the five characters of "core:", so "core:window" and "close" give "plugin:window|close",
// the form in which calls arrive.
std::string command_key(const std::string& service, const std::string& command) {
  std::string name = service.starts_with("core:") ? service.substr(5) : service;
  return "plugin:" + name + "|" + command;
}

}  // namespace

CommandPermissions resolve_permissions(const PermissionCatalogue& catalogue, const AppCapability& capability) {
  Resolver resolver{catalogue, {}, {}};
  for (const auto& reference : capability.permissions) {
    auto [service, id] = split_reference(reference);
    resolver.add(service, id);
  }
  // One grant per origin the capability admits: one for local pages, and one for each remote URL
  // pattern, all sharing the same label patterns.
  std::vector<CommandGrant> capability_grants;
  if (capability.local) capability_grants.push_back({true, "", capability.windows, capability.webviews, std::nullopt});
  for (const auto& url : capability.remote_urls) {
    capability_grants.push_back({false, url, capability.windows, capability.webviews, std::nullopt});
  }
  // Several entries may name one command (the dialog's ask, confirm and message); it keeps one grant.
  auto add_grants = [&](std::vector<CommandGrant>& grants) {
    for (const auto& g : capability_grants) {
      bool known = std::any_of(grants.begin(), grants.end(), [&](const CommandGrant& h) {
        return h.local == g.local && h.remote_url_pattern == g.remote_url_pattern &&
               h.window_patterns == g.window_patterns && h.webview_patterns == g.webview_patterns;
      });
      if (!known) grants.push_back(g);
    }
  };
  CommandPermissions permissions;
  for (const auto& [service, entry] : resolver.entries) {
    for (const auto& command : entry->commands_allowed) add_grants(permissions.allowed[command_key(service, command)]);
    for (const auto& command : entry->commands_denied) add_grants(permissions.denied[command_key(service, command)]);
    // An entry that names no command is a pure scope entry. Its lists are appended to the
    // service's shared scope, under the name without "core:", so several folder scopes add up.
    if (entry->commands_allowed.empty() && entry->commands_denied.empty()) {
      std::string name = service.starts_with("core:") ? service.substr(5) : service;
      auto& scope = permissions.global_scopes[name];
      if (entry->scope_allow)
        scope.allow.insert(scope.allow.end(), entry->scope_allow->begin(), entry->scope_allow->end());
      if (entry->scope_deny) scope.deny.insert(scope.deny.end(), entry->scope_deny->begin(), entry->scope_deny->end());
    }
  }
  return permissions;
}

// Walks both strings once and, on a mismatch, returns to the latest star and lets it take one more
// character. For "a*c" and "abcc", mark goes from 1 to 2 past "b", then to 3 when text remains
// after the first "c", and the match succeeds. Slashes get no special treatment, so a star runs
// across them.
bool glob_match(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Text is used up here; whatever pattern remains after trailing stars means no match.
  return p == pattern.size();
}

namespace {

// The two kinds of grant never overlap: a local one ignores the URL, and a remote one cannot match
// a local page, whatever its pattern.
bool origin_matches(const CommandGrant& grant, const CallOrigin& origin) {
  if (grant.local) return origin.local;
  return !origin.local && glob_match(grant.remote_url_pattern, origin.url);
}

// One hit in either list is enough; the window and the webview need not both match.
bool label_matches(const CommandGrant& grant, std::string_view window, std::string_view webview) {
  for (const auto& p : grant.window_patterns)
    if (glob_match(p, window)) return true;
  for (const auto& p : grant.webview_patterns)
    if (glob_match(p, webview)) return true;
  return false;
}

}  // namespace

CheckResult check_command(const CommandPermissions& permissions, std::string_view full_name,
                          std::string_view window_label, std::string_view webview_label, const CallOrigin& origin) {
  const std::string name(full_name);
  // Denials come first and are compared by origin alone, so a denied command is refused whatever
  // the labels. The empty result carries allowed = false.
  if (auto denied = permissions.denied.find(name); denied != permissions.denied.end()) {
    for (const auto& grant : denied->second) {
      if (origin_matches(grant, origin)) return {};
    }
  }
  CheckResult result;
  if (auto allowed = permissions.allowed.find(name); allowed != permissions.allowed.end()) {
    // Collects all matching grants instead of stopping at the first, so the caller sees each one
    // that applies.
    for (const auto& grant : allowed->second) {
      if (origin_matches(grant, origin) && label_matches(grant, window_label, webview_label)) {
        result.grants.push_back(grant);
      }
    }
  }
  result.allowed = !result.grants.empty();
  return result;
}

// An empty allow list admits no URL, and a deny match overrides an allow match. Items without a
// string "url", such as the "path" items of folder scopes, are passed over.
bool url_in_scope(const ScopeLists& scope, std::string_view url) {
  auto matches = [&](const std::vector<json>& list) {
    return std::any_of(list.begin(), list.end(), [&](const json& v) {
      return v.is_object() && v.contains("url") && v["url"].is_string() && glob_match(v["url"].get<std::string>(), url);
    });
  };
  return matches(scope.allow) && !matches(scope.deny);
}

CallRoute route_call(const CommandPermissions& permissions, std::string_view full_name, std::string_view window_label,
                     std::string_view webview_label, const CallOrigin& origin) {
  constexpr std::string_view prefix = "plugin:";
  // No command's name holds a control character; the refusal shows the name whole, escaped.
  if (text::has_control(full_name)) {
    const std::string shown = text::escape_controls(full_name);
    return {CallRoute::refused, "", "",
            "Command " + shown + (full_name.starts_with(prefix) ? " not allowed by ACL" : " not found")};
  }
  if (!full_name.starts_with(prefix)) {
    // While app_commands_checked is false, names without the prefix go to the application without
    // consulting the table. resolve_permissions writes only "plugin:" keys, so turning the flag on
    // also requires grants under the bare names.
    if (permissions.app_commands_checked &&
        !check_command(permissions, full_name, window_label, webview_label, origin).allowed) {
      return {CallRoute::refused, "", "", "Command " + std::string(full_name) + " not allowed by ACL"};
    }
    return {CallRoute::application, "", "", ""};
  }
  if (!check_command(permissions, full_name, window_label, webview_label, origin).allowed) {
    return {CallRoute::refused, "", "", "Command " + std::string(full_name) + " not allowed by ACL"};
  }
  // The check above used the whole name; the split only serves dispatch. "plugin:window|minimize"
  // gives "window" and "minimize". Without a bar the rest is the service and the command is empty;
  // a second bar ends the command.
  std::string_view rest = full_name.substr(prefix.size());
  auto bar = rest.find('|');
  std::string_view service = rest.substr(0, bar);
  std::string_view command = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
  command = command.substr(0, command.find('|'));
  return {CallRoute::shell, std::string(service), std::string(command), ""};
}

}  // namespace sorvek::shell
