// The mosque's inventory on the host: list_inventaris, create_inventaris, update_inventaris and
// delete_inventaris forward to "/inventaris" on the REST server and keep the items they see in
// the cache table inventaris, from which the list answers when the server cannot give the page.
//
// It is one field table and one collection on the road, a near twin of the agenda module. Records
// are strict: every required field must be there with its kind ("struct InventoryItem" with
// quantity a 32-bit JSON integer), an array holds exactly all fields (11), and one bad item sends
// the whole page to the cache.
//
// - List: GET "/inventaris" with the page's params, read as {items, meta} with a required meta
//   ("struct InventarisMeta"; 2.0 or a value outside 32 bits refuses the page). The page is the
//   reply's data when it has one, else the reply. Answers carry exactly the record's keys, absent
//   optional ones as null, and the server's meta.
//
// - Cache: table inventaris, written with the record's insert-or-replace in one transaction before
//   answering; a record with an empty id is answered but never cached. Offline, every readable cached
//   row answers (by created_at, newest first; params ignored; meta 1, 1, count); an unreadable row is
//   left out.
//
// - Changes: create (POST), update (PUT path/{id}) and delete (DELETE path/{id}) on the
//   send_for_value road ("Gagal membuat inventaris ({status}): {body}", ...); a 2xx answers the whole
//   reply, caches the reply's record (its data, else the reply) under the reply's id, or deletes the
//   row by the id argument. Ids go as one percent-encoded segment; an empty id is refused before
//   sending ("ID inventaris tidak boleh kosong").
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::inventaris {

void register_commands(CommandRegistry& registry);

// The inventory item's field table ("struct InventoryItem", table inventaris).
const road::RecordTable& item_record();

}  // namespace sorvek::inventaris
