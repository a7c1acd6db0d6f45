// The zakat records as the server sends them and as the cache keeps them: payers (Muzakki),
// recipients (Mustahiq), their short forms for the choice lists, and the receipt and distribution
// entries. Each has a reader (object by key, or array by field order; a value of the wrong kind
// fails the whole record), a writer, and for the cached ones the row bindings and the row reader.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/cache.h"
#include "db/sql.h"
#include "lib/list_shapes.h"
#include "lib/result.h"

namespace sorvek::zakat {

using json = nlohmann::json;

struct Muzakki {
  std::string id;
  std::string name;
  std::string jenis_kelamin;
  std::int32_t jumlah_tanggungan = 0;
  std::optional<std::string> phone;
  std::optional<std::string> alamat;
  std::optional<std::string> rt;
  std::optional<std::string> rw;
  json is_active;  // kept as the server sent it; null when absent
  std::optional<std::string> created_at;
};

struct Mustahiq {
  std::string id;
  std::string name;
  std::string ashnaf;
  std::optional<std::string> address;
  std::optional<std::string> description;
  std::optional<std::string> created_at;
};

struct SimpleMustahiq {
  std::string id;
  std::string name;
  std::optional<std::string> ashnaf;
};

// A receipt (penerimaan) or a distribution (penyaluran): the same nine fields, the fourth being
// donatur_name or mustahiq_name.
enum class Book { Receipts, Distributions };

struct ZakatEntry {
  std::string id;
  std::optional<std::string> transaction_no;
  std::optional<std::string> effective_date;
  std::optional<std::string> party_name;  // donatur_name or mustahiq_name
  std::optional<std::string> category;
  std::optional<double> amount;
  std::optional<std::string> notes;
  std::optional<std::string> status;
  std::optional<std::string> created_at;
};

Result<Muzakki> read_muzakki(const json& value);
Result<Mustahiq> read_mustahiq(const json& value);
Result<SimpleMustahiq> read_simple_mustahiq(const json& value);
// SimpleMuzakki is the shared {id, name} pair ("struct SimpleMuzakki").
Result<RefPair> read_simple_muzakki(const json& value);
Result<ZakatEntry> read_entry(Book book, const json& value);

json to_json(const Muzakki& m);
json to_json(const Mustahiq& m);
json to_json(const SimpleMustahiq& m);
json to_json(Book book, const ZakatEntry& e);

// The cache column of is_active: true 1, false 0, an integer as it is, anything else 1.
std::int64_t is_active_column(const json& is_active);

// Row bindings of the insert statements below, in their parameter order.
db::SqlRowValues cache_row(const Muzakki& m);
db::SqlRowValues cache_row(const Mustahiq& m);
db::SqlRowValues cache_row(const ZakatEntry& e);

// Cached rows back into records (as their JSON replies).
Result<json> muzakki_from_row(const db::SqlRow& row);
Result<json> mustahiq_from_row(const db::SqlRow& row);
Result<json> entry_from_row(Book book, const db::SqlRow& row);

extern const std::string kMuzakkiInsert;
extern const std::string kMustahiqInsert;
extern const std::string kMuzakkiSelect;
extern const std::string kMustahiqSelect;
const std::string& entry_insert(Book book);
// The cached entries that are not voided, by effective date in the given direction, then newest.
std::string entry_select(Book book, bool ascending);

}  // namespace sorvek::zakat
