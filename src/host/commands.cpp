// Every module registers its own commands here; a name not registered is simply unknown.
#include "agenda/agenda.h"
#include "auth/session.h"
#include "events/events.h"
#include "ground/registry.h"
#include "inventaris/inventaris.h"
#include "kas/kas.h"
#include "laporan/export.h"
#include "road/api_request.h"
#include "settings/settings.h"
#include "users/users.h"
#include "zakat/zakat.h"

namespace sorvek {

// Fills an empty registry module by module and returns it by value; Host's constructor stores it
// as registry_, where Host::invoke looks up names. A new module needs its own call here, otherwise
// its commands stay unknown and invoke returns false for them.
CommandRegistry build_command_registry() {
  CommandRegistry registry;
  road::register_commands(registry);
  auth::register_commands(registry);
  events::register_commands(registry);
  zakat::register_commands(registry);
  kas::register_commands(registry);
  laporan::register_commands(registry);
  settings::register_commands(registry);
  inventaris::register_commands(registry);
  agenda::register_commands(registry);
  users::register_commands(registry);
  return registry;
}

}  // namespace sorvek
