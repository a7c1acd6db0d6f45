// The mosque's inventory on the host: list_inventaris, create_inventaris, update_inventaris and
// delete_inventaris forward to "/inventaris" on the REST server and keep the items they see in
// the cache table inventaris, from which the list answers when the server cannot give the page.
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::inventaris {

void register_commands(CommandRegistry& registry);

// The inventory item's field table ("struct InventoryItem", table inventaris).
const road::RecordTable& item_record();

}  // namespace sorvek::inventaris
