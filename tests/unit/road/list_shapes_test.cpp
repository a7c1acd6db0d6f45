/*
 * Checks the readers of list replies directly, without starting a host or a server. Page metas,
 * item responses and id and name pairs may each come as an object or as an array read by position.
 * The struct names passed in reappear in the error texts, which are compared whole. The last check
 * builds the page that stands for an empty cache.
 */
#include <gtest/gtest.h>

#include "road/list_shapes.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

struct MetaCase {
  json value;
  bool ok;
  std::string error;
};

TEST(ListShapes, PageMetaReading) {
  // An unknown key such as `per_page` is ignored. Numbers must be JSON integers within i32, so
  // `1.0` fails, and so does 3000000000, which is above 2147483647.
  const std::vector<MetaCase> cases = {
      {json{{"current_page", 2}, {"last_page", 3}, {"total", 30}, {"per_page", 10}}, true, ""},
      {json::array({1, 1, 0}), true, ""},
      {json{{"current_page", 1.0}, {"last_page", 1}, {"total", 1}}, false,
       "invalid type: floating point `1.0`, expected i32"},
      {json{{"current_page", 1}, {"last_page", 1}, {"total", 3000000000LL}}, false,
       "invalid value: integer `3000000000`, expected i32"},
      {json{{"current_page", 1}, {"total", 1}}, false, "missing field `last_page`"},
      {json{{"current_page", "1"}, {"last_page", 1}, {"total", 1}}, false, "invalid type: string \"1\", expected i32"},
      {json::array({1, 1}), false, "invalid length 2, expected struct AgendaMeta with 3 elements"},
  };
  for (const auto& c : cases) {
    auto r = read_page_meta(c.value, "struct AgendaMeta");
    EXPECT_EQ(r.ok(), c.ok) << c.value.dump();
    if (!c.ok) {
      EXPECT_EQ(r.error_text(), c.error);
    }
  }
}

TEST(ListShapes, ItemsResponsesAndPairs) {
  // Stands in for a record's reader and accepts what it is given, so the failures below come from
  // the response's own shape.
  auto pass = [](const json& v) -> Result<json> { return v; };
  auto r = read_items_response(json{{"items", json::array({1})}}, "struct InventarisResponse", "struct InventarisMeta",
                               pass);
  EXPECT_EQ(r.error_text(), "missing field `meta`");
  r = read_items_response(json::array({json::array()}), "struct AgendaResponse", "struct AgendaMeta", pass);
  EXPECT_EQ(r.error_text(), "invalid length 1, expected struct AgendaResponse with 2 elements");
  r = read_items_response(json{{"items", json::array({1, 2})}, {"meta", json::array({1, 2, 3})}},
                          "struct AgendaResponse", "struct AgendaMeta", pass);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->items.size(), 2u);
  EXPECT_EQ(r->meta, (PageMeta{1, 2, 3}));

  // A missing name or a short array is filled with empty texts, but a present value of the wrong
  // type, null included, fails, as does a third element.
  EXPECT_EQ(read_ref_pair(json{{"id", "7"}}, "struct UserInfo").value(), (RefPair{"7", ""}));
  EXPECT_EQ(read_ref_pair(json::array({"7"}), "struct UserInfo").value(), (RefPair{"7", ""}));
  EXPECT_EQ(read_ref_pair(json::array(), "struct UserInfo").value(), (RefPair{"", ""}));
  EXPECT_FALSE(read_ref_pair(json{{"id", 7}}, "struct UserInfo").ok());
  EXPECT_FALSE(read_ref_pair(json{{"id", "7"}, {"name", nullptr}}, "struct UserInfo").ok());
  EXPECT_FALSE(read_ref_pair(json::array({"1", "2", "3"}), "struct UserInfo").ok());
  // No rows still count as one page, so `last_page` is 1 while `total` is 0.
  EXPECT_EQ(paged_list(json::array(), cached_meta(0)).dump(),
            R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})");
}

}  // namespace
}  // namespace sorvek::testing
