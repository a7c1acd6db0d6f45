// The command bridge: the script every page of ours gets at document start, the message handler
// that checks and routes each call, the replies, host events, and the shell's own services.
#include <algorithm>
#include <cmath>

#include "shell/gtk/dialogs.h"
#include "shell/gtk/shell.h"
#include "shell/permissions.h"

namespace sorvek::shell {

using nlohmann::json;

namespace {

constexpr const char* handler_name = "sorvek";
constexpr std::size_t max_dropped_calls = 256;

// The page's side of the contract: window.__SORVEK_IPC__ with the invocation key in its closure.
// The handler and JSON functions are taken before any page script runs, so a page cannot swap them.
constexpr const char* bridge_script = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.sorvek;
  if (!handler || Object.prototype.hasOwnProperty.call(window, '__SORVEK_IPC__')) return;
  const key = __KEY__;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const errorText = (e) => (e !== null && typeof e === 'object' && 'message' in e) ? String(e.message) : String(e);
  const callbacks = new Map();
  let nextCallback = 1;
  const ipc = {
    invoke(cmd, args) {
      let message;
      try {
        message = stringify({ key, cmd: String(cmd), args: args === undefined ? {} : args });
      } catch (e) {
        return Promise.reject(errorText(e));
      }
      // The answer comes as JSON text, read here: a string is the cheapest value to carry over.
      return post(message).then((text) => {
        try { return parse(text); } catch (e) { throw errorText(e); }
      }, (e) => { throw errorText(e); });
    },
    transformCallback(fn) {
      const id = nextCallback++;
      callbacks.set(id, fn);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
  Object.defineProperty(ipc, '__deliver', {
    value(k, id, message) {
      if (k !== key) return;
      const fn = callbacks.get(id);
      if (typeof fn === 'function') {
        try { fn(message); } catch (e) { console.error(e); }
      }
    },
  });
  Object.defineProperty(window, '__SORVEK_IPC__', { value: Object.freeze(ipc), enumerable: false, configurable: false, writable: false });
})();)JS";

std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// One pending call; lives until its answer has gone back to the page.
struct PendingCall {
  GRef<WebKitScriptMessageReply> reply;
  GRef<JSCContext> context;
  bool ok = false;
  std::string text;  // the value as JSON text (the page's script reads it), or the error message

  // Takes the answer on whichever thread gives it and writes it out there, so the main thread only
  // hands a string to WebKit: at once when the answer comes on the main thread, else in one trip
  // through its main loop (at the priority of host events, which keeps their order). The call goes
  // with it.
  static void deliver(PendingCall* call, Result<json> result) {
    call->ok = result.ok();
    call->text = call->ok ? json_text(result.value()) : result.error_text();
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer data) -> gboolean {
          static_cast<PendingCall*>(data)->answer();
          return G_SOURCE_REMOVE;
        },
        call, +[](gpointer data) { delete static_cast<PendingCall*>(data); });
  }

  void answer() {
    if (ok) {
      GRef<JSCValue> value(jsc_value_new_string(context.get(), text.c_str()));
      webkit_script_message_reply_return_value(reply.get(), value.get());
    } else {
      webkit_script_message_reply_return_error_message(reply.get(), text.c_str());
    }
  }
};

std::optional<std::string> text_arg(const json& args, const char* key) {
  if (args.is_object() && args.contains(key) && args[key].is_string()) return args[key].get<std::string>();
  return std::nullopt;
}

json size_json(int w, int h) { return {{"width", w}, {"height", h}}; }
json point_json(int x, int y) { return {{"x", x}, {"y", y}}; }

json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry, work;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? json(model) : json(nullptr)},
          {"size", size_json(geometry.width * scale, geometry.height * scale)},
          {"position", point_json(geometry.x * scale, geometry.y * scale)},
          {"workArea",
           {{"position", point_json(work.x * scale, work.y * scale)},
            {"size", size_json(work.width * scale, work.height * scale)}}},
          {"scaleFactor", scale}};
}

