// The running application as commands and tasks see it: a cheap, copyable handle to the runtime,
// the event sink, the managed states, the key-value store service, the dialogs and the user's
// folders. The shell builds one at start-up; tests build one with a recording sink and fake dialogs.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "ground/result.h"
#include "ground/runtime.h"

namespace sorvek {

using json = nlohmann::json;

class KvStoreService;

// Everything the host sends to the page goes through one sink.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void emit(const std::string& event, const json& payload) = 0;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// Native file dialogs. Each call waits (as a task) until the user has chosen; nothing is returned
// when the dialog is cancelled.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual Task<std::optional<std::filesystem::path>> pick_file(std::vector<FileFilter> filters) = 0;
  virtual Task<std::optional<std::filesystem::path>> save_file(std::string default_name,
                                                               std::vector<FileFilter> filters) = 0;
};

// Where the application keeps its files: the configuration folder holds sorvek.db, the data folder
// holds the key-value stores ("secure.bin"), the session key file ("secure.key") when no keyring
// serves, the safe writes' journal ("unfinished-writes") and the web view's storage. Both are 0700,
// their files 0600 (files::make_folder_private, files::keep_new_files_private).
struct AppPaths {
  std::filesystem::path config_dir;
  std::filesystem::path data_dir;

  // $XDG_CONFIG_HOME (else ~/.config) and $XDG_DATA_HOME (else ~/.local/share), each followed by the
  // application identifier.
  static AppPaths from_environment(const std::string& identifier);
};

inline constexpr const char* kAppIdentifier = "com.sorvek.desktop";

class ShellHandle {
 public:
  struct Parts {
    std::shared_ptr<Runtime> runtime;
    std::shared_ptr<EventSink> events;
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<Clock> clock;
    AppPaths paths;
  };

  explicit ShellHandle(Parts parts);

  Runtime& runtime() const { return *inner_->parts.runtime; }
  Clock& clock() const { return *inner_->parts.clock; }
  Dialogs& dialogs() const { return *inner_->parts.dialogs; }
  const AppPaths& paths() const { return inner_->parts.paths; }
  KvStoreService& kv() const { return *inner_->kv; }

  void spawn_task(Task<void> task) const { runtime().spawn(std::move(task)); }

  // Sends an event to every window. A failure to deliver is the sink's business, never the caller's.
  void emit_event(const std::string& event, const json& payload) const;

  // Shell-managed singletons, one per type, alive for the whole process once registered.
  template <class T>
  void manage(std::shared_ptr<T> state) const {
    std::lock_guard lock(inner_->states_mutex);
    inner_->states[std::type_index(typeid(T))] = std::move(state);
  }
  template <class T>
  std::shared_ptr<T> managed_state() const {
    std::lock_guard lock(inner_->states_mutex);
    auto it = inner_->states.find(std::type_index(typeid(T)));
    if (it == inner_->states.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  struct Inner {
    Parts parts;
    std::shared_ptr<KvStoreService> kv;
    std::mutex states_mutex;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  };
  std::shared_ptr<Inner> inner_;
};

}  // namespace sorvek
