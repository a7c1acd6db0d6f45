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
  std::vector<std::string> ids(const std::string& table) { return rows("SELECT id FROM " + table + " ORDER BY id"); }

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