std::vector<FileFilter> filters_arg(const json& args) {
  std::vector<FileFilter> filters;
  if (!args.contains("filters") || !args["filters"].is_array()) return filters;
  for (const auto& f : args["filters"]) {
    if (!f.is_object()) continue;
    FileFilter filter{f.value("name", ""), {}};
    if (f.contains("extensions") && f["extensions"].is_array()) {
      for (const auto& e : f["extensions"])
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

struct BridgeCallbacks {
  static gboolean message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                          gpointer data) {
    auto* shell = static_cast<Shell*>(data);
    shell->handle_message(shell->view_, message, reply);
    return TRUE;
  }
};

void Shell::install_bridge() {
  std::string source = bridge_script;
  source.replace(source.find("__KEY__"), 7, json(invocation_key_).dump());
  // Only pages of our own origin get the script, so no other page ever learns the key.
  static constexpr char own[] = "sorvek://localhost/*";
  static_assert(std::string_view(own).starts_with(app_root) && std::string_view(own).substr(app_root.size()) == "*");
  const gchar* allow[] = {own, nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);
  webkit_user_script_unref(script);
  g_signal_connect(content_.get(), (std::string("script-message-with-reply-received::") + handler_name).c_str(),
                   G_CALLBACK(BridgeCallbacks::message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_.get(), handler_name, nullptr);
}

void Shell::handle_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply) {
  json call;
  if (jsc_value_is_string(message)) {
    gchar* text = jsc_value_to_string(message);
    call = json::parse(text ? text : "", nullptr, false);
    g_free(text);
  }
  if (!view || !call.is_object() || !call.contains("key") || call["key"] != invocation_key_ || !call.contains("cmd") ||
      !call["cmd"].is_string()) {
    // A call without our key is dropped and never answered. Holding the reply keeps its promise
    // pending; past a bound the oldest goes, so a flood costs no memory.
    if (dropped_.size() >= max_dropped_calls) dropped_.erase(dropped_.begin());
    dropped_.emplace_back(GRef<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply)));
    return;
  }
  const std::string name = call["cmd"].get<std::string>();
  json args = call.contains("args") ? std::move(call["args"]) : json::object();

  auto* pending = new PendingCall{GRef<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply)),
                                  GRef<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))))};
  // Answers may come from any thread; WebKit is touched only on the main thread.
  Reply answer = [pending](Result<json> result) { PendingCall::deliver(pending, std::move(result)); };

  const char* uri = webkit_web_view_get_uri(view);
  CallOrigin origin{is_own_page(view), uri ? uri : ""};
  CallRoute route =
      route_call(context_.permissions, name, context_.main_window().label, context_.main_window().label, origin);
  switch (route.kind) {
    case CallRoute::refused:
      answer(error(route.error));
      return;
    case CallRoute::application:
      if (!host_->invoke(name, std::move(args), answer)) answer(error("Command " + name + " not found"));
      return;
    case CallRoute::shell:
      shell_command(view, name, route.service, route.command, args, std::move(answer));
      return;
  }
}

void Shell::shell_command(WebKitWebView* view, const std::string& full_name, const std::string& service,
                          const std::string& command, const json& args, Reply reply) {
  const MainWindowSettings& s = context_.main_window();
  if (service == "window") {
    reply(window_command(command, args));
  } else if (service == "event") {
    reply(event_command(view, command, args));
  } else if (service == "dialog" && (command == "message" || command == "open" || command == "save")) {
    dialog_command(command, args, std::move(reply));
  } else if (service == "app" && command == "name") {
    reply(json(context_.package.name));
  } else if (service == "app" && command == "version") {
    reply(json(context_.config.version));
  } else if (service == "app" && command == "identifier") {
    reply(json(context_.config.identifier));
  } else if (service == "app" && command == "shell_version") {
    reply(json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
               std::to_string(webkit_get_micro_version())));
  } else if (service == "opener" && command == "open_url") {
    reply(opener_command(command, args));
  } else if (service == "updater") {
    if (!updater_) {
      reply(error("The updater is not available in this build"));
      return;
    }
    app().spawn_task([](std::shared_ptr<UpdaterHook> updater, ShellHandle app, std::string command, json args,
                        Reply reply) -> Task<void> {
      reply(co_await updater->handle(std::move(app), std::move(command), std::move(args)));
    }(updater_, app(), command, args, std::move(reply)));
  } else {
    (void)s;
    reply(error("Command " + full_name + " is not available in this application"));
  }
}

