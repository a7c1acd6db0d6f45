// The running desktop shell: one GTK window with one web view showing the embedded front end, the
// command bridge between the page and the host, and the native dialogs. Everything in here runs on
// the GTK main thread unless it says otherwise; other threads reach it only through run_on_main.
//
// The shell has two layers: src/shell/*.cpp (library sorvek_shell_logic, no GTK) decides everything
// that can be decided without a window (config.h, assets.h, permissions.h, the ".env" loader,
// render_plan.h); src/shell/gtk (program sorvek) is the thin GTK 3 / WebKitGTK 4.1 layer over it.
//
// - Window: one GtkWindow with an empty title bar (GTK then draws the frame itself: shadow and resize
//   edges kept, no title bar; the page draws its own; the bar is styled to take no height, since the
//   theme gives every title bar one of its own, 46 px in Adwaita), maximized, centred, 1280 x 800
//   restored, minimum 1024 x 600, the 16 x 16 icon. Light at start whatever the desktop says
//   (gtk-application-prefer-dark-theme off, a "-dark" theme name or a ":dark" GTK_THEME dropped);
//   set_theme switches these settings, and the web view's prefers-color-scheme follows them. A
//   setting is written only when it changes: each write makes GTK parse its theme again on the main
//   thread.
//
// - Web context: the languages "id-ID", "id" (navigator.language, and the order of a date field's
//   day, month and year, which WebKit takes from the preferred language, not from the page's lang).
//   Fixed memory-pressure settings for its web process (memory_pressure.cpp: limit 400 MB of the
//   process's own pages, caches dropped past 40 % of it, a full collection asked for past 55 %,
//   checked every 30 s, never killed), the same on every machine; WebKit's own limit follows the
//   machine's memory (up to 3 GB) and reclaims only past a third of it. Under pressure the engine
//   only hints at a full collection and the node trees of pages left behind die old, so the host sets
//   JSC_useGenerationalGC=0 for its web processes at start (unless already set): every collection is
//   a full one. The cache model is the document viewer's (no memory cache, no back/forward cache):
//   the page's files come once from the archive. Web-view storage lives in
//   $XDG_DATA_HOME/com.sorvek.desktop/webview (cache in $XDG_CACHE_HOME), so local storage survives
//   restarts.
//
// - Scheme: the page is sorvek://localhost/ (registered secure and CORS-enabled); requests resolve
//   through assets.h. Main-frame navigation off the origin is refused; a user's link to an address in
//   the opener's scope goes to the system's handler.
//
// - Bridge (contract in docs/bridge.md): a document-start user script, injected only into pages of
//   our origin, defines window.__SORVEK_IPC__ with a random invocation key in its closure and posts
//   JSON {key, cmd, args} to the script message handler "sorvek". A call with a wrong key is held and
//   never answered. "plugin:" names are checked against the permissions (refused: "Command {} not
//   allowed by ACL") and go to the shell's one table of handlers, whose arguments are read with the
//   registry's Args and its texts; application commands go to the registry ("Command {} not found"
//   for an unknown one). Answers come back through webkit_script_message_reply_return_value (the
//   value as JSON text, which the script parses with the JSON.parse it took at document start) or
//   _return_error_message, always on the main thread: an answer given on a worker reaches it through
//   one idle source at the priority of host events, so answers and events keep their order. Events:
//   plugin:event|listen records (event, page callback id, web view); a host event (EventSink, then
//   the main thread) runs every matching callback in every web view with {event, id, payload}; a new
//   document drops its view's listeners.
//
// - Shell services: window (minimize, toggle_maximize, internal_toggle_maximize, close,
//   start_dragging from the last pointer press, set_theme and the read-only queries), event, dialog
//   (message with its labels, open, save), app (name, version, identifier), opener (open_url within
//   its URL scope), updater through UpdaterHook (make_updater in updater_link.cpp builds one
//   update::Updater for the process from built_in_updater_settings(), which build_app_context puts
//   into the configuration's "updater" service). Any other granted command fails at once with
//   "Command {} is not available in this application".
//
// - Dialogs: GtkDialogs implements Dialogs; the task posts the dialog to the main thread and awaits a
//   OneShot, so it holds no worker. Builds with SORVEK_TEST_DIALOGS answer open, save and message
//   dialogs from the JSON file named by SORVEK_TEST_DIALOG_ANSWERS ({"open": [...], "save": [...],
//   "message": [...]}, null = cancelled); release builds carry no such code.
//
// - Start-up (main.cpp, run_host): ".env" (set variables win, failures ignored), the rendering plan,
//   gtk_init, the context on thread "sorvek-context" with an 8 MiB stack, joined (failures: "unable
//   to create thread with 8MiB stack: ..." / "the generated application context failed during
//   creation: ...", exit 101), Host::start (NetState, key-value store, SQL service with the database
//   migrated; failure "error while running application: ...", exit 101), then on the main loop the
//   window and the setup hook, gtk_main. When the window is gone the web context is released (so that
//   local storage reaches the disk) and the process exits; background tasks are not joined.
//
// - Close: the window's delete event, the web view's close and plugin:window|close or destroy all
//   start one logout task: POST "/auth/logout" with the token (bounded to 3 s; kept when the server
//   could not be told, road/logout.h), road::clear_session, then the window is destroyed on the
//   main thread, which ends the program.
//
// - --automation turns on WebKit's automation (WebKitWebDriver drives the real window, tests/e2e);
//   without it automation is off.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ground/app.h"
#include "host/host.h"
#include "shell/config.h"
#include "shell/updater_hook.h"

