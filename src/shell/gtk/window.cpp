// The window and its web view: creation from MainWindowSettings, the custom scheme that serves the
// embedded front end, the native theme, navigation rules and the close request.
#include <sodium.h>

#include <cstdlib>
#include <filesystem>

#include "ground/files.h"
#include "net/net_state.h"
#include "road/logout.h"
#include "road/session.h"
#include "shell/assets.h"
#include "shell/gtk/dialogs.h"
#include "shell/gtk/memory_pressure.h"
#include "shell/gtk/shell.h"

namespace sorvek::shell {

void run_on_main(std::function<void()> fn) {
  auto* boxed = new std::function<void()>(std::move(fn));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {

std::string random_key() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

std::filesystem::path cache_dir(const std::string& identifier) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg) return std::filesystem::path(xdg) / identifier;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".cache" / identifier;
}

bool is_dark_theme_name(const std::string& name) { return name.ends_with("-dark") || name.ends_with("-Dark"); }

}  // namespace

struct WindowCallbacks {
  static void scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // sorvek://localhost/<path>: everything after the authority is the path of the request.
    std::string_view rest(uri);
    rest.remove_prefix(std::min(rest.size(), app_origin.size()));
    auto response = resolve_asset(shell->context_.assets, rest, shell->context_.config.security.csp);
    if (!response) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such file");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto* body = new std::string(std::move(response->body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), +[](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
    g_bytes_unref(bytes);
    GRef<WebKitURISchemeResponse> reply(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body->size())));
    std::string type = response->content_type + (response->utf8_text ? "; charset=utf-8" : "");
    webkit_uri_scheme_response_set_content_type(reply.get(), type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    for (const auto& [name, value] : response->headers)
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
  }

  static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<Shell*>(data)->request_close();
    return TRUE;  // the window stays until the logout is done
  }

  static void web_view_close(WebKitWebView*, gpointer data) { static_cast<Shell*>(data)->request_close(); }

  static gboolean window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->maximized_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    shell->minimized_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    shell->fullscreen_ = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    shell->focused_ = event->new_window_state & GDK_WINDOW_STATE_FOCUSED;
    return FALSE;
  }

  // Dragging the window from the page's title bar needs the press that started it.
  static gboolean button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    if (event->type == GDK_BUTTON_PRESS) {
      shell->last_press_ = {event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                            event->time};
    }
    return FALSE;
  }

  // The page stays on the shell's own origin. Links elsewhere go to the system's handler when the
  // opener's scope allows them; everything else is refused.
  static gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    auto* shell = static_cast<Shell*>(data);
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    std::string uri = webkit_uri_request_get_uri(request);
    bool own = uri.starts_with(app_root) || uri == app_origin;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (own || uri == "about:blank")) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (!own && webkit_navigation_action_is_user_gesture(action)) {
      auto scope = shell->context_.permissions.global_scopes.find("opener");
      if (scope != shell->context_.permissions.global_scopes.end() && url_in_scope(scope->second, uri)) {
        g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
      }
    }
    return TRUE;
  }

  static WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->view_;
  }
  static void automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "sorvek");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), data);
  }
};

Shell::Shell(AppContext context, std::unique_ptr<Host> host, std::shared_ptr<GtkDialogs> dialogs, ShellOptions options)
    : context_(std::move(context)),
      host_(std::move(host)),
      dialogs_(std::move(dialogs)),
      options_(options),
      invocation_key_(random_key()) {
  updater_ = make_updater(host_->app(), context_.updater(), context_.config.version);
  GtkSettings* settings = gtk_settings_get_default();
  gchar* theme_name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &theme_defaults_.prefer_dark, "gtk-theme-name",
               &theme_name, nullptr);
  theme_defaults_.theme_name = theme_name ? theme_name : "";
  g_free(theme_name);
}

void Shell::apply_theme(const std::optional<std::string>& theme) {
  // The web view answers "prefers-color-scheme" from these settings, so they decide the page's
  // media query as much as the window's own look.
  GtkSettings* settings = gtk_settings_get_default();
  std::string name = theme_defaults_.theme_name;
  gboolean dark = theme_defaults_.prefer_dark;
  if (theme) {
    dark = *theme == "dark";
    if (is_dark_theme_name(name)) name.resize(name.size() - 5);
    if (name.empty()) name = "Adwaita";
  }
  // Each set of either setting makes GTK parse its theme again (tens of milliseconds on the main
  // thread), even when the value stays: at start and on the page's first request they mostly do.
  gchar* current_name = nullptr;
  gboolean current_dark = FALSE;
  g_object_get(settings, "gtk-theme-name", &current_name, "gtk-application-prefer-dark-theme", &current_dark, nullptr);
  const bool same = name == (current_name ? current_name : "") && (dark != FALSE) == (current_dark != FALSE);
  g_free(current_name);
  if (!same) {
    g_object_set(settings, "gtk-theme-name", name.c_str(), "gtk-application-prefer-dark-theme", dark, nullptr);
  }
  theme_ = dark || (!theme && is_dark_theme_name(name)) ? "dark" : "light";
}

