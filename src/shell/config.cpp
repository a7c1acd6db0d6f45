/*
 * Turns the embedded JSON and icon bytes into one AppContext. build_app_context drives it:
 * parse_embedded fetches and parses a file through config_file, parse_app_config fills the typed
 * settings, and built_in_permissions resolves the catalogue against the capability. A missing
 * required key, a wrong type or a bad version throws, so no half-filled context is returned. The
 * updater's settings travel in the config's services JSON, and AppContext::updater reads them back
 * from there.
 */
#include "shell/config.h"

#include <sodium.h>

#include <charconv>
#include <stdexcept>

#include "shell/embedded.h"

#ifndef SORVEK_UPDATE_ENDPOINT
#define SORVEK_UPDATE_ENDPOINT ""
#endif
#ifndef SORVEK_UPDATER_PUBKEY
#define SORVEK_UPDATER_PUBKEY ""
#endif

namespace sorvek::shell {

using nlohmann::json;

// Takes the first exact match in table order. The view points into the embedded bytes, so nothing
// needs freeing. A present but empty file looks the same to a caller as an absent one.
std::string_view config_file(std::string_view name) {
  const auto& table = embedded_config();
  for (std::size_t i = 0; i < table.file_count; ++i) {
    if (table.files[i].path == name) return table.files[i].bytes;
  }
  return {};
}

namespace {

unsigned parse_number(std::string_view text) {
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || (text.size() > 1 && text[0] == '0')) {
    throw std::runtime_error("invalid version number: " + std::string(text));
  }
  return value;
}

json parse_embedded(std::string_view name) {
  std::string_view bytes = config_file(name);
  if (bytes.empty()) throw std::runtime_error("built-in configuration is missing " + std::string(name));
  return json::parse(bytes);
}

// Only the label is required. Each other key falls back to the default given here, not to the
// member initialiser in the struct: without "center" the window has center false, though the
// struct starts it as true. value() covers an absent key only; a key of the wrong type still
// throws.
MainWindowSettings parse_window(const json& w) {
  MainWindowSettings s;
  s.label = w.at("label").get<std::string>();
  s.create = w.value("create", true);
  s.url = w.value("url", "index.html");
  s.drag_drop_enabled = w.value("dragDropEnabled", true);
  s.center = w.value("center", false);
  s.width = w.value("width", 800.0);
  s.height = w.value("height", 600.0);
  s.min_width = w.value("minWidth", 0.0);
  s.min_height = w.value("minHeight", 0.0);
  s.resizable = w.value("resizable", true);
  s.maximizable = w.value("maximizable", true);
  s.minimizable = w.value("minimizable", true);
  s.closable = w.value("closable", true);
  s.title = w.value("title", "");
  s.fullscreen = w.value("fullscreen", false);
  s.focus = w.value("focus", true);
  s.focusable = w.value("focusable", true);
  s.transparent = w.value("transparent", false);
  s.maximized = w.value("maximized", false);
  s.visible = w.value("visible", true);
  s.decorations = w.value("decorations", true);
  s.always_on_bottom = w.value("alwaysOnBottom", false);
  s.always_on_top = w.value("alwaysOnTop", false);
  s.visible_on_all_workspaces = w.value("visibleOnAllWorkspaces", false);
  s.content_protected = w.value("contentProtected", false);
  s.skip_taskbar = w.value("skipTaskbar", false);
  s.theme = w.value("theme", "light");
  s.shadow = w.value("shadow", true);
  s.incognito = w.value("incognito", false);
  s.zoom_hotkeys_enabled = w.value("zoomHotkeysEnabled", false);
  s.browser_extensions_enabled = w.value("browserExtensionsEnabled", false);
  s.use_https_scheme = w.value("useHttpsScheme", false);
  s.javascript_disabled = w.value("javascriptDisabled", false);
  return s;
}

}  // namespace

// Cuts from the outside in: build text, then pre-release, then the three numbers. "1.2.3-rc.1+b5"
// gives build "b5", pre "rc.1" and 1, 2, 3. The "+" must go first because build text may hold a
// dash: in "1.0.0+a-b" the whole "a-b" is build.
SemVer parse_semver(std::string_view text) {
  SemVer v;
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    v.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    v.pre = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
  }
  auto first = text.find('.');
  auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) throw std::runtime_error("invalid version: " + std::string(text));
  v.major = parse_number(text.substr(0, first));
  v.minor = parse_number(text.substr(first + 1, second - first - 1));
  v.patch = parse_number(text.substr(second + 1));
  return v;
}