Result<json> Shell::window_command(const std::string& command, const json& args) {
  const MainWindowSettings& s = context_.main_window();
  if (auto label = text_arg(args, "label"); label && *label != s.label) return error("window not found");
  if (!window_) return error("window not found");
  GtkWindow* w = window_;
  if (command == "minimize") {
    gtk_window_iconify(w);
  } else if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
    if (!s.resizable || !s.maximizable) return json(nullptr);
    if (maximized_)
      gtk_window_unmaximize(w);
    else
      gtk_window_maximize(w);
  } else if (command == "close" || command == "destroy") {
    // Both end in the close handler: the window never goes without the logout.
    request_close();
  } else if (command == "start_dragging") {
    if (last_press_.button == 0) return error("no pointer press to drag from");
    gtk_window_begin_move_drag(w, static_cast<gint>(last_press_.button), last_press_.x_root, last_press_.y_root,
                               last_press_.time);
  } else if (command == "set_theme") {
    std::optional<std::string> value;
    if (args.contains("value") && args["value"].is_string()) value = args["value"].get<std::string>();
    if (value && *value != "light" && *value != "dark") return error("unknown theme: " + *value);
    apply_theme(value);
  } else if (command == "theme") {
    return json(theme_);
  } else if (command == "title") {
    return json(gtk_window_get_title(w) ? gtk_window_get_title(w) : "");
  } else if (command == "is_maximized") {
    return json(maximized_);
  } else if (command == "is_minimized") {
    return json(minimized_);
  } else if (command == "is_fullscreen") {
    return json(fullscreen_);
  } else if (command == "is_focused") {
    return json(static_cast<bool>(gtk_window_is_active(w)));
  } else if (command == "is_decorated") {
    return json(s.decorations);
  } else if (command == "is_resizable") {
    return json(static_cast<bool>(gtk_window_get_resizable(w)));
  } else if (command == "is_maximizable") {
    return json(s.maximizable);
  } else if (command == "is_minimizable") {
    return json(s.minimizable);
  } else if (command == "is_closable") {
    return json(s.closable);
  } else if (command == "is_visible") {
    return json(static_cast<bool>(gtk_widget_get_visible(GTK_WIDGET(w))));
  } else if (command == "is_enabled") {
    return json(static_cast<bool>(gtk_widget_get_sensitive(GTK_WIDGET(w))));
  } else if (command == "is_always_on_top") {
    return json(s.always_on_top);
  } else if (command == "scale_factor") {
    return json(static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(w))));
  } else if (command == "inner_size" || command == "outer_size") {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    int width = 0, height = 0;
    if (command == "inner_size") {
      width = gtk_widget_get_allocated_width(GTK_WIDGET(view_));
      height = gtk_widget_get_allocated_height(GTK_WIDGET(view_));
    } else {
      gtk_window_get_size(w, &width, &height);
    }
    return size_json(width * scale, height * scale);
  } else if (command == "inner_position" || command == "outer_position") {
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w));
    int x = 0, y = 0;
    gtk_window_get_position(w, &x, &y);
    return point_json(x * scale, y * scale);
  } else if (command == "get_all_windows") {
    return json::array({s.label});
  } else if (command == "cursor_position") {
    GdkDisplay* display = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return json{{"x", static_cast<double>(x)}, {"y", static_cast<double>(y)}};
  } else if (command == "primary_monitor") {
    return monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default()));
  } else if (command == "current_monitor") {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
    return gdk ? monitor_json(gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk)) : json(nullptr);
  } else if (command == "available_monitors") {
    json list = json::array();
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return list;
  } else if (command == "monitor_from_point") {
    double x = args.value("x", 0.0), y = args.value("y", 0.0);
    return monitor_json(gdk_display_get_monitor_at_point(gdk_display_get_default(), static_cast<int>(std::lround(x)),
                                                         static_cast<int>(std::lround(y))));
  } else {
    return error("Command plugin:window|" + command + " is not available in this application");
  }
  return json(nullptr);
}

