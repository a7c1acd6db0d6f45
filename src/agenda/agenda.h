// The mosque's event agenda on the host: list_agenda, create_agenda, update_agenda and
// delete_agenda forward to "/agenda" on the REST server and keep the entries they see in the
// cache table agenda, from which the list answers when the server cannot give the page. Times
// are kept as the server's texts; the host never parses them.
//
// It is one field table and one collection on the road, a near twin of the inventaris module.
// Records are strict: every required field must be there with its kind ("struct Agenda" with its
// three times as texts), an array holds exactly all fields (10), and one bad item sends the whole
// page to the cache.
//
// - List: GET "/agenda" with the page's params, read as {items, meta} with a required meta ("struct
//   AgendaMeta"; 2.0 or a value outside 32 bits refuses the page). The page is data.agendas when the
//   reply has it, else the reply itself (never data). Answers carry exactly the record's keys, absent
//   optional ones as null, and the server's meta.
//
// - Cache: table agenda, written with the record's insert-or-replace in one transaction before
//   answering; a record with an empty id is answered but never cached. Offline, every readable cached
//   row answers (by start_time, newest first; params ignored; meta 1, 1, count); an unreadable row is
//   left out.
//
// - Changes: create (POST), update (PUT path/{id}) and delete (DELETE path/{id}) on the
//   send_for_value road ("Gagal membuat agenda ({status}): {body}", ...); a 2xx answers the whole
//   reply, caches the reply's record (its data, else the reply) under the reply's id, or deletes the
//   row by the id argument. Ids go as one percent-encoded segment; an empty id is refused before
//   sending ("ID agenda tidak boleh kosong").
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::agenda {

void register_commands(CommandRegistry& registry);

// The agenda entry's field table ("struct Agenda", table agenda).
const road::RecordTable& entry_record();

}  // namespace sorvek::agenda
