// The mosque's event agenda on the host: list_agenda, create_agenda, update_agenda and
// delete_agenda, one collection on the road (road/collection.h says how its commands behave) over
// "/agenda" and the cache table agenda, declared in agenda.cpp with its texts and list order.
//
// Its own: the record is strict ("struct Agenda": every required field there with its kind, an
// array of exactly all 10 fields), its three times kept as the server's texts, which the host never
// parses; a page is {items, meta} at data.agendas when the reply has it, else the reply itself,
// never its data.
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::agenda {

void register_commands(CommandRegistry& registry);

// The agenda entry's field table ("struct Agenda", table agenda).
const road::RecordTable& entry_record();

}  // namespace sorvek::agenda