Result<json> Shell::event_command(WebKitWebView* view, const std::string& command, const json& args) {
  auto event = text_arg(args, "event");
  if (command == "listen") {
    if (!event) return error("invalid args `event` for command `listen`: command listen missing required key event");
    if (!args.contains("handler") || !args["handler"].is_number_integer()) {
      return error("invalid args `handler` for command `listen`: command listen missing required key handler");
    }
    std::int64_t id = next_listener_++;
    const Listener& listener = listeners_[id] = {*event, args["handler"].get<std::int64_t>(), view};
    // A listener that registers after the last report still learns the state the host knows.
    if (auto last = last_reports_.find(*event); last != last_reports_.end()) deliver_to(id, listener, last->second);
    return json(id);
  }
  if (command == "unlisten") {
    if (args.contains("eventId") && args["eventId"].is_number_integer())
      listeners_.erase(args["eventId"].get<std::int64_t>());
    return json(nullptr);
  }
  if (command == "emit" || command == "emit_to") {
    if (!event)
      return error("invalid args `event` for command `" + command + "`: command " + command +
                   " missing required key event");
    deliver_event(*event, args.contains("payload") ? args["payload"] : json(nullptr));
    return json(nullptr);
  }
  return error("Command plugin:event|" + command + " is not available in this application");
}

void Shell::deliver_event(const std::string& event, const json& payload) {
  if (std::find(kRepeatedEvents.begin(), kRepeatedEvents.end(), event) != kRepeatedEvents.end()) {
    last_reports_[event] = payload;
  }
  for (const auto& [id, listener] : listeners_) {
    if (listener.event == event) deliver_to(id, listener, payload);
  }
}

void Shell::deliver_to(std::int64_t id, const Listener& listener, const json& payload) {
  if (listener.view == nullptr) return;
  json message = {{"event", listener.event}, {"id", id}, {"payload", payload}};
  std::string script = "window.__SORVEK_IPC__&&window.__SORVEK_IPC__.__deliver(" + json(invocation_key_).dump() + "," +
                       std::to_string(listener.handler) + "," + json_text(message) + ");";
  webkit_web_view_evaluate_javascript(listener.view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Shell::forget_listeners(WebKitWebView* view) {
  std::erase_if(listeners_, [view](const auto& entry) { return entry.second.view == view; });
}

void Shell::dialog_command(const std::string& command, const json& args, Reply reply) {
  if (command == "message") {
    auto message = text_arg(args, "message");
    if (!message) {
      reply(error("invalid args `message` for command `message`: command message missing required key message"));
      return;
    }
    MessageRequest request;
    request.message = *message;
    request.title = text_arg(args, "title").value_or("");
    request.kind = text_arg(args, "kind").value_or("");
    request.ok_label = text_arg(args, "okLabel").value_or("Ok");
    request.cancel_label = text_arg(args, "cancelLabel");
    dialogs_->message(std::move(request), [reply](std::string label) { reply(json(std::move(label))); });
    return;
  }
  const bool save = command == "save";
  const bool directory = args.value("directory", false) && !save;
  const bool multiple = args.value("multiple", false) && !save;
  dialogs_->choose(save, directory, text_arg(args, "title").value_or(""), text_arg(args, "defaultPath").value_or(""),
                   filters_arg(args), [reply, multiple](std::optional<std::filesystem::path> path) {
                     if (!path) return reply(json(nullptr));
                     reply(multiple ? json::array({path->string()}) : json(path->string()));
                   });
}

Result<json> Shell::opener_command(const std::string&, const json& args) {
  auto url = text_arg(args, "url");
  if (!url) return error("invalid args `url` for command `open_url`: command open_url missing required key url");
  auto scope = context_.permissions.global_scopes.find("opener");
  if (scope == context_.permissions.global_scopes.end() || !url_in_scope(scope->second, *url)) {
    return error("Not allowed to open url " + *url);
  }
  GError* failure = nullptr;
  if (!g_app_info_launch_default_for_uri(url->c_str(), nullptr, &failure)) {
    std::string text = failure ? failure->message : "cannot open " + *url;
    if (failure) g_error_free(failure);
    return error(text);
  }
  return json(nullptr);
}

}  // namespace sorvek::shell
