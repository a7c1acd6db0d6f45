// The mosque settings: one record of four texts (`SettingsData`) kept by the REST server under
// "/settings". `get_settings` reads it and keeps the last copy in the cache row 'main' of the table
// settings, which answers while the server cannot; `update_settings` saves it.
//
// A server answer that is unusable (transport, non-2xx, not JSON, unreadable record under
// data.settings / data / root) answers the cached row; none gives "Gagal memuat pengaturan (Offline
// & No Cache)" (also for a cached text that is not a record, a doubled key included).
// update_settings reads the body as text (not JSON: a JSON string), so a 2xx without a body (204)
// succeeds and caches the payload; other statuses give "Gagal update settings: {compact body}".
#pragma once

#include <string>

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::settings {

// masjid_name, masjid_address, contact_phone, zakat_fitrah_amount: each a required JSON string.
const road::RecordTable& settings_record();
// The record read from any JSON value, as its written form (refusals carry the reader's text).
Result<json> read_settings(const json& value);
// Compact JSON with the keys in field order: the request body and the cached text.
std::string settings_text(const json& record);
// The cached text read back: JSON with nothing but blanks, tabs, CR and LF after the value and no
// key twice in any object, read as the record.
Result<json> read_settings_text(const std::string& text);

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::settings
