// The built-in configuration the shell starts with: identity, the one window, the security policy,
// the updater's settings, the permissions and the embedded front end, put together once into
// AppContext. The data comes from config/ and icons/, compiled into the program; nothing is read
// from disk at run time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/assets.h"
#include "shell/permissions.h"
#include "update/updater.h"

namespace sorvek::shell {

struct MainWindowSettings {
  std::string label;
  bool create = true;
  std::string url;
  bool drag_drop_enabled = true;
  bool center = true;
  double width = 0, height = 0, min_width = 0, min_height = 0;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  std::string title;
  bool fullscreen = false, focus = true, focusable = true, transparent = false;
  bool maximized = false, visible = true, decorations = true;
  bool always_on_bottom = false, always_on_top = false, visible_on_all_workspaces = false;
  bool content_protected = false, skip_taskbar = false;
  std::string theme;  // "light" or "dark"
  bool shadow = true, incognito = false, zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false, use_https_scheme = false, javascript_disabled = false;
};

struct SecuritySettings {
  std::string csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool disable_csp_modification = false;
  bool asset_protocol = false;
};

// The update channel's settings come from the updater module (its built-in endpoint and key).
using UpdaterSettings = update::UpdaterSettings;

struct SemVer {
  unsigned major = 0, minor = 0, patch = 0;
  std::string pre, build;
};
// Throws std::runtime_error on a malformed version.
SemVer parse_semver(std::string_view text);

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<MainWindowSettings> windows;
  SecuritySettings security;
  std::string dev_url;
  std::string frontend_dist;
  bool bundle_active = true;
  std::vector<std::string> bundle_icons;
  nlohmann::json services;  // {"updater": {"endpoints": [...], "pubkey": "..."}}
};

struct PackageDetails {
  std::string name;
  SemVer version;
  std::vector<std::string> authors;
  std::string description;
  std::string default_run;
};

struct AppContext {
  AppConfig config;
  PackageDetails package;
  std::string_view window_icon_rgba;  // 16 × 16, 4 bytes a pixel, rows from the top
  CommandPermissions permissions;
  PermissionCatalogue catalogue;
  FrontendAssetTable assets;

  const MainWindowSettings& main_window() const { return config.windows.front(); }
  UpdaterSettings updater() const;
};

inline constexpr int window_icon_size = 16;

// Throws on malformed built-in data; start-up treats that as a failed context.
AppContext build_app_context(FrontendAssetTable assets,
                             const UpdaterSettings& updater = update::built_in_updater_settings());

// The pieces, for tests.
AppConfig parse_app_config(const nlohmann::json& data, const UpdaterSettings& updater);
CommandPermissions built_in_permissions(PermissionCatalogue* catalogue_out = nullptr);

}  // namespace sorvek::shell
