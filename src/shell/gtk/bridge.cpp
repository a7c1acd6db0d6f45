// The command bridge: the script every page of ours gets at document start, the message handler
// that checks and routes each call, the replies, host events, and the shell's own services.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "ground/json_text.h"
#include "ground/registry.h"
#include "ground/serde.h"
#include "ground/text.h"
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

std::string json_text(const json& value) { return answer_text(value); }

// An error text goes to the page as a C string, which a NUL would end: each is written "\u0000".
std::string whole_error_text(std::string text) {
  for (auto at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
    text.replace(at, 1, "\\u0000");
  }
  return text;
}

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
    // Not a conditional: with the error's text on its other side, it copied the answer's text.
    if (call->ok) {
      call->text = json_text(result.value());
    } else {
      call->text = whole_error_text(result.error_text());
    }
    result = error("");  // the value goes before the text is handed on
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

// An optional flag: true only when given as true.
bool flag_arg(const json& args, const char* key) {
  return args.is_object() && args.contains(key) && args[key].is_boolean() && args[key].get<bool>();
}

// An optional number: 0 unless given as one.
double number_arg(const json& args, const char* key) {
  return args.is_object() && args.contains(key) && args[key].is_number() ? args[key].get<double>() : 0.0;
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

// A folder or name the dialog opens on; one holding a NUL, which the dialog would read cut, is none.
std::string default_path_arg(const json& args) {
  auto path = text_arg(args, "defaultPath").value_or("");
  return path.find('\0') == std::string::npos ? path : std::string();
}

std::vector<FileFilter> filters_arg(const json& args) {
  std::vector<FileFilter> filters;
  if (!args.contains("filters") || !args["filters"].is_array()) return filters;
  for (const auto& f : args["filters"]) {
    if (!f.is_object()) continue;
    FileFilter filter{text_arg(f, "name").value_or(""), {}};
    if (f.contains("extensions") && f["extensions"].is_array()) {
      for (const auto& e : f["extensions"])
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

// The name a message that does not parse was sent for, read from the text our script writes
// ({"key":…,"cmd":"name",…}); nothing when that text is not there or the name is not a JSON text.
std::optional<std::string> command_name_of(std::string_view text, std::size_t after_key) {
  constexpr std::string_view field = "\"cmd\":\"";
  if (text.substr(after_key, field.size()) != field) return std::nullopt;
  const std::size_t start = after_key + field.size() - 1;
  for (std::size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      auto name = parse_json_text(text.substr(start, i + 1 - start));
      if (name && name->is_string()) return name->get<std::string>();
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

// One message from a page, from its arrival to its routing. Its text is taken out of the page's
// value and read on the reader's thread: the value lives in a context of the engine's public API,
// whose calls take the engine's lock, and reading a text touches nothing else of the context. The
// message's references (the reply, the value, the context) are made and released on the main
// thread, where the rest of WebKit lives.
struct IncomingMessage {
  enum class Verdict { drop, refuse, route };

  GRef<WebKitScriptMessageReply> reply;
  GRef<JSCContext> context;
  GRef<JSCValue> value;  // the message as the page sent it
  CallOrigin origin;

  Verdict verdict = Verdict::drop;
  std::string name;
  json args;
  std::string error;  // the refusal, for Verdict::refuse

  // Reads the text against the page's key. A message with the key is always answered: one that
  // does not parse, or names no command, is refused with the reader's text; one without the key is
  // dropped, whatever it holds.
  void read(const std::string& key_prefix, const std::string& key) {
    std::unique_ptr<gchar, decltype(&g_free)> text{nullptr, &g_free};
    if (value && jsc_value_is_string(value.get())) text.reset(jsc_value_to_string(value.get()));
    const std::string_view body = text ? std::string_view(text.get()) : std::string_view();
    const bool carries_key = body.starts_with(key_prefix);
    auto call = read_json_text(body);
    text.reset();
    if (!call) {
      if (!carries_key) return;
      verdict = Verdict::refuse;
      auto command = command_name_of(body, key_prefix.size());
      error = command ? "invalid args `args` for command `" + text::escape_controls(*command) + "`: " + call.error
                      : "invalid message: " + call.error;
      return;
    }
    json& parsed = call.value;
    if (!parsed.is_object() || !parsed.contains("key") || parsed["key"] != key) return;
    if (!parsed.contains("cmd") || !parsed["cmd"].is_string()) {
      verdict = Verdict::refuse;
      error = "invalid message: `cmd` is not a text";
      return;
    }
    verdict = Verdict::route;
    name = parsed["cmd"].get<std::string>();
    args = parsed.contains("args") ? std::move(parsed["args"]) : json::object();
  }
};

// Reads the page's messages on a thread of its own, one at a time in their order of arrival, and
// hands each back to the main thread for routing: the main thread does nothing in proportion to a
// message's size. The shell it hands to lives until the process leaves.
class MessageReader {
 public:
  MessageReader(Shell* shell, std::string key)
      : shell_(shell), key_(std::move(key)), key_prefix_("{\"key\":" + json(key_).dump() + ",") {
    pool_ = g_thread_pool_new_full(
        +[](gpointer data, gpointer self) { static_cast<MessageReader*>(self)->work(data); }, this, &drop_message,
        /*max_threads=*/1, /*exclusive=*/FALSE, nullptr);
  }
  ~MessageReader() {
    if (pool_) g_thread_pool_free(pool_, /*immediate=*/TRUE, /*wait_=*/TRUE);
  }
  MessageReader(const MessageReader&) = delete;
  MessageReader& operator=(const MessageReader&) = delete;

  void push(std::unique_ptr<IncomingMessage> message) {
    if (!pool_ || !g_thread_pool_push(pool_, message.get(), nullptr)) {
      message->read(key_prefix_, key_);
      shell_->route_message(std::move(message));
      return;
    }
    (void)message.release();
  }

 private:
  static void drop_message(gpointer data) { delete static_cast<IncomingMessage*>(data); }

  void work(gpointer data) {
    auto* message = static_cast<IncomingMessage*>(data);
    message->read(key_prefix_, key_);
    struct Routing {
      Shell* shell;
      IncomingMessage* message;
    };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        +[](gpointer routing) -> gboolean {
          auto* r = static_cast<Routing*>(routing);
          r->shell->route_message(std::unique_ptr<IncomingMessage>(std::exchange(r->message, nullptr)));
          return G_SOURCE_REMOVE;
        },
        new Routing{shell_, message},
        +[](gpointer routing) {
          auto* r = static_cast<Routing*>(routing);
          delete r->message;
          delete r;
        });
  }

  Shell* shell_;
  const std::string key_;
  const std::string key_prefix_;
  GThreadPool* pool_ = nullptr;
};

void MessageReaderDelete::operator()(MessageReader* reader) const { delete reader; }

Shell::~Shell() = default;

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
  reader_.reset(new MessageReader(this, invocation_key_));
}

void Shell::handle_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply) {
  auto incoming = std::make_unique<IncomingMessage>();
  incoming->reply = GRef<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply));
  incoming->context = GRef<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))));
  // The page that sent it, as it was when it arrived.
  if (view) {
    const char* uri = webkit_web_view_get_uri(view);
    incoming->origin = CallOrigin{is_own_page(view), uri ? uri : ""};
  }
  if (view) incoming->value = GRef<JSCValue>(JSC_VALUE(g_object_ref(message)));
  reader_->push(std::move(incoming));
}

