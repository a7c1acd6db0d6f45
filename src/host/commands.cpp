// Every module registers its own commands here; a name not registered is simply unknown.
#include "auth/session.h"
#include "events/events.h"
#include "ground/registry.h"
#include "road/api_request.h"
#include "zakat/zakat.h"

namespace sorvek {

CommandRegistry build_command_registry() {
  CommandRegistry registry;
  road::register_commands(registry);
  auth::register_commands(registry);
  events::register_commands(registry);
  zakat::register_commands(registry);
  return registry;
}

}  // namespace sorvek
