// A host with its own fake server and database for each cash-book test, and a reader of the cache
// table so tests check what was really written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/sql.h"
#include "support/host_fixture.h"

namespace sorvek::testing {

// A full entry as a server sends it, with a key the record does not have.
inline const json kEntry = json::parse(R"({
  "id": "k1", "type": "in", "category": "infaq", "amount": 150000, "payment_method": "tunai",
  "notes": "Infaq Jumat", "donatur_id": "d1", "donatur": {"id": "dX", "name": "Hamba Allah"},
  "tromol_box_id": "t1", "tromol_box": ["tX", "Kotak Utama"], "created_by": "u1",
  "user": {"id": "u1", "name": "Siti"}, "verified_at": null, "verified_by": null, "verifier": null,
  "status": "pending", "effective_date": "2026-03-01", "created_at": "2026-03-01 10:00:00",
  "updated_at": "2026-03-01 10:05:00", "deleted_at": null, "extra": {"x": 1}})");

// kEntry's cache row, every column in table order.
inline const std::string kEntryRow =
    "k1|in|infaq|150000.000000|tunai|Infaq Jumat|d1|Hamba Allah|t1|Kotak Utama|u1|Siti|NULL|NULL|"
    "NULL|pending|2026-03-01|2026-03-01 10:00:00|2026-03-01 10:05:00|NULL";

// kEntry as the front end gets it: twenty keys, nested records as {id, name}.
inline const json kEntryAnswer = json::parse(R"({
  "id": "k1", "type": "in", "category": "infaq", "amount": 150000.0, "payment_method": "tunai",
  "notes": "Infaq Jumat", "donatur_id": "d1", "donatur": {"id": "dX", "name": "Hamba Allah"},
  "tromol_box_id": "t1", "tromol_box": {"id": "tX", "name": "Kotak Utama"}, "created_by": "u1",
  "user": {"id": "u1", "name": "Siti"}, "verified_at": null, "verified_by": null, "verifier": null,
  "status": "pending", "effective_date": "2026-03-01", "created_at": "2026-03-01 10:00:00",
  "updated_at": "2026-03-01 10:05:00", "deleted_at": null})");

inline const char* kAllColumns =
    "id, type, category, amount, payment_method, notes, donatur_id, donatur_name, tromol_box_id, "
    "tromol_box_name, created_by, creator_name, verified_at, verified_by, verifier_name, status, "
    "effective_date, created_at, updated_at, deleted_at";

class KasTest : public HostTest {
 protected:
  std::vector<std::string> cached_ids() { return rows("SELECT id FROM kas_transactions ORDER BY id"); }

  std::vector<std::string> cached_row(const std::string& id) {
    return rows(std::string("SELECT ") + kAllColumns + " FROM kas_transactions WHERE id = '" + id + "'");
  }

  // A cached entry with the four NOT NULL columns and the given times.
  void cache_entry(const std::string& id, const std::string& created_at = "2026-01-01 08:00:00",
                   const std::string& deleted_at = "NULL") {
    exec(
        "INSERT INTO kas_transactions (id, type, category, amount, created_by, created_at, "
        "deleted_at) VALUES ('" +
        id + "', 'in', 'infaq', 1000, 'u1', " + (created_at == "NULL" ? "NULL" : "'" + created_at + "'") + ", " +
        (deleted_at == "NULL" ? "NULL" : "'" + deleted_at + "'") + ")");
  }

  static std::vector<std::string> ids_of(const json& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.at("id").get<std::string>());
    return out;
  }
};

}  // namespace sorvek::testing