void Shell::setup_web_context() {
  const auto& paths = app().paths();
  const std::string data_dir = (paths.data_dir / "webview").string();
  // The web view's cache is the program's own too; one an earlier version left open is closed.
  const std::filesystem::path cache_root = cache_dir(context_.config.identifier);
  files::make_folder_private(cache_root);
  const std::string cache = (cache_root / "webview").string();
  GRef<WebKitWebsiteDataManager> manager(
      WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                               data_dir.c_str(), "base-cache-directory", cache.c_str(), nullptr)));
  WebKitMemoryPressureSettings* memory = new_web_process_memory_settings();
  web_context_.reset(WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(),
                                                     "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  // The page's files come once from the embedded archive and are never visited back and forth
  // as a browser's pages are: no memory cache and no back/forward cache of whole pages.
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(web_context_.get(), std::string(app_scheme).c_str(),
                                         WindowCallbacks::scheme_request, this, nullptr);
  // The page speaks Indonesian whatever the machine's locale: the web view lays out its own parts
  // of the controls (the order of a date's day, month and year) by its first preferred language,
  // not by the page's lang attribute.
  const gchar* const languages[] = {"id-ID", "id", nullptr};
  webkit_web_context_set_preferred_languages(web_context_.get(), languages);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(app_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(app_scheme).c_str());
  if (options_.automation) {
    webkit_web_context_set_automation_allowed(web_context_.get(), TRUE);
    g_signal_connect(web_context_.get(), "automation-started", G_CALLBACK(WindowCallbacks::automation_started), this);
  }
}

void Shell::create_window() {
  const MainWindowSettings& s = context_.main_window();
  apply_theme(s.theme);
  setup_web_context();
  content_.reset(webkit_user_content_manager_new());
  install_bridge();

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_.get(), "user-content-manager",
                                       content_.get(), "is-controlled-by-automation", options_.automation, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_javascript(settings, !s.javascript_disabled);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(WindowCallbacks::decide_policy), this);
  g_signal_connect(view_, "close", G_CALLBACK(WindowCallbacks::web_view_close), this);
  // A page whose web process died shows nothing; a fresh load brings the front end back.
  g_signal_connect(view_, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer) {
                     if (reason == WEBKIT_WEB_PROCESS_CRASHED) webkit_web_view_reload(v);
                   }),
                   nullptr);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(WindowCallbacks::button_press), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer data) {
                     // A new document has none of the old one's listeners.
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<Shell*>(data)->forget_listeners(v);
                   }),
                   this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, s.title.c_str());
  if (!s.decorations) {
    // An empty title bar: GTK draws the frame itself, keeping the shadow and the resize edges,
    // while the page draws its own title bar.
    GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(bar, -1, 0);
    // The theme gives every title bar a height and a padding of its own (Adwaita: 46 px) over the
    // window's grey; this one holds nothing, so it must take no room, or an empty strip shows above
    // the page's own title bar.
    GRef<GtkCssProvider> flat(gtk_css_provider_new());
    gtk_css_provider_load_from_data(
        flat.get(), "* { min-height: 0; padding: 0; margin: 0; border: none; background: none; box-shadow: none; }", -1,
        nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(bar), GTK_STYLE_PROVIDER(flat.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    gtk_window_set_titlebar(window_, bar);
  }
  GRef<GdkPixbuf> icon(gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(context_.window_icon_rgba.data()),
                                                GDK_COLORSPACE_RGB, TRUE, 8, window_icon_size, window_icon_size,
                                                window_icon_size * 4, nullptr, nullptr));
  gtk_window_set_icon(window_, icon.get());
  gtk_window_set_default_size(window_, static_cast<gint>(s.width), static_cast<gint>(s.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<gint>(s.min_width);
  hints.min_height = static_cast<gint>(s.min_height);
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(view_), hints.min_width, hints.min_height);
  gtk_window_set_resizable(window_, s.resizable);
  if (s.center) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  gtk_window_set_accept_focus(window_, s.focusable);
  gtk_window_set_focus_on_map(window_, s.focus);
  gtk_window_set_skip_taskbar_hint(window_, s.skip_taskbar);
  gtk_window_set_keep_above(window_, s.always_on_top);
  if (s.maximized) gtk_window_maximize(window_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(WindowCallbacks::delete_event), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(WindowCallbacks::window_state), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }), nullptr);
  dialogs_->set_parent(window_);

  webkit_web_view_load_uri(view_, std::string(app_root).c_str());
  if (s.visible) gtk_widget_show_all(GTK_WIDGET(window_));
}

void Shell::request_close() {
  ShellHandle app = this->app();
  // Each request starts its own logout; whichever ends first takes the window with it.
  app.spawn_task([](ShellHandle app, Shell* shell) -> Task<void> {
    auto token = road::session_token(app);
    auto net = app.managed_state<net::NetState>();
    // Bounded, so a server that never answers does not keep the window open; a logout it could not
    // be told of is kept and sent when it answers again.
    if (token && net) (void)co_await road::send_logout(app, *net->client, net->base_url, *token);
    road::report_session_write(road::clear_session(app));
    run_on_main([shell] { shell->destroy_window(); });
  }(app, this));
}

void Shell::destroy_window() {
  if (!window_) return;
  GtkWindow* window = std::exchange(window_, nullptr);
  view_ = nullptr;
  gtk_widget_destroy(GTK_WIDGET(window));
}

bool Shell::is_own_page(WebKitWebView* view) const {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && std::string_view(uri).starts_with(app_root);
}

}  // namespace sorvek::shell
