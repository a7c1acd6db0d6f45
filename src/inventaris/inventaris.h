// The mosque's inventory on the host: list_inventaris, create_inventaris, update_inventaris and
// delete_inventaris, one collection on the road (road/collection.h says how its commands behave)
// over "/inventaris" and the cache table inventaris, declared in inventaris.cpp with its texts and
// list order.
//
// Its own: the record is strict ("struct InventoryItem": every required field there with its kind,
// quantity a 32-bit JSON integer, an array of exactly all 11 fields); a page is {items, meta} at the
// reply's data when it has one, else the reply.
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::inventaris {

void register_commands(CommandRegistry& registry);

// The inventory item's field table ("struct InventoryItem", table inventaris).
const road::RecordTable& item_record();

}  // namespace sorvek::inventaris
