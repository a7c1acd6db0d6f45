// The inventory family on the shared record tests, and the list replies only its record has.
#include "support/record_family_tests.h"

namespace sorvek::testing {
namespace {

SORVEK_RECORD_FAMILY_SUITES(Inventaris, inventaris_family());

// Only the first shape is marked true: the array under items with meta beside it at the top level.
// The shared wrapping puts an altered record in a good list, so the quantity alone decides the
// last two cases.
TEST_P(RecordLists, TheInventoryListIsReadFromItsOwnPlace) {
  const Family& f = GetParam();
  std::string one_item = json::array({f.record("r1", "2024-01-01 00:00:00")}).dump();
  json fraction = f.record("r1", "2024-01-01 00:00:00");
  // The double is dumped as 5.0, not 5, so the reply really carries a fraction.
  fraction["quantity"] = 5.0;
  json digits = f.record("r1", "2024-01-01 00:00:00");
  digits["quantity"] = "5";
  expect_shapes_of_r1(
      f,
      {
          {"items and meta at the top", 200, R"({"items":)" + one_item + R"(,"meta":)" + kMeta + "}", true},
          {"data null", 200, R"({"data":null})", false},
          {"data holds the array, meta beside it", 200, R"({"data":)" + one_item + R"(,"meta":)" + kMeta + "}", false},
          {"quantity 5.0", 200, f.wrap(json::array({fraction}).dump(), kMeta), false},
          {"quantity as text", 200, f.wrap(json::array({digits}).dump(), kMeta), false},
      });
}

// The first call fills the cache with i1 while the server answers; the odd row then joins it
// behind the client's back.
TEST_P(RecordLists, OfflineACachedQuantityThatIsNoIntegerIsLeftOutNotFatal) {
  const Family& f = GetParam();
  json record = f.record("i1", "2024-03-01 08:00:00");
  server->on("GET", f.path, FakeReply{200, f.wrap(json::array({record}).dump(), kMeta)});
  ASSERT_TRUE(call(f.list, {{"params", ""}}).ok());
  // A row this client never writes.
  exec(
      "INSERT INTO inventaris (id, item_name, category, quantity, condition, source) "
      "VALUES ('odd', 'X', 'aset', 'banyak', 'baik', 'beli')");
  // From here the list can only come from the cache, which holds both rows.
  server->stop();
  auto items = call(f.list, {{"params", ""}});
  ASSERT_TRUE(items.ok()) << items.error_text();
  EXPECT_EQ(items->at("items"), json::array({record}));
}

}  // namespace
}  // namespace sorvek::testing
