// The running desktop shell: one GTK window with one web view showing the embedded front end, the
// command bridge between the page and the host, and the native dialogs. Everything in here runs on
// the GTK main thread unless it says otherwise; other threads reach it only through run_on_main.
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

class Shell {
 public:
  Shell(AppContext context, std::unique_ptr<Host> host, std::shared_ptr<GtkDialogs> dialogs, ShellOptions options);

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
  bool closing_started_ = false;
  Press last_press_;
  std::map<std::int64_t, Listener> listeners_;
  std::map<std::string, nlohmann::json, std::less<>> last_reports_;
  std::int64_t next_listener_ = 1;
  std::vector<GRef<WebKitScriptMessageReply>> dropped_;  // calls with a wrong key: never answered
};

}  // namespace sorvek::shell
