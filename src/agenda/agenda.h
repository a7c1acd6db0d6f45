// The mosque's event agenda on the host: list_agenda, create_agenda, update_agenda and
// delete_agenda forward to "/agenda" on the REST server and keep the entries they see in the
// cache table agenda, from which the list answers when the server cannot give the page. Times
// are kept as the server's texts; the host never parses them.
#pragma once

#include "ground/registry.h"

namespace sorvek::agenda {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::agenda
