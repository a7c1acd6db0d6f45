// Links the update channel into the shell: one Updater for the process, built from the configured
// endpoint and key, installing through the system's package manager.
#include "shell/updater_hook.h"

#include "ground/kv_store.h"
#include "update/updater.h"

namespace sorvek::shell {

namespace {
class LinkedUpdater final : public UpdaterHook {
 public:
  explicit LinkedUpdater(std::shared_ptr<update::Updater> updater) : updater_(std::move(updater)) {}
  Task<Result<nlohmann::json>> handle(ShellHandle, std::string command, nlohmann::json args) override {
    co_return co_await update::run_updater_command(updater_, std::move(command), std::move(args));
  }

 private:
  std::shared_ptr<update::Updater> updater_;
};
}  // namespace

std::shared_ptr<UpdaterHook> make_updater(const ShellHandle& app, const UpdaterSettings& settings,
                                          const std::string& current_version) {
  update::UpdaterConfig config;
  config.endpoints = settings.endpoints;
  config.pubkey = settings.pubkey;
  config.current_version = current_version;
  config.installer =
      std::make_shared<update::DebInstaller>(update::installed_program_path(), std::vector<std::string>{});
  config.before_exit = [app] { app.kv().save_all(); };
  return std::make_shared<LinkedUpdater>(std::make_shared<update::Updater>(std::move(config)));
}

}  // namespace sorvek::shell
