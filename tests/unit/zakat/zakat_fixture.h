// A host with its own fake server and database for each zakat test, and small readers of the
// cache tables so tests check what was really written.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cache.h"
#include "db/sql.h"
#include "road/list_shapes.h"
#include "support/host_fixture.h"

namespace sorvek::testing {

class ZakatTest : public HostTest {
 protected:
  // Every row of a query, each column as text ("NULL" for null), joined by "|".
  std::vector<std::string> rows(const std::string& sql) {
    auto r = pool().fetch_all(sql);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
    std::vector<std::string> out;
    if (!r) return out;
    for (const auto& row : *r) {
      std::string line;
      for (const auto& v : row.values()) {
        if (!line.empty()) line += "|";
        if (std::holds_alternative<db::Null>(v))
          line += "NULL";
        else if (auto* i = std::get_if<std::int64_t>(&v))
          line += std::to_string(*i);
        else if (auto* d = std::get_if<double>(&v))
          line += std::to_string(*d);
        else
          line += std::get<std::string>(v);
      }
      out.push_back(line);
    }
    return out;
  }

  std::vector<std::string> ids(const std::string& table) { return rows("SELECT id FROM " + table + " ORDER BY id"); }

  void exec(const std::string& sql) {
    auto r = pool().execute(sql);
    ASSERT_TRUE(r.ok()) << r.error_text();
  }

  // Waits for the detached cache writes of the receipt and distribution lists.
  void wait_cache_writes() {
    auto writes = host->app().managed_state<db::BackgroundWrites>();
    ASSERT_TRUE(writes);
    ASSERT_TRUE(writes->wait_idle(std::chrono::seconds(10)));
  }

  static std::vector<std::string> ids_of(const json& list) {
    std::vector<std::string> out;
    for (const auto& r : list) out.push_back(r.at("id").get<std::string>());
    return out;
  }
};

}  // namespace sorvek::testing
