// Where the updater plugs into the shell. The shell owns the bridge and the permission check; the
// updater module (window-free) answers "plugin:updater|<command>" calls through this interface.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ground/app.h"
#include "ground/result.h"
#include "ground/runtime.h"
#include "shell/config.h"

namespace sorvek::shell {

class UpdaterHook {
 public:
  virtual ~UpdaterHook() = default;
  // `command` is the part after "plugin:updater|" ("check", "download_and_install", …). The task runs
  // on the shared runtime; its result is the call's answer.
  virtual Task<Result<nlohmann::json>> handle(ShellHandle app, std::string command, nlohmann::json args) = 0;
};

// Made once at start-up from the configured endpoint and key and the version the program reports.
// Right before an installed update restarts the program, the open key-value stores are saved
// (`before_exit`), so a change still waiting for its delayed save is not lost.
std::shared_ptr<UpdaterHook> make_updater(const ShellHandle& app, const UpdaterSettings& settings,
                                          const std::string& current_version);

}  // namespace sorvek::shell
