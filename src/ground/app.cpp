/*
 * Sets up the state that all copies of a ShellHandle share, works out the application's folders
 * from the environment and forwards events to the sink.
 */
#include "ground/app.h"

#include <cstdlib>

#include "ground/kv_store.h"

namespace sorvek {

AppPaths AppPaths::from_environment(const std::string& identifier) {
  auto base = [](const char* xdg, const char* fallback) {
    const char* v = std::getenv(xdg);
    // An empty variable counts as unset; when HOME is missing too, the base becomes relative, as
    // "./.config".
    if (v && *v) return std::filesystem::path(v);
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback;
  };
  return AppPaths{base("XDG_CONFIG_HOME", ".config") / identifier, base("XDG_DATA_HOME", ".local/share") / identifier};
}

ShellHandle::ShellHandle(Parts parts) : inner_(std::make_shared<Inner>()) {
  inner_->parts = std::move(parts);
  if (!inner_->parts.clock) inner_->parts.clock = std::make_shared<SteadyClock>();
  // Reads the stored parts, since `parts` has been moved from by now.
  inner_->kv = std::make_shared<KvStoreService>(inner_->parts.paths.data_dir, inner_->parts.runtime);
}

void ShellHandle::emit_event(const std::string& event, const json& payload) const {
  // Without a sink the event is dropped.
  if (inner_->parts.events) inner_->parts.events->emit(event, payload);
}

}  // namespace sorvek