namespace sorvek::shell {

// Runs `fn` on the GTK main thread (at once when already there).
void run_on_main(std::function<void()> fn);

// How a reference is given back: GObjects by g_object_unref, boxed types by their own unref.
inline void gref_release(gpointer object) { g_object_unref(object); }
inline void gref_release(WebKitScriptMessageReply* reply) { webkit_script_message_reply_unref(reply); }

// Owns one reference.
template <class T>
class GRef {
 public:
  GRef() = default;
  explicit GRef(T* adopted) : p_(adopted) {}
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  GRef(GRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  GRef& operator=(GRef&& o) noexcept {
    reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~GRef() { reset(); }
  void reset(T* p = nullptr) {
    if (p_) gref_release(p_);
    p_ = p;
  }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

struct ShellOptions {
  bool automation = false;
};

// The theme the user's desktop had before the window forced light, so "no preference" can return to it.
struct ThemeDefaults {
  gboolean prefer_dark = FALSE;
  std::string theme_name;
};

class GtkDialogs;
class MessageReader;
struct IncomingMessage;
// Deletes the reader where its type is whole (bridge.cpp): the constructor in window.cpp, which
// must be able to destroy every member, then compiles without it in a build without unity sources.
struct MessageReaderDelete {
  void operator()(MessageReader* reader) const;
};

class Shell {
 public:
  Shell(AppContext context, std::unique_ptr<Host> host, std::shared_ptr<GtkDialogs> dialogs, ShellOptions options);
  ~Shell();

  // Creates the window and loads the page; called once when the main loop is ready.
  void create_window();
  // Called once the window is gone, before the process leaves: lets the web context write out
  // what the page stored.
  void release_web_context() {
    content_.reset();
    web_context_.reset();
  }

  // Every close request ends here: the window stays and the logout runs; the window goes after it.
  void request_close();

  // Delivers a host event to every listener in every web view (main thread). The last report of a
  // state event (kRepeatedEvents) is kept and given to each listener that registers later, so a page
  // that starts listening after the report shows the state at once rather than a period later.
  void deliver_event(const std::string& event, const nlohmann::json& payload);
  static constexpr std::array<std::string_view, 1> kRepeatedEvents = {"network-status"};

  const ShellHandle& app() const { return host_->app(); }
  GtkWindow* window() const { return window_; }

 private:
  friend struct BridgeCallbacks;
  friend class MessageReader;
  friend struct WindowCallbacks;
  friend struct ShellCommands;

  struct Listener {
    std::string event;
    std::int64_t handler = 0;  // the page's callback id
    WebKitWebView* view = nullptr;
  };
  struct Press {
    guint button = 0;
    gint x_root = 0, y_root = 0;
    guint32 time = 0;
  };
  using Reply = std::function<void(Result<nlohmann::json>)>;

  void setup_web_context();
  void install_bridge();
  void forget_listeners(WebKitWebView* view);
  void deliver_to(std::int64_t id, const Listener& listener, const nlohmann::json& payload);
  void apply_theme(const std::optional<std::string>& theme);
  void handle_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply);
  void route_message(std::unique_ptr<IncomingMessage> message);
  void shell_command(WebKitWebView* view, const std::string& full_name, const std::string& service,
                     const std::string& command, const nlohmann::json& args, Reply reply);
  void destroy_window();
  bool is_own_page(WebKitWebView* view) const;

  AppContext context_;
  std::unique_ptr<Host> host_;
  std::shared_ptr<GtkDialogs> dialogs_;
  std::shared_ptr<UpdaterHook> updater_;
  ShellOptions options_;
  std::string invocation_key_;

  GRef<WebKitWebContext> web_context_;
  GRef<WebKitUserContentManager> content_;
  GtkWindow* window_ = nullptr;    // owned by GTK once shown
  WebKitWebView* view_ = nullptr;  // owned by the window
  ThemeDefaults theme_defaults_;
  std::string theme_ = "light";
  bool maximized_ = false, minimized_ = false, fullscreen_ = false, focused_ = false;
  Press last_press_;
  std::map<std::int64_t, Listener> listeners_;
  std::map<std::string, nlohmann::json, std::less<>> last_reports_;
  std::int64_t next_listener_ = 1;
  std::vector<GRef<WebKitScriptMessageReply>> dropped_;         // calls with a wrong key: never answered
  std::unique_ptr<MessageReader, MessageReaderDelete> reader_;  // reads the page's messages off the main thread
};

}  // namespace sorvek::shell