void Shell::route_message(std::unique_ptr<IncomingMessage> message) {
  WebKitWebView* view = view_;
  if (!view || message->verdict == IncomingMessage::Verdict::drop) {
    // A call without our key is dropped and never answered. Holding the reply keeps its promise
    // pending; past a bound the oldest goes, so a flood costs no memory.
    if (dropped_.size() >= max_dropped_calls) dropped_.erase(dropped_.begin());
    dropped_.push_back(std::move(message->reply));
    return;
  }
  auto* pending = new PendingCall{std::move(message->reply), std::move(message->context)};
  // Answers may come from any thread; WebKit is touched only on the main thread.
  Reply answer = [pending](Result<json> result) { PendingCall::deliver(pending, std::move(result)); };
  if (message->verdict == IncomingMessage::Verdict::refuse) {
    answer(error(std::move(message->error)));
    return;
  }
  const std::string name = std::move(message->name);
  json args = std::move(message->args);
  const CallOrigin& origin = message->origin;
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

// The shell's own commands, one table by "service|command". A handler reads its arguments through
// `Args`, so a missing or mistyped key gets the registry's text; a window command first checks
// that the call names the one window there is.
struct ShellCommands {
  using Reply = Shell::Reply;
  struct Call {
    Shell& shell;
    WebKitWebView* view;
    const std::string& command;  // the part after "service|"
    const json& args;
    Args read;

    GtkWindow* window() const { return shell.window_; }
    GtkWidget* widget() const { return GTK_WIDGET(shell.window_); }
    const MainWindowSettings& settings() const { return shell.context_.main_window(); }
  };
  using Handler = std::function<void(const Call&, Reply&)>;
  using Answer = Result<json> (*)(const Call&);

  static Handler answer(Answer fn) {
    return [fn](const Call& call, Reply& reply) { reply(fn(call)); };
  }

  static Handler on_window(Answer fn) {
    return [fn](const Call& call, Reply& reply) {
      if (auto label = text_arg(call.args, "label"); label && *label != call.settings().label) {
        return reply(error("window not found"));
      }
      if (!call.window()) return reply(error("window not found"));
      reply(fn(call));
    };
  }

  static Result<json> toggle_maximize(const Call& call) {
    if (!call.settings().resizable || !call.settings().maximizable) return json(nullptr);
    if (call.shell.maximized_)
      gtk_window_unmaximize(call.window());
    else
      gtk_window_maximize(call.window());
    return json(nullptr);
  }

  // Both end in the close handler: the window never goes without the logout.
  static Result<json> close(const Call& call) {
    call.shell.request_close();
    return json(nullptr);
  }

  static Result<json> emit(const Call& call) {
    auto event = SORVEK_TRY(call.read.text("event"));
    call.shell.deliver_event(event, call.args.contains("payload") ? call.args["payload"] : json(nullptr));
    return json(nullptr);
  }

  static Result<json> size(const Call& call) {
    int scale = gtk_widget_get_scale_factor(call.widget());
    int width = 0, height = 0;
    if (call.command == "inner_size") {
      width = gtk_widget_get_allocated_width(GTK_WIDGET(call.shell.view_));
      height = gtk_widget_get_allocated_height(GTK_WIDGET(call.shell.view_));
    } else {
      gtk_window_get_size(call.window(), &width, &height);
    }
    return size_json(width * scale, height * scale);
  }

  static Result<json> position(const Call& call) {
    int scale = gtk_widget_get_scale_factor(call.widget());
    int x = 0, y = 0;
    gtk_window_get_position(call.window(), &x, &y);
    return point_json(x * scale, y * scale);
  }

  static Handler choose_file() {
    return [](const Call& call, Reply& reply) {
      const bool save = call.command == "save";
      const bool directory = flag_arg(call.args, "directory") && !save;
      const bool multiple = flag_arg(call.args, "multiple") && !save;
      call.shell.dialogs_->choose(save, directory, text_arg(call.args, "title").value_or(""),
                                  default_path_arg(call.args), filters_arg(call.args),
                                  [reply, multiple](std::optional<std::filesystem::path> path) {
                                    if (!path) return reply(json(nullptr));
                                    reply(multiple ? json::array({path->string()}) : json(path->string()));
                                  });
    };
  }

  static const std::map<std::string, Handler, std::less<>>& table();
};

const std::map<std::string, ShellCommands::Handler, std::less<>>& ShellCommands::table() {
  using C = const Call&;
  static const std::map<std::string, Handler, std::less<>> commands = {
      {"window|minimize", on_window([](C call) -> Result<json> {
         gtk_window_iconify(call.window());
         return json(nullptr);
       })},
      {"window|toggle_maximize", on_window(toggle_maximize)},
      {"window|internal_toggle_maximize", on_window(toggle_maximize)},
      {"window|close", on_window(close)},
      {"window|destroy", on_window(close)},
      {"window|start_dragging", on_window([](C call) -> Result<json> {
         const Shell::Press& press = call.shell.last_press_;
         if (press.button == 0) return error("no pointer press to drag from");
         gtk_window_begin_move_drag(call.window(), static_cast<gint>(press.button), press.x_root, press.y_root,
                                    press.time);
         return json(nullptr);
       })},
      {"window|set_theme", on_window([](C call) -> Result<json> {
         auto value = text_arg(call.args, "value");
         if (value && *value != "light" && *value != "dark") return error("unknown theme: " + *value);
         call.shell.apply_theme(value);
         return json(nullptr);
       })},
      {"window|theme", on_window([](C call) -> Result<json> { return json(call.shell.theme_); })},
      {"window|title", on_window([](C call) -> Result<json> {
         const char* title = gtk_window_get_title(call.window());
         return json(title ? title : "");
       })},
      {"window|is_maximized", on_window([](C call) -> Result<json> { return json(call.shell.maximized_); })},
      {"window|is_minimized", on_window([](C call) -> Result<json> { return json(call.shell.minimized_); })},
      {"window|is_fullscreen", on_window([](C call) -> Result<json> { return json(call.shell.fullscreen_); })},
      {"window|is_focused",
       on_window([](C call) -> Result<json> { return json(static_cast<bool>(gtk_window_is_active(call.window()))); })},
      {"window|is_decorated", on_window([](C call) -> Result<json> { return json(call.settings().decorations); })},
      {"window|is_resizable", on_window([](C call) -> Result<json> {
         return json(static_cast<bool>(gtk_window_get_resizable(call.window())));
       })},
      {"window|is_maximizable", on_window([](C call) -> Result<json> { return json(call.settings().maximizable); })},
      {"window|is_minimizable", on_window([](C call) -> Result<json> { return json(call.settings().minimizable); })},
      {"window|is_closable", on_window([](C call) -> Result<json> { return json(call.settings().closable); })},
      {"window|is_visible", on_window([](C call) -> Result<json> {
         return json(static_cast<bool>(gtk_widget_get_visible(call.widget())));
       })},
      {"window|is_enabled", on_window([](C call) -> Result<json> {
         return json(static_cast<bool>(gtk_widget_get_sensitive(call.widget())));
       })},
      {"window|is_always_on_top",
       on_window([](C call) -> Result<json> { return json(call.settings().always_on_top); })},
      {"window|scale_factor", on_window([](C call) -> Result<json> {
         return json(static_cast<double>(gtk_widget_get_scale_factor(call.widget())));
       })},
      {"window|inner_size", on_window(size)},
      {"window|outer_size", on_window(size)},
      {"window|inner_position", on_window(position)},
      {"window|outer_position", on_window(position)},
      {"window|get_all_windows",
       on_window([](C call) -> Result<json> { return json::array({call.settings().label}); })},
      {"window|cursor_position", on_window([](C) -> Result<json> {
         GdkDisplay* display = gdk_display_get_default();
         GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
         int x = 0, y = 0;
         gdk_device_get_position(pointer, nullptr, &x, &y);
         return json{{"x", static_cast<double>(x)}, {"y", static_cast<double>(y)}};
       })},
      {"window|primary_monitor", on_window([](C) -> Result<json> {
         return monitor_json(gdk_display_get_primary_monitor(gdk_display_get_default()));
       })},
      {"window|current_monitor", on_window([](C call) -> Result<json> {
         GdkWindow* gdk = gtk_widget_get_window(call.widget());
         return gdk ? monitor_json(gdk_display_get_monitor_at_window(gdk_display_get_default(), gdk)) : json(nullptr);
       })},
      {"window|available_monitors", on_window([](C) -> Result<json> {
         json list = json::array();
         GdkDisplay* display = gdk_display_get_default();
         for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
           list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
         return list;
       })},
      {"window|monitor_from_point", on_window([](C call) -> Result<json> {
         const auto x = static_cast<int>(std::lround(number_arg(call.args, "x")));
         const auto y = static_cast<int>(std::lround(number_arg(call.args, "y")));
         return monitor_json(gdk_display_get_monitor_at_point(gdk_display_get_default(), x, y));
       })},

      {"event|listen", answer([](C call) -> Result<json> {
         auto event = SORVEK_TRY(call.read.text("event"));
         auto handler = SORVEK_TRY(call.read.record("handler", serde::read_i64));
         Shell& shell = call.shell;
         std::int64_t id = shell.next_listener_++;
         const Shell::Listener& listener = shell.listeners_[id] = {event, handler, call.view};
         // A listener that registers after the last report still learns the state the host knows.
         if (auto last = shell.last_reports_.find(event); last != shell.last_reports_.end()) {
           shell.deliver_to(id, listener, last->second);
         }
         return json(id);
       })},
      {"event|unlisten", answer([](C call) -> Result<json> {
         if (call.args.contains("eventId") && call.args["eventId"].is_number_integer())
           call.shell.listeners_.erase(call.args["eventId"].get<std::int64_t>());
         return json(nullptr);
       })},
      {"event|emit", answer(emit)},
      {"event|emit_to", answer(emit)},

      {"dialog|message",
       [](C call, Reply& reply) {
         auto message = call.read.text("message");
         if (!message) return reply(std::move(message).error());
         MessageRequest request;
         request.message = std::move(message).value();
         request.title = text_arg(call.args, "title").value_or("");
         request.kind = text_arg(call.args, "kind").value_or("");
         request.ok_label = text_arg(call.args, "okLabel").value_or("Ok");
         request.cancel_label = text_arg(call.args, "cancelLabel");
         call.shell.dialogs_->message(std::move(request),
                                      [reply](std::string label) { reply(json(std::move(label))); });
       }},
      {"dialog|open", choose_file()},
      {"dialog|save", choose_file()},

      {"app|name", answer([](C call) -> Result<json> { return json(call.shell.context_.package.name); })},
      {"app|version", answer([](C call) -> Result<json> { return json(call.shell.context_.config.version); })},
      {"app|identifier", answer([](C call) -> Result<json> { return json(call.shell.context_.config.identifier); })},
      {"app|shell_version", answer([](C) -> Result<json> {
         return json(std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                     "." + std::to_string(webkit_get_micro_version()));
       })},

      {"opener|open_url", answer([](C call) -> Result<json> {
         auto url = SORVEK_TRY(call.read.text("url"));
         const auto& scopes = call.shell.context_.permissions.global_scopes;
         auto scope = scopes.find("opener");
         // A URL with a control character is never in scope: the system would read it cut at a NUL.
         if (scope == scopes.end() || text::has_control(url) || !url_in_scope(scope->second, url)) {
           return error("Not allowed to open url " + text::escape_controls(url));
         }
         GError* failure = nullptr;
         if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &failure)) {
           std::string text = failure ? failure->message : "cannot open " + url;
           if (failure) g_error_free(failure);
           return error(text);
         }
         return json(nullptr);
       })},
  };
  return commands;
}

void Shell::shell_command(WebKitWebView* view, const std::string& full_name, const std::string& service,
                          const std::string& command, const json& args, Reply reply) {
  // The updater module answers every command of its service itself.
  if (service == "updater") {
    if (!updater_) return reply(error("The updater is not available in this build"));
    app().spawn_task([](std::shared_ptr<UpdaterHook> updater, ShellHandle app, std::string command, json args,
                        Reply reply) -> Task<void> {
      reply(co_await updater->handle(std::move(app), std::move(command), std::move(args)));
    }(updater_, app(), command, args, std::move(reply)));
    return;
  }
  const auto& table = ShellCommands::table();
  auto entry = table.find(service + "|" + command);
  if (entry == table.end()) return reply(error("Command " + full_name + " is not available in this application"));
  entry->second(ShellCommands::Call{*this, view, command, args, Args(command, args)}, reply);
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

}  // namespace sorvek::shell
