// The mosque's records kept by the stand-in: the inventory (table `inventaris`) and the event
// agenda (table `agenda`). Their routes, their tables and demo rows, and the two summaries the
// dashboard reads from them.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "routes.hpp"
#include "store.hpp"

namespace sorvek::devserver {

void register_inventaris_routes(httplib::Server& server, Context& ctx);
void register_agenda_routes(httplib::Server& server, Context& ctx);

// Tables and demo rows, called from create_schema and seed_demo_data.
void create_records_schema(Db& db);
void seed_records(Db& db, std::int64_t now);

// {total_items, good_items, broken_items}: items, items in condition "baik", and items in
// "rusak_ringan" or "rusak_berat" (counted as rows, not units).
nlohmann::json inventaris_stats(Db& db);

// Agenda entries whose start_time (UTC "YYYY-MM-DD HH:MM:SS") lies in [from, to), unix seconds,
// earliest first, each in the list routes' record form; cancelled entries ("batal") left out.
nlohmann::json upcoming_agenda(Db& db, std::int64_t from, std::int64_t to);

// A client time read as UTC: "YYYY-MM-DD HH:MM[:SS]" or with "T", optionally ending in "Z",
// rewritten as "YYYY-MM-DD HH:MM:SS"; empty when the text is no real calendar time.
std::string normalise_utc_time(const std::string& text);

}  // namespace sorvek::devserver
