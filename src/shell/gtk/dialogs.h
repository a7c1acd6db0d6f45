// Native dialogs: GTK dialogs shown on the main thread while the calling task waits; the wait
// holds no thread, so other commands go on meanwhile.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "ground/app.h"

namespace sorvek::shell {

struct MessageRequest {
  std::string message;
  std::string title;
  std::string kind;  // "info", "warning", "error"; anything else the default kind
  std::string ok_label = "Ok";
  std::optional<std::string> cancel_label;
};

class GtkDialogs final : public Dialogs {
 public:
  GtkDialogs();

  void set_parent(GtkWindow* parent) { parent_ = parent; }

  Task<std::optional<std::filesystem::path>> pick_file(std::vector<FileFilter> filters) override;
  Task<std::optional<std::filesystem::path>> save_file(std::string default_name,
                                                       std::vector<FileFilter> filters) override;

  // Main thread only; `done` gets the label of the button pressed (the cancel label, or the OK
  // label when there is none, for a dialog closed without a choice).
  void message(MessageRequest request, std::function<void(std::string)> done);
  // Main thread only. `directory` picks a folder; nothing when cancelled.
  void choose(bool save, bool directory, std::string title, std::string default_path, std::vector<FileFilter> filters,
              std::function<void(std::optional<std::filesystem::path>)> done);

 private:
  GtkWindow* parent_ = nullptr;
#ifdef SORVEK_TEST_DIALOGS
  // Test builds only: answers taken in turn from the JSON file named by SORVEK_TEST_DIALOG_ANSWERS,
  // {"open": [...], "save": [...], "message": [...]}; null is a cancelled dialog.
  std::optional<nlohmann::json> scripted(const char* kind);
  std::map<std::string, std::size_t> scripted_used_;
#endif
};

}  // namespace sorvek::shell
