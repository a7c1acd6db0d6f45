/*
 * Runs small JSON texts through the record tables' readers and checks either members of the record
 * that comes back or a piece of the failure text. Value kinds are covered by one table of cases,
 * where each row names a reader built at namespace scope and a shared loop parses, reads and
 * compares. Later tests cover what that loop cannot show: exact member counts, the written form of
 * a float, reading whole lists, and the integer that an is_active value turns into.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ground/serde.h"
#include "zakat/records.h"

namespace sorvek::zakat {
namespace {

using Reader = std::function<Result<json>(const json&)>;

// The lambda keeps a reference to the table, not a copy, so the table must outlive the returned
// reader.
Reader reader(const road::RecordTable& table) {
  return [&table](const json& v) { return table.read(v); };
}

// Built during static initialization, so the record functions must work before a test has set
// anything up.
const Reader kMuzakki = reader(muzakki_record());
const Reader kMustahiq = reader(mustahiq_record());
const Reader kSimpleMustahiq = reader(simple_mustahiq_record());
const Reader kSimpleMuzakki = reader(simple_muzakki_record());
const Reader kReceipt = reader(entry_record(Book::Receipts));
const Reader kDistribution = reader(entry_record(Book::Distributions));

struct KindCase {
  const char* name;
  // Points at one of the namespace-scope readers, which outlive the case table.
  const Reader* read;
  const char* input;
  bool accepted;
  const char* expected;  // a member the written record must hold, or a part of the failure text
};

// A missing member and a null one are different inputs: without jumlah_tanggungan the record gets
// 0, while null is refused. The number must be written as an integer within 32 bits, so 2147483647
// passes, 2147483648 fails, and 2.0 and 1e2 fail although their values are whole. Arrays fill
// fields by position: two elements set id and name and leave the rest at their defaults, while one
// element more than there are fields is refused.
TEST(ZakatRecords, ValueKindsAreAcceptedOrRefusedByTheirField) {
  const KindCase cases[] = {
      {"empty object", &kMuzakki, "{}", true, R"({"jumlah_tanggungan":0,"is_active":null,"phone":null})"},
      {"numeric id", &kMuzakki, R"({"id":5})", false, "expected a string"},
      {"text id", &kMuzakki, R"({"id":"5"})", true, R"({"id":"5"})"},
      {"tanggungan -1", &kMuzakki, R"({"jumlah_tanggungan":-1})", true, R"({"jumlah_tanggungan":-1})"},
      {"tanggungan max", &kMuzakki, R"({"jumlah_tanggungan":2147483647})", true, R"({"jumlah_tanggungan":2147483647})"},
      {"tanggungan above 32 bits", &kMuzakki, R"({"jumlah_tanggungan":2147483648})", false, "i32"},
      {"tanggungan 2.0", &kMuzakki, R"({"jumlah_tanggungan":2.0})", false, "i32"},
      {"tanggungan 1e2", &kMuzakki, R"({"jumlah_tanggungan":1e2})", false, "i32"},
      {"tanggungan digits text", &kMuzakki, R"({"jumlah_tanggungan":"3"})", false, "i32"},
      {"tanggungan null", &kMuzakki, R"({"jumlah_tanggungan":null})", false, "i32"},
      {"is_active object kept", &kMuzakki, R"({"is_active":{"b":1,"a":2}})", true, R"({"is_active":{"a":2,"b":1}})"},
      {"is_active text kept", &kMuzakki, R"({"is_active":"ya"})", true, R"({"is_active":"ya"})"},
      {"phone null", &kMuzakki, R"({"phone":null})", true, R"({"phone":null})"},
      {"phone number", &kMuzakki, R"({"phone":812})", false, "expected a string"},
      {"unknown and other-case keys skipped", &kMuzakki, R"({"email":"x","Name":"A"})", true, R"({"name":""})"},
      {"array of two", &kMuzakki, R"(["m1","Ahmad"])", true, R"({"id":"m1","name":"Ahmad","rt":null})"},
      {"array of eleven", &kMuzakki, R"(["a","b","L",1,null,null,null,null,1,null,"x"])", false,
       "fewer elements in array"},
      {"array with text tanggungan", &kMuzakki, R"(["a","b","L","3"])", false, "i32"},
      {"number for a record", &kMuzakki, "7", false, "struct Muzakki"},
      {"null for a record", &kMustahiq, "null", false, "struct Mustahiq"},
      {"mustahiq ashnaf null", &kMustahiq, R"({"ashnaf":null})", false, "expected a string"},
      {"simple mustahiq ashnaf null", &kSimpleMustahiq, R"({"id":"s","ashnaf":null})", true, R"({"ashnaf":null})"},
      {"simple mustahiq ashnaf missing", &kSimpleMustahiq, R"({"id":"s"})", true, R"({"ashnaf":null,"name":""})"},
      {"simple muzakki keeps id and name", &kSimpleMuzakki, R"({"id":"m","name":"A","phone":"1"})", true,
       R"({"id":"m","name":"A"})"},
      {"simple muzakki numeric id", &kSimpleMuzakki, R"({"id":1})", false, "expected a string"},
      {"simple muzakki text", &kSimpleMuzakki, R"("m")", false, "struct SimpleMuzakki"},
      {"receipt integer amount", &kReceipt, R"({"id":"r1","amount":150000})", true,
       R"({"id":"r1","amount":150000.0,"notes":null})"},
      {"receipt without id", &kReceipt, R"({})", true, R"({"id":"","amount":null})"},
      {"receipt null id", &kReceipt, R"({"id":null})", false, "expected a string"},
      {"receipt numeric id", &kReceipt, R"({"id":3})", false, "expected a string"},
      {"receipt amount text", &kReceipt, R"({"id":"r","amount":"150000"})", false, "f64"},
      {"receipt array of three", &kReceipt, R"(["r1",null,"2024-05-01"])", true,
       R"({"id":"r1","transaction_no":null,"effective_date":"2024-05-01"})"},
      {"receipt array of ten", &kReceipt, R"(["r",null,null,null,null,null,null,null,null,null])", false,
       "fewer elements in array"},
      {"receipt from a text", &kReceipt, R"("r")", false, "struct ZakatReceipt"},
      {"distribution takes mustahiq_name", &kDistribution, R"({"donatur_name":"A","mustahiq_name":"B"})", true,
       R"({"mustahiq_name":"B"})"},
      {"distribution from null", &kDistribution, "null", false, "struct ZakatDistribution"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = (*c.read)(json::parse(c.input));
    // Stops at the first wrong outcome, because the branches below read either the record or the
    // error text and need to know which one exists.
    ASSERT_EQ(r.ok(), c.accepted) << (r.ok() ? r->dump() : r.error_text());
    if (c.accepted) {
      const json expected = json::parse(c.expected);
      // Members outside the expected object are ignored here, so an extra field would pass
      // unnoticed; the next test counts them.
      for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(r->contains(it.key())) << it.key();
        // Numbers compare by value, so 150000 would equal 150000.0 here.
        EXPECT_EQ(r->at(it.key()), it.value()) << it.key();
      }
    } else {
      EXPECT_NE(r.error_text().find(c.expected), std::string::npos) << r.error_text();
    }
  }
}

TEST(ZakatRecords, WrittenRecordsCarryEveryFieldAndNoOther) {
  // The input holds just an unknown key, so the ten members counted below come from defaults.
  auto m = muzakki_record().read(json::parse(R"({"email":"x"})"));
  ASSERT_TRUE(m.ok());
  const json& written = *m;
  EXPECT_EQ(written.size(), 10u);
  EXPECT_FALSE(written.contains("email"));
  EXPECT_TRUE(written.at("is_active").is_null());

  auto receipt = entry_record(Book::Receipts).read(json::parse(R"({"id":"r","amount":0})"));
  ASSERT_TRUE(receipt.ok());
  auto text = receipt->dump();
  // Checked on the dumped text because a comparison of values cannot tell 0 from 0.0.
  EXPECT_NE(text.find(R"("amount":0.0)"), std::string::npos) << text;
  EXPECT_EQ(receipt->size(), 9u);
}

// The bad id sits between two good elements, so neither a good start nor a good end yields a
// partial list. A single object is refused as a list even though it would read as one record.
TEST(ZakatRecords, OneFailingElementFailsTheWholeList) {
  auto list = muzakki_record().read_list(json::parse(R"([{"id":"a"},{"id":2},{"id":"c"}])"));
  ASSERT_FALSE(list.ok());
  EXPECT_NE(list.error_text().find("expected a string"), std::string::npos);
  auto not_a_list = muzakki_record().read_list(json::parse(R"({"id":"a"})"));
  ASSERT_FALSE(not_a_list.ok());
  EXPECT_NE(not_a_list.error_text().find("a sequence"), std::string::npos);
}

// Booleans become 1 or 0, and integers that fit a signed 64-bit column keep their value, negatives
// included. The other inputs give 1, even those that look like zero: the text "0", 0.0 and an
// empty array. 18446744073709551615 is an integer but too large for the column, so it gives 1 as
// well.
TEST(ZakatRecords, IsActiveColumnFollowsTheBindingRule) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"true", 1}, {"false", 0}, {"1", 1},   {"0", 0},   {"5", 5},  {"-1", -1},
      {"null", 1}, {"\"0\"", 1}, {"1.0", 1}, {"0.0", 1}, {"[]", 1}, {"18446744073709551615", 1},
  };
  for (const auto& [input, column] : cases) {
    EXPECT_EQ(is_active_column(json::parse(input)), column) << input;
  }
}

}  // namespace
}  // namespace sorvek::zakat
