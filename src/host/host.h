// The host core, built the same way by the program and by the tests: the runtime, the managed
// network state, the key-value store service, the SQL service with the local database opened and
// migrated, and the command registry; first it makes the data and configuration folders private
// (files::make_folder_private) and removes the temporary files that a killed run's safe writes left
// (files::WriteJournal). The shell adds the window around it.
//
// Tests use the same core without a window: HostTest (tests/support/host_fixture.h) with a fake
// REST server on loopback, a recording event sink, scripted dialogs and a manual clock. ~Host ends
// in a fixed order (host.cpp says why): the REST client's transfers, the clock's sleepers, then the
// runtime drained.
#pragma once

#include <memory>
#include <string>

#include "db/sql.h"
#include "ground/app.h"
#include "ground/registry.h"
#include "net/net_state.h"

namespace sorvek {

// The base URL the program was built for (the build setting SORVEK_API_BASE_URL).
std::string default_base_url();

struct HostOptions {
  std::string base_url = default_base_url();
  AppPaths paths;
  std::shared_ptr<EventSink> events;
  std::shared_ptr<Dialogs> dialogs;
  std::shared_ptr<Clock> clock;  // default: the steady clock
  unsigned threads = 4;
  bool open_database = true;  // off: the SQL service has no database (its registry stays empty)
  bool sql_service = true;    // off: no SQL service at all (no DatabaseRegistry is managed)
};

class Host {
 public:
  // Fails when a service cannot be initialised (the local database cannot be opened or migrated).
  static Result<std::unique_ptr<Host>> start(HostOptions options);
  ~Host();

  const ShellHandle& app() const { return app_; }
  const CommandRegistry& registry() const { return registry_; }

  // One front-end call: false when no command has that name.
  bool invoke(const std::string& name, json args, CommandRegistry::Respond respond) const {
    return registry_.handle(app_, name, std::move(args), std::move(respond));
  }

 private:
  Host(ShellHandle app, std::shared_ptr<Runtime> runtime);
  std::shared_ptr<Runtime> runtime_;
  ShellHandle app_;
  CommandRegistry registry_;
};

}  // namespace sorvek