AppConfig parse_app_config(const json& data, const UpdaterSettings& updater) {
  AppConfig c;
  c.product_name = data.at("productName").get<std::string>();
  c.version = data.at("version").get<std::string>();
  c.identifier = data.at("identifier").get<std::string>();
  for (const auto& w : data.at("app").at("windows")) c.windows.push_back(parse_window(w));
  // AppContext::main_window takes the front of this list, so it must not be empty.
  if (c.windows.empty()) throw std::runtime_error("the configuration names no window");
  const json& security = data.at("app").at("security");
  c.security.csp = security.at("csp").get<std::string>();
  // A null or absent devCsp leaves dev_csp unset. contains() has to come first, as [] on a const
  // JSON object must not be used with a missing key.
  if (security.contains("devCsp") && security["devCsp"].is_string())
    c.security.dev_csp = security["devCsp"].get<std::string>();
  c.security.freeze_prototype = security.value("freezePrototype", false);
  c.security.disable_csp_modification = security.value("dangerousDisableAssetCspModification", false);
  // The empty object stands in for an absent section, so the second value() still has an object to
  // read.
  c.security.asset_protocol = security.value("assetProtocol", json::object()).value("enable", false);
  c.dev_url = data.at("build").at("devUrl").get<std::string>();
  if (!c.dev_url.starts_with("http://") && !c.dev_url.starts_with("https://")) {
    throw std::runtime_error("invalid development URL: " + c.dev_url);
  }
  c.frontend_dist = data.at("build").at("frontendDist").get<std::string>();
  c.bundle_active = data.at("bundle").value("active", true);
  c.bundle_icons = data.at("bundle").at("icon").get<std::vector<std::string>>();
  json updater_json = json::object();
  updater_json["endpoints"] = updater.endpoints;
  updater_json["pubkey"] = updater.pubkey;
  c.services = json::object({{"updater", updater_json}});
  return c;
}

UpdaterSettings AppContext::updater() const {
  UpdaterSettings s;
  const json& u = config.services.at("updater");
  s.endpoints = u.at("endpoints").get<std::vector<std::string>>();
  s.pubkey = u.at("pubkey").get<std::string>();
  return s;
}

CommandPermissions built_in_permissions(PermissionCatalogue* catalogue_out) {
  PermissionCatalogue catalogue = parse_catalogue(parse_embedded("permissions.json"));
  AppCapability capability = parse_capability(parse_embedded("capability.json"));
  CommandPermissions permissions = resolve_permissions(catalogue, capability);
  // Moved out only now, since resolve_permissions above still reads the catalogue.
  if (catalogue_out) *catalogue_out = std::move(catalogue);
  return permissions;
}

AppContext build_app_context(FrontendAssetTable assets, const UpdaterSettings& updater) {
  // sodium_init returns 1 when the library is already set up, so only a negative result is a
  // failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");

  AppContext context;
  context.config = parse_app_config(parse_embedded("app.json"), updater);
  const json package = parse_embedded("app.json").at("package");
  context.package.name = package.at("name").get<std::string>();
  // Taken from the config's version, not from the package section; a malformed one stops the
  // context from being built.
  context.package.version = parse_semver(context.config.version);
  context.package.authors = package.at("authors").get<std::vector<std::string>>();
  context.package.description = package.value("description", "");
  context.package.default_run = package.value("defaultRun", "");
  context.window_icon_rgba = config_file("icon-16.rgba");
  // 16 × 16 × 4 is 1024 bytes. A missing icon arrives as an empty view and is caught here too.
  if (context.window_icon_rgba.size() != std::size_t{window_icon_size} * window_icon_size * 4) {
    throw std::runtime_error("the built-in window icon is not 16 × 16 RGBA");
  }
  context.permissions = built_in_permissions(&context.catalogue);
  context.assets = std::move(assets);
  return context;
}

}  // namespace sorvek::shell
