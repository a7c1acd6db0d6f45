// A record family of the REST + cache road (inventory, agenda): the two differ only in their path,
// record, table and texts, so one set of tests (record_family_tests.h) runs for each.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "db/sql.h"
#include "support/host_fixture.h"

namespace sorvek::testing {

struct Family {
  std::string noun;  // as the failure texts name it
  std::string list, create, update, remove;
  std::string path;       // on the server, after the base URL
  std::string table;      // in the cache
  std::string key_order;  // the cache path's order column
  int fields;
  // A valid record with the given id and the cache path's order value.
  json (*record)(const std::string& id, const std::string& order_value);
  // A list reply holding `items` and `meta` where the family's list reads them.
  std::string (*wrap)(const std::string& items, const std::string& meta);
  // A cache row with the given id and order value.
  std::string (*insert_row)(const std::string& id, const std::string& order_value);
};

// gtest names a case's family by its noun.
inline void PrintTo(const Family& family, std::ostream* out) { *out << family.noun; }

inline json inventory_item(const std::string& id, const std::string& created_at) {
  return json{{"id", id},
              {"item_code", "INV-0001"},
              {"item_name", "Kipas"},
              {"category", "aset"},
              {"quantity", 4},
              {"condition", "baik"},
              {"location", nullptr},
              {"source", "beli"},
              {"source_details", nullptr},
              {"notes", nullptr},
              {"created_at", created_at}};
}

inline json agenda_entry(const std::string& id, const std::string& start_time) {
  return json{{"id", id},
              {"title", "Kajian"},
              {"description", nullptr},
              {"start_time", start_time},
              {"end_time", nullptr},
              {"location", "Ruang Utama"},
              {"type", "kajian"},
              {"speaker_name", nullptr},
              {"status", "terjadwal"},
              {"created_at", "2024-01-01 00:00:00"}};
}

inline const Family& inventaris_family() {
  static const Family family = {
      "inventaris",
      "list_inventaris",
      "create_inventaris",
      "update_inventaris",
      "delete_inventaris",
      "/api/inventaris",
      "inventaris",
      "created_at",
      11,
      inventory_item,
      [](const std::string& items, const std::string& meta) {
        return R"({"data":{"items":)" + items + R"(,"meta":)" + meta + "}}";
      },
      [](const std::string& id, const std::string& created_at) {
        return "INSERT INTO inventaris (id, item_name, category, quantity, condition, source, "
               "created_at) VALUES ('" +
               id + "', 'Cached', 'aset', 1, 'baik', 'beli', '" + created_at + "')";
      }};
  return family;
}

inline const Family& agenda_family() {
  static const Family family = {"agenda",
                                "list_agenda",
                                "create_agenda",
                                "update_agenda",
                                "delete_agenda",
                                "/api/agenda",
                                "agenda",
                                "start_time",
                                10,
                                agenda_entry,
                                [](const std::string& items, const std::string& meta) {
                                  return R"({"data":{"agendas":{"items":)" + items + R"(,"meta":)" + meta + "}}}";
                                },
                                [](const std::string& id, const std::string& start_time) {
                                  return "INSERT INTO agenda (id, title, start_time, type, status) VALUES ('" + id +
                                         "', 'Cached', '" + start_time + "', 'kajian', 'terjadwal')";
                                }};
  return family;
}

class RecordsTest : public HostTest, public ::testing::WithParamInterface<Family> {
 protected:
  std::vector<std::string> ids(const std::string& table) {
    auto r = pool().fetch_all("SELECT id FROM " + table + " ORDER BY id");
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
    std::vector<std::string> out;
    if (!r) return out;
    for (const auto& row : *r) out.push_back(std::get<std::string>(row.values().at(0)));
    return out;
  }

  static std::vector<std::string> ids_of(const json& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.at("id").get<std::string>());
    return out;
  }
};

}  // namespace sorvek::testing
