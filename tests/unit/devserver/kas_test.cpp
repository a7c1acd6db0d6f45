// The stand-in server's cash book: list filters, month figures, new entries, verification and
// deletion with their roles, against a fresh in-memory seed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "server.hpp"
#include "stand_in.hpp"

namespace {

using nlohmann::json;

using sorvek::devserver::testing::Reply;

// Drives the cash book routes over HTTP with JSON bodies and checks status codes and reply fields.
// SetUp brings up the base fixture first and then takes one token for the administrator and one
// for the treasurer, which the tests share. page reads a list and record posts an entry, so a
// typical test records something and then reads the list, the totals or the month figures to see
// its effect. The clock member now decides the timestamps the server writes, so the expected times
// are exact texts.
class KasRoutesTest : public sorvek::devserver::testing::StandInTest {
 protected:
  void SetUp() override {
    StandInTest::SetUp();
    admin = token_for("admin@sorvek.test");
    treasurer = token_for("bendahara@sorvek.test");
  }

  // Returns the object holding items and meta, not the bare list. A status other than 200 is
  // reported but does not stop the test, so a failure here may be followed by others in the
  // caller.
  json page(const std::string& query, const std::string& token) {
    Reply r = get("/kas?" + query, token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"]["transactions"];
  }

  Reply record(const json& entry, const std::string& token) { return send("POST", "/kas", entry, token); }

  std::string admin, treasurer;
};

// A complete, valid entry. Tests copy it and change one field, so a refusal can be put down to
// that field alone.
const json kIncome = {
    {"type", "in"}, {"category", "infaq"}, {"amount", 100000}, {"payment_method", "qris"}, {"notes", "Infaq Jumat"}};

TEST_F(KasRoutesTest, TheSeedFillsSeveralPagesOfEveryCategoryWithFullEntries) {
  json first = page("", treasurer);
  // Ten entries is the page size when per_page is absent; the 25 or more entries checked below
  // therefore need at least three pages.
  EXPECT_EQ(first["items"].size(), 10u);
  EXPECT_EQ(first["meta"]["current_page"], 1);
  EXPECT_GE(first["meta"]["last_page"], 3);

  // The checks on front and back further down hold only while the whole seed fits in this one page
  // of 100.
  json all = page("per_page=100", treasurer)["items"];
  EXPECT_GE(all.size(), 25u);
  std::set<std::string> categories;
  int verified = 0;
  for (const auto& e : all) {
    categories.insert(e["category"].get<std::string>());
    EXPECT_TRUE(e["id"].is_string());
    EXPECT_TRUE(e["type"] == "in" || e["type"] == "out") << e;
    EXPECT_TRUE(e["amount"].is_number()) << e;
    // An exact count of keys: adding a field to an entry's reply, or dropping one, must be matched
    // here.
    EXPECT_EQ(e.size(), 20u) << e;
    EXPECT_TRUE(e["user"].is_object()) << e;
    EXPECT_EQ(e["user"]["id"], e["created_by"]);
    EXPECT_TRUE(e["deleted_at"].is_null());
    // The stamp and the verifier go together: both are set or both are null.
    if (!e["verified_at"].is_null()) {
      ++verified;
      EXPECT_EQ(e["verifier"]["id"], e["verified_by"]) << e;
    } else {
      EXPECT_TRUE(e["verifier"].is_null()) << e;
    }
  }
  EXPECT_EQ(categories, (std::set<std::string>{"zakat_fitrah", "zakat_maal", "infaq", "infaq_tromol", "operasional",
                                               "gaji", "lainnya"}));
  // The seed must hold verified and pending entries alike, or one branch of the loop above would
  // go untested.
  EXPECT_GT(verified, 0);
  EXPECT_LT(verified, static_cast<int>(all.size()));
  // Newest first: the seed spans the six months before now.
  EXPECT_GT(all.front()["created_at"].get<std::string>(), "2024-06-25");
  // Timestamps compare as text because they run from year to second with fixed widths. A bare date
  // sorts before any time on that day, so the oldest entry must fall between 1 and 14 January.
  EXPECT_LT(all.back()["created_at"].get<std::string>(), "2024-01-15");
  EXPECT_GT(all.back()["created_at"].get<std::string>(), "2024-01-01");
}

TEST_F(KasRoutesTest, TheListFiltersByKindCategoryAndNoteAndSortsBothWays) {
  for (const char* type : {"in", "out"}) {
    json items = page(std::string("per_page=100&type=") + type, admin)["items"];
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(items.empty()) << type;
    for (const auto& e : items) EXPECT_EQ(e["type"], type);
  }
  json gaji = page("per_page=100&category=gaji", admin)["items"];
  ASSERT_FALSE(gaji.empty());
  for (const auto& e : gaji) EXPECT_EQ(e["category"], "gaji");
  // A kind that does not exist is no filter; a search is taken literally.
  EXPECT_EQ(page("type=semua", admin)["meta"]["total"], page("", admin)["meta"]["total"]);
  json listrik = page("search=listrik", admin);
  EXPECT_GT(listrik["meta"]["total"], 0);
  for (const auto& e : listrik["items"]) {
    EXPECT_NE(e["notes"].get<std::string>().find("listrik"), std::string::npos);
  }
  // %25%25 decodes to two percent signs, which as a LIKE pattern would match any note; zero hits
  // show they were searched for as plain characters.
  EXPECT_EQ(page("search=%25%25", admin)["meta"]["total"], 0);

  json newest = page("per_page=100", admin)["items"];
  json oldest = page("per_page=100&sort=terlama", admin)["items"];
  ASSERT_EQ(newest.size(), oldest.size());
  // Comparing the two ends is enough to show the reversal, as both lists hold the whole book.
  EXPECT_EQ(newest.front()["id"], oldest.back()["id"]);
  EXPECT_EQ(page("page=2&sort=terlama", admin)["meta"]["current_page"], 2);
}

TEST_F(KasRoutesTest, ANewEntryIsPendingRecordedByTheUserAndHeadsTheList) {
  Reply r = record(kIncome, treasurer);
  ASSERT_EQ(r.status, 201) << r.body;
  EXPECT_TRUE(r.body["message"].is_string());
  json e = r.body["data"];
  EXPECT_EQ(e["type"], "in");
  // The amount was sent as an integer; the JSON library compares integers and floating-point
  // numbers by value, so either form passes.
  EXPECT_EQ(e["amount"], 100000.0);
  EXPECT_EQ(e["payment_method"], "qris");
  EXPECT_EQ(e["created_by"], "2");
  EXPECT_EQ(e["user"], (json{{"id", "2"}, {"name", "Siti Rahmawati"}}));
  EXPECT_EQ(e["created_at"], "2024-07-03 09:46:40");
  // No effective date was sent, so it falls back to the day of the server's clock.
  EXPECT_EQ(e["effective_date"], "2024-07-03");
  EXPECT_EQ(e["status"], "pending");
  EXPECT_TRUE(e["verified_at"].is_null());
  // The entry carries the current clock time, so it sorts ahead of the seed, which lies in the
  // past.
  EXPECT_EQ(page("", admin)["items"][0]["id"], e["id"]);

  // The payment method may be left out and becomes "tunai"; an unknown one such as "cek" is
  // refused in the next test.
  json without_method = kIncome;
  without_method.erase("payment_method");
  EXPECT_EQ(record(without_method, admin).body["data"]["payment_method"], "tunai");
}

TEST_F(KasRoutesTest, BadEntriesAreRefusedFieldByField) {
  // Builds a variant of the valid entry. A null value removes the key, so the nullptr cases below
  // test a missing field, not a field sent as null.
  auto with = [](const char* key, json value) {
    json e = kIncome;
    if (value.is_null()) {
      e.erase(key);
    } else {
      e[key] = value;
    }
    return e;
  };
  const struct {
    json entry;
    const char* field;
  } cases[] = {
      {with("type", nullptr), "type"},         {with("type", "masuk"), "type"},
      {with("category", nullptr), "category"}, {with("category", "gaji"), "category"},  // an expense category on income
      {with("amount", nullptr), "amount"},     {with("amount", 0), "amount"},
      {with("amount", -5), "amount"},          {with("amount", 1'000'000'000), "amount"},
      {with("amount", "banyak"), "amount"},    {with("payment_method", "cek"), "payment_method"},
      {with("notes", nullptr), "notes"},       {with("notes", "   "), "notes"},
  };
  // Taken before the refusals, so the total at the end shows whether any of them left a row
  // behind.
  std::int64_t before = page("", admin)["meta"]["total"];
  for (const auto& c : cases) {
    Reply r = record(c.entry, admin);
    EXPECT_EQ(r.status, 422) << c.entry;
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.entry << r.body;
  }
  // The largest accepted amount, one below the refused 1'000'000'000. It is also the single entry
  // that the final count allows for.
  EXPECT_EQ(record(with("amount", 999'999'999), admin).status, 201);
  // A body that is not a JSON object gets 400, whether it parses, like the array, or not, like the
  // lone brace; 422 is for objects with bad fields.
  EXPECT_EQ(send_text("POST", "/kas", "[1]", admin).status, 400);
  EXPECT_EQ(send_text("POST", "/kas", "{", admin).status, 400);
  EXPECT_EQ(page("", admin)["meta"]["total"], before + 1);
}

TEST_F(KasRoutesTest, VerifyingStampsTheVerifierOnce) {
  std::string id = record(kIncome, treasurer).body["data"]["id"];
  // Moves the clock from 09:46:40 to 09:47:40, so that the verification time can be told from the
  // creation time.
  now += 60;
  Reply r = send_text("PUT", "/kas/" + id + "/verify", "", admin);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.body["data"]["id"], id);
  EXPECT_EQ(r.body["data"]["verified_at"], "2024-07-03 09:47:40");
  EXPECT_EQ(r.body["data"]["verified_by"], "1");
  EXPECT_EQ(r.body["data"]["verifier"], (json{{"id", "1"}, {"name", "Ahmad Fauzi"}}));
  EXPECT_EQ(r.body["data"]["status"], "verified");

  // 422 and not 403: the treasurer's role is accepted, and the refusal comes from the entry being
  // verified already.
  EXPECT_EQ(send_text("PUT", "/kas/" + id + "/verify", "", treasurer).status, 422);
  EXPECT_EQ(send_text("PUT", "/kas/no-such-id/verify", "", treasurer).status, 404);
}

TEST_F(KasRoutesTest, OnlyTheAdministratorDeletesAndADeletedEntryIsGone) {
  std::string id = record(kIncome, treasurer).body["data"]["id"];
  EXPECT_EQ(send_text("DELETE", "/kas/" + id, "", treasurer).status, 403);
  // Read after the refused deletion, while the entry is still counted, so the real one must lower
  // it by exactly one.
  std::int64_t total = page("", admin)["meta"]["total"];

  Reply r = send_text("DELETE", "/kas/" + id, "", admin);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_TRUE(r.body["message"].is_string());
  EXPECT_EQ(page("", admin)["meta"]["total"], total - 1);
  EXPECT_NE(page("", admin)["items"][0]["id"], id);
  EXPECT_EQ(send_text("DELETE", "/kas/" + id, "", admin).status, 404);
  // A deleted entry answers as an unknown one to verification too, not as one in the wrong state.
  EXPECT_EQ(send_text("PUT", "/kas/" + id + "/verify", "", admin).status, 404);
}

TEST_F(KasRoutesTest, TheCashBookIsForTreasurersAndTheAdministratorOnly) {
  for (const char* email : {"sekretaris@sorvek.test", "zakat@sorvek.test"}) {
    std::string token = token_for(email);
    // 403 means a signed-in user without the role, while the calls without a token below get 401.
    EXPECT_EQ(get("/kas", token).status, 403) << email;
    EXPECT_EQ(get("/kas/summary?month=7&year=2024", token).status, 403) << email;
    EXPECT_EQ(record(kIncome, token).status, 403) << email;
  }
  EXPECT_EQ(get("/kas", "").status, 401);
  EXPECT_EQ(record(kIncome, "").status, 401);
}

TEST_F(KasRoutesTest, TheMonthSummaryAddsUpTheMonthAndTheBalanceUpToItsEnd) {
  auto summary = [&](const std::string& query) {
    Reply r = get("/kas/summary?" + query, treasurer);
    EXPECT_EQ(r.status, 200) << query << r.body;
    return r.body["data"]["summary"];
  };
  // The seed may have July entries of its own, so the test compares figures before and after its
  // two entries instead of expecting fixed sums.
  json before = summary("month=7&year=2024");
  for (const char* key : {"pemasukan_bulan_ini", "pengeluaran_bulan_ini", "saldo_akhir_bulan", "saldo_total_kas"}) {
    EXPECT_TRUE(before[key].is_number()) << key;
  }
  // A leading zero is accepted up to two digits; "007" is among the refused queries below.
  EXPECT_EQ(summary("month=07&year=2024"), before);

  ASSERT_EQ(record(kIncome, treasurer).status, 201);
  json expense = {{"type", "out"}, {"category", "operasional"}, {"amount", 40000}, {"notes", "Air"}};
  ASSERT_EQ(record(expense, treasurer).status, 201);
  json after = summary("month=7&year=2024");
  auto delta = [&](const char* key) { return after[key].get<double>() - before[key].get<double>(); };
  EXPECT_EQ(delta("pemasukan_bulan_ini"), 100000);
  EXPECT_EQ(delta("pengeluaran_bulan_ini"), 40000);
  // 100000 in less 40000 out. The amounts are whole numbers, so the double arithmetic is exact.
  EXPECT_EQ(delta("saldo_akhir_bulan"), 60000);
  EXPECT_EQ(delta("saldo_total_kas"), 60000);
  // The month's closing figure is only that month's income less its expenses; saldo_total_kas is
  // the one that carries earlier months.
  EXPECT_EQ(after["saldo_akhir_bulan"].get<double>(),
            after["pemasukan_bulan_ini"].get<double>() - after["pengeluaran_bulan_ini"].get<double>());

  // Before the first entry everything is zero; a past month's balance leaves later entries out.
  EXPECT_EQ(summary("month=1&year=2023"), (json{{"pemasukan_bulan_ini", 0.0},
                                                {"pengeluaran_bulan_ini", 0.0},
                                                {"saldo_akhir_bulan", 0.0},
                                                {"saldo_total_kas", 0.0}}));
  EXPECT_NE(summary("month=6&year=2024")["saldo_total_kas"], after["saldo_total_kas"]);

  // Out of range, empty, trailing letters, wrong number of digits and a missing parameter are all
  // refused rather than replaced by a default.
  for (const char* bad : {"month=13&year=2024", "month=0&year=2024", "month=&year=2024", "month=1a&year=2024",
                          "month=007&year=2024", "month=7&year=24", "month=7&year=20245", "year=2024", "month=7"}) {
    Reply r = get(std::string("/kas/summary?") + bad, treasurer);
    EXPECT_EQ(r.status, 422) << bad;
    EXPECT_TRUE(r.body["message"].is_string()) << bad;
  }
}

}  // namespace
