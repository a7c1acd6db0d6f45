/*
 * Shows GTK file choosers and message boxes without blocking, and hands each result to a callback
 * once the user responds. The two coroutine entry points post the work to the main thread, where
 * the shared chooser routine builds the dialog, and they resume when its callback fills a one-shot
 * answer. State that must outlive the call sits on the heap and is freed by the response handler.
 * With SORVEK_TEST_DIALOGS defined, answers can come from a JSON file instead, and then no window
 * appears.
 */
#include "shell/gtk/dialogs.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "shell/gtk/shell.h"

namespace sorvek::shell {

GtkDialogs::GtkDialogs() = default;

namespace {

// Each extension is given without a dot and registered twice, since glob matching is
// case-sensitive: "png" yields "*.png" and "*.PNG".
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser takes it
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
      std::string upper = ext;
      for (auto& c : upper) c = static_cast<char>(g_ascii_toupper(c));
      gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

struct ChooserState {
  GtkFileChooserNative* native;
  std::function<void(std::optional<std::filesystem::path>)> done;
};

}  // namespace

#ifdef SORVEK_TEST_DIALOGS
// The two empty results differ. nullopt means scripting is off and the real dialog should open; a
// JSON null means scripting is on but has no answer, which callers treat as a cancel. An
// unreadable or malformed file also ends as JSON null, because parsing is told not to throw.
std::optional<nlohmann::json> GtkDialogs::scripted(const char* kind) {
  const char* file = std::getenv("SORVEK_TEST_DIALOG_ANSWERS");
  if (!file || !*file) return std::nullopt;
  std::ifstream in(file);
  nlohmann::json answers = nlohmann::json::parse(in, nullptr, false);
  if (!answers.is_object() || !answers.contains(kind) || !answers[kind].is_array()) return nlohmann::json(nullptr);
  // The counter is kept per kind and starts at zero. With {"open": ["/a"]}, the first open gets
  // "/a" and later ones get null.
  std::size_t& used = scripted_used_[kind];
  if (used >= answers[kind].size()) return nlohmann::json(nullptr);
  return answers[kind][used++];
}
#endif

// Calls done with the chosen path, or nullopt on cancel. Saving takes precedence over directory
// when both are set.
void GtkDialogs::choose(bool save, bool directory, std::string title, std::string default_path,
                        std::vector<FileFilter> filters,
                        std::function<void(std::optional<std::filesystem::path>)> done) {
#ifdef SORVEK_TEST_DIALOGS
  if (auto answer = scripted(save ? "save" : "open")) {
    done(answer->is_string() ? std::optional<std::filesystem::path>(answer->get<std::string>()) : std::nullopt);
    return;
  }
#endif
  GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  if (title.empty()) title = save ? "Simpan" : "Buka";
  // A native chooser is not a floating widget, so this reference is ours until the response
  // handler drops it.
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), parent_, action, save ? "_Simpan" : "_Buka", "_Batal");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, filters);
  if (!default_path.empty()) {
    std::filesystem::path p(default_path);
    // For saving, the path is split: "/tmp/a.txt" opens /tmp with "a.txt" filled in, while a bare
    // "a.txt" leaves the folder alone. For opening, it counts only if it is an existing directory.
    if (save) {
      if (p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    } else if (std::filesystem::is_directory(p)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    }
  }
  auto* state = new ChooserState{native, std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                     auto* s = static_cast<ChooserState*>(data);
                     std::optional<std::filesystem::path> chosen;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       // The name is null when the selection has no local path, which then reports
                       // the same as a cancel.
                       if (char* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
                         chosen = name;
                         g_free(name);
                       }
                     }
                     // The callback is moved out before its holder is deleted, and runs last so it
                     // may open another dialog.
                     auto done = std::move(s->done);
                     g_object_unref(s->native);
                     delete s;
                     done(std::move(chosen));
                   }),
                   state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// Answers with the label of the button pressed, not an index, so callers compare against the
// strings they supplied.
void GtkDialogs::message(MessageRequest request, std::function<void(std::string)> done) {
#ifdef SORVEK_TEST_DIALOGS
  if (auto answer = scripted("message")) {
    done(answer->is_string() ? answer->get<std::string>() : request.cancel_label.value_or(request.ok_label));
    return;
  }
#endif
  GtkMessageType type = request.kind == "warning" ? GTK_MESSAGE_WARNING
                        : request.kind == "error" ? GTK_MESSAGE_ERROR
                                                  : GTK_MESSAGE_INFO;
  // The text goes through "%s" so that percent signs in it are not read as format directives.
  GtkWidget* dialog = gtk_message_dialog_new(parent_, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             type, GTK_BUTTONS_NONE, "%s", request.message.c_str());
  if (!request.title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  if (request.cancel_label)
    gtk_dialog_add_button(GTK_DIALOG(dialog), request.cancel_label->c_str(), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), request.ok_label.c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  struct State {
    MessageRequest request;
    std::function<void(std::string)> done;
  };
  // The request is moved only here, after its last use above; the handler still needs its labels
  // once this function has returned.
  auto* state = new State{std::move(request), std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* s = static_cast<State*>(data);
                     // Closing the window or pressing Escape counts as cancel. Without a cancel
                     // label the result is the OK label, so a one-button message has a single
                     // possible answer.
                     std::string label = response == GTK_RESPONSE_OK
                                             ? s->request.ok_label
                                             : s->request.cancel_label.value_or(s->request.ok_label);
                     auto done = std::move(s->done);
                     delete s;
                     gtk_widget_destroy(GTK_WIDGET(d));
                     done(std::move(label));
                   }),
                   state);
  gtk_widget_show(dialog);
}

Task<std::optional<std::filesystem::path>> GtkDialogs::pick_file(std::vector<FileFilter> filters) {
  OneShot<std::optional<std::filesystem::path>> answer;
  // The answer is captured by value, so the callback holds its own copy rather than a reference
  // into the coroutine frame.
  run_on_main([this, answer, filters = std::move(filters)]() mutable {
    choose(false, false, "", "", std::move(filters), [answer](auto path) { answer.set(std::move(path)); });
  });
  co_return co_await answer.wait();
}

Task<std::optional<std::filesystem::path>> GtkDialogs::save_file(std::string default_name,
                                                                 std::vector<FileFilter> filters) {
  OneShot<std::optional<std::filesystem::path>> answer;
  // The suggested name travels as the default path, so one with a directory part also selects the
  // starting folder.
  run_on_main([this, answer, default_name = std::move(default_name), filters = std::move(filters)]() mutable {
    choose(true, false, "", std::move(default_name), std::move(filters),
           [answer](auto path) { answer.set(std::move(path)); });
  });
  co_return co_await answer.wait();
}

}  // namespace sorvek::shell
