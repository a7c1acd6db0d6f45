#include "host/host.h"

#include "db/cache.h"
#include "db/schema.h"
#include "ground/files.h"
#include "road/logout.h"
#include "road/session.h"

namespace sorvek {

namespace {
// Dialogs of a host without a window: every dialog is cancelled.
class NoDialogs final : public Dialogs {
 public:
  Task<std::optional<std::filesystem::path>> pick_file(std::vector<FileFilter>) override { co_return std::nullopt; }
  Task<std::optional<std::filesystem::path>> save_file(std::string, std::vector<FileFilter>) override {
    co_return std::nullopt;
  }
};
}  // namespace

Host::Host(ShellHandle app, std::shared_ptr<Runtime> runtime)
    : runtime_(std::move(runtime)), app_(std::move(app)), registry_(build_command_registry()) {}

Host::~Host() {
  // Background loops never end, and a task may wait on a request that never gets an answer. Their
  // frames hold handles to the app, so they are abandoned explicitly: end the transfers, drop the
  // clock's sleepers, then let the runtime unwind them while it still exists.
  runtime_->stop();
  if (auto net = app_.managed_state<net::NetState>(); net && net->client) net->client->shutdown();
  app_.clock().shutdown();
  runtime_->drain();
}

Result<std::unique_ptr<Host>> Host::start(HostOptions options) {
  // The program's folders are its user's alone; what an earlier version wrote under the umask is
  // closed first. Then what safe writes of a run that was killed left behind goes.
  files::make_folder_private(options.paths.data_dir);
  files::make_folder_private(options.paths.config_dir);
  files::WriteJournal(options.paths.data_dir).remove_leftovers();
  auto runtime = std::make_shared<Runtime>(options.threads);
  ShellHandle app(ShellHandle::Parts{runtime, options.events,
                                     options.dialogs ? options.dialogs : std::make_shared<NoDialogs>(),
                                     options.clock ? options.clock : std::make_shared<SteadyClock>(), options.paths});

  app.manage(std::make_shared<road::SessionState>());
  app.manage(std::make_shared<road::KeptLogoutSends>());
  app.manage(std::make_shared<net::NetState>(net::NetState{options.base_url, std::make_shared<net::RestClient>()}));

  if (!options.sql_service) return std::unique_ptr<Host>(new Host(app, runtime));
  auto registry = std::make_shared<db::DatabaseRegistry>();
  app.manage(registry);
  app.manage(std::make_shared<db::BackgroundWrites>());
  if (options.open_database) {
    SORVEK_TRY(db::open_local_database(options.paths.config_dir, *registry));
  }
  return std::unique_ptr<Host>(new Host(app, runtime));
}

}  // namespace sorvek
