// The zakat records as the server sends them and as the cache keeps them: payers (muzakki),
// recipients (mustahiq), their short forms for the choice lists, and the receipt and distribution
// entries. Each is a field table (road/record_table.h): every field optional, a short array allowed,
// a value of the wrong kind fails the whole record.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "road/record_table.h"

namespace sorvek::zakat {

using json = nlohmann::json;

// A receipt (penerimaan) or a distribution (penyaluran): the same nine fields, the fourth being
// donatur_name or mustahiq_name.
enum class Book { Receipts, Distributions };

const road::RecordTable& muzakki_record();          // "struct Muzakki", table muzakki
const road::RecordTable& mustahiq_record();         // "struct Mustahiq", table mustahiq
const road::RecordTable& simple_muzakki_record();   // "struct SimpleMuzakki" {id, name}
const road::RecordTable& simple_mustahiq_record();  // "struct SimpleMustahiq" {id, name, ashnaf}
const road::RecordTable& entry_record(Book book);   // "struct ZakatReceipt" / "struct ZakatDistribution"

// The cache column of is_active: true 1, false 0, an integer as it is, anything else 1.
std::int64_t is_active_column(const json& is_active);

const std::string& muzakki_insert();
const std::string& mustahiq_insert();
const std::string& muzakki_select();
const std::string& mustahiq_select();
const std::string& entry_insert(Book book);
// The cached entries that are not voided, by effective date in the given direction, then newest.
std::string entry_select(Book book, bool ascending);

}  // namespace sorvek::zakat
