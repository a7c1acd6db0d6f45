// The mosque's inventory on the host: list_inventaris, create_inventaris, update_inventaris and
// delete_inventaris forward to "/inventaris" on the REST server and keep the items they see in
// the cache table inventaris, from which the list answers when the server cannot give the page.
#pragma once

#include "ground/registry.h"

namespace sorvek::inventaris {

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::inventaris
