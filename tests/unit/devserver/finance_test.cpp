// The stand-in's settings, charity boxes and report workbook, against a server started
// in-process with an in-memory database.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "report_workbook.hpp"
#include "server.hpp"
#include "stand_in.hpp"

namespace {

using nlohmann::json;

using sorvek::devserver::testing::Reply;

class FinanceRoutesTest : public sorvek::devserver::testing::StandInTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp runs. The date matters to the report test, which enters a box
    // count and expects it in the figures for month=12&year=2025.
    now = 1'765'000'000;  // 2025-12-06
    StandInTest::SetUp();
  }

  // One sign-in per account and test (a second one would wait for approval).
  const std::string& token(const std::string& role) {
    // The returned reference points into the map and stays valid when tokens for other roles are
    // added later, since std::map does not move its elements.
    auto it = tokens.find(role);
    if (it != tokens.end()) return it->second;
    static const std::map<std::string, std::string> emails{{"super_admin", "admin@sorvek.test"},
                                                           {"bendahara", "bendahara@sorvek.test"},
                                                           {"sekretaris", "sekretaris@sorvek.test"},
                                                           {"petugas_zakat", "zakat@sorvek.test"}};
    // An unknown role makes at() throw std::out_of_range, so a misspelt role fails the test
    // instead of sending a request with an empty token.
    return tokens[role] = token_for(emails.at(role));
  }

  // GoogleTest builds a new fixture object for each test, so cached tokens never carry over from
  // one test to the next.
  std::map<std::string, std::string> tokens;
};

// Compared as a whole object, so an extra, missing or retyped key fails the tests that use it. The
// zakat amount is a string here, not a number.
const json kSeededSettings = {{"masjid_name", "Masjid Al-Ikhlas"},
                              {"masjid_address", "Jl. Merdeka No. 17, Kelurahan Sukamaju, Kota Bandung"},
                              {"contact_phone", "081234567890"},
                              {"zakat_fitrah_amount", "45000"}};

TEST_F(FinanceRoutesTest, EveryRoleReadsTheSettingsAndOnlyTheSuperAdminChangesThem) {
  for (const char* role : {"super_admin", "bendahara", "sekretaris", "petugas_zakat"}) {
    Reply r = get("/settings", token(role));
    EXPECT_EQ(r.status, 200) << role;
    EXPECT_EQ(r.body["data"]["settings"], kSeededSettings) << role;
  }
  EXPECT_EQ(get("/settings", "").status, 401);

  // Differs from the seed in all four keys. The empty address is deliberate: it is accepted and
  // comes back as an empty string, not as null or a missing key.
  json changed = {{"masjid_name", "Masjid Baiturrahman"},
                  {"masjid_address", ""},
                  {"contact_phone", "0227654321"},
                  {"zakat_fitrah_amount", "50000"}};
  // Sends the same body that the super admin saves below, so the 403 can only come from the role
  // and not from the values.
  for (const char* role : {"bendahara", "sekretaris", "petugas_zakat"}) {
    EXPECT_EQ(send_text("PUT", "/settings", changed.dump(), token(role)).status, 403) << role;
  }
  Reply saved = send_text("PUT", "/settings", changed.dump(), token("super_admin"));
  ASSERT_EQ(saved.status, 200) << saved.body;
  EXPECT_TRUE(saved.body["message"].is_string());
  EXPECT_EQ(saved.body["data"]["settings"], changed);
  // Reads again through another account to show that the change was stored, not merely echoed in
  // the reply to the PUT.
  EXPECT_EQ(get("/settings", token("bendahara")).body["data"]["settings"], changed);
}

TEST_F(FinanceRoutesTest, SettingsThatBreakARuleAreRefusedFieldByFieldWithTheTrueReasonAndNothingChanges) {
  struct Case {
    json body;
    const char* field;
    const char* message;
  };
  // The smallest body that raises no errors of its own. Each case changes one key of it, which is
  // why exactly one refused field can be demanded below.
  const json ok = {{"masjid_name", "Masjid"}, {"zakat_fitrah_amount", "1"}};
  // Works on a copy, so one case's bad value does not leak into the next. A key absent from the
  // base, such as contact_phone, is added.
  auto with = [&](const char* key, const json& value) {
    json body = ok;
    body[key] = value;
    return body;
  };
  // The rows fix which reason wins when several could apply: "-12.5" is reported as negative, not
  // as having a separator, while a lone "-" counts as a non-digit. The number 40000 is refused for
  // its type, although the text "40000" would hold only digits. A null message means the field
  // must be refused but its wording is left open.
  const Case cases[] = {
      {with("masjid_name", "  "), "masjid_name", "Nama masjid wajib diisi."},
      {with("zakat_fitrah_amount", "-5000"), "zakat_fitrah_amount", "Ketetapan zakat fitrah tidak boleh negatif."},
      {with("zakat_fitrah_amount", "-12.5"), "zakat_fitrah_amount", "Ketetapan zakat fitrah tidak boleh negatif."},
      {with("zakat_fitrah_amount", "12.500"), "zakat_fitrah_amount",
       "Ketetapan zakat fitrah harus bilangan bulat, tanpa titik atau koma."},
      {with("zakat_fitrah_amount", "40,000"), "zakat_fitrah_amount",
       "Ketetapan zakat fitrah harus bilangan bulat, tanpa titik atau koma."},
      {with("zakat_fitrah_amount", "1e5"), "zakat_fitrah_amount", "Ketetapan zakat fitrah hanya boleh berisi angka."},
      {with("zakat_fitrah_amount", "-"), "zakat_fitrah_amount", "Ketetapan zakat fitrah hanya boleh berisi angka."},
      {with("zakat_fitrah_amount", ""), "zakat_fitrah_amount", "Ketetapan zakat fitrah wajib diisi."},
      {with("zakat_fitrah_amount", 40000), "zakat_fitrah_amount", "Ketetapan Zakat Fitrah harus berupa teks."},
      {with("contact_phone", "abc"), "contact_phone", "Kontak DKM hanya boleh berisi angka."},
      {with("contact_phone", "0812.3456"), "contact_phone", "Kontak DKM hanya boleh berisi angka."},
      {with("contact_phone", "+"), "contact_phone", "Kontak DKM hanya boleh berisi angka."},
      {with("masjid_address", 7), "masjid_address", nullptr},
  };
  for (const auto& c : cases) {
    Reply r = send_text("PUT", "/settings", c.body.dump(), token("super_admin"));
    EXPECT_EQ(r.status, 422) << c.body;
    ASSERT_TRUE(r.body["errors"].contains(c.field)) << r.body;
    EXPECT_EQ(r.body["errors"].size(), 1u) << r.body;
    if (c.message) {
      EXPECT_EQ(r.body["errors"][c.field][0], c.message) << c.body;
    }
  }
  // A body that is valid JSON but not an object gets 400, as there is no field to hang a 422
  // message on.
  EXPECT_EQ(send_text("PUT", "/settings", "[1, 2]", token("super_admin")).status, 400);
  // Runs after all the refusals, so a partial write by any one of them would show up here.
  EXPECT_EQ(get("/settings", token("super_admin")).body["data"]["settings"], kSeededSettings);
}

TEST_F(FinanceRoutesTest, APhoneIsKeptWithoutTheSpacesAndDashesThatGroupItsDigits) {
  // Spaces and dashes go, a leading plus stays: "+62 22-765 4321" is kept as "+62227654321". A
  // plus with no digits is refused in the test above.
  for (const auto& [typed, kept] :
       {std::pair{"0812-3456 7890", "081234567890"}, std::pair{"+62 22-765 4321", "+62227654321"}}) {
    json body = {{"masjid_name", "Masjid"}, {"contact_phone", typed}, {"zakat_fitrah_amount", "45000"}};
    Reply r = send_text("PUT", "/settings", body.dump(), token("super_admin"));
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(r.body["data"]["settings"]["contact_phone"], kept);
    EXPECT_EQ(get("/settings", token("bendahara")).body["data"]["settings"]["contact_phone"], kept);
  }
}

TEST_F(FinanceRoutesTest, TheBoxListHoldsFiveBoxesForTheTreasuryAndTheZakatOfficers) {
  Reply r = get("/tromol", token("petugas_zakat"));
  ASSERT_EQ(r.status, 200) << r.body;
  const json& boxes = r.body["data"]["tromolBoxes"];
  ASSERT_EQ(boxes.size(), 5u);
  int inactive = 0, without_location = 0, qris = 0;
  for (const json& box : boxes) {
    for (const char* key : {"id", "name", "qr_code", "status", "created_at"}) {
      EXPECT_TRUE(box[key].is_string()) << key << " in " << box;
    }
    // The key has to be present even when the box has no location; the value is then null, which
    // the count below relies on.
    EXPECT_TRUE(box.contains("location")) << box;
    // Each comparison adds 0 or 1, so the three counters tally matching boxes. The rfind call with
    // position 0 only matches a code that starts with "QRIS".
    inactive += box["status"] == "inactive";
    without_location += box["location"].is_null();
    qris += box["qr_code"].get<std::string>().rfind("QRIS", 0) == 0;
  }
  EXPECT_EQ(inactive, 1);
  EXPECT_EQ(without_location, 1);
  EXPECT_EQ(qris, 1);

  EXPECT_EQ(get("/tromol", token("super_admin")).status, 200);
  EXPECT_EQ(get("/tromol", token("bendahara")).status, 200);
  EXPECT_EQ(get("/tromol", token("sekretaris")).status, 403);
  EXPECT_EQ(get("/tromol", "").status, 401);
}

TEST_F(FinanceRoutesTest, ACountedAmountBecomesAnUnverifiedInfaqTromolEntryOfTheCashBook) {
  json boxes = get("/tromol", token("petugas_zakat")).body["data"]["tromolBoxes"];
  json active, inactive;
  // Keeps the last box of each kind; every status other than "active" lands in the second
  // variable.
  for (const json& b : boxes) (b["status"] == "active" ? active : inactive) = b;
  std::string id = active["id"];

  Reply r = send_text("POST", "/tromol/" + id + "/input", R"({"amount": 250000})", token("petugas_zakat"));
  ASSERT_EQ(r.status, 201) << r.body;
  const json& entry = r.body["data"];
  EXPECT_EQ(entry["type"], "in");
  EXPECT_EQ(entry["category"], "infaq_tromol");
  EXPECT_EQ(entry["amount"], 250000.0);
  // Compares the whole object, so the entry may carry only the id and name of its box, without its
  // code or status.
  EXPECT_EQ(entry["tromol_box"], (json{{"id", id}, {"name", active["name"]}}));
  EXPECT_EQ(entry["user"]["name"], "Dewi Lestari");
  EXPECT_TRUE(entry["verified_at"].is_null());

  json listed = get("/kas?category=infaq_tromol", token("bendahara")).body["data"]["transactions"];
  ASSERT_FALSE(listed["items"].empty());
  EXPECT_EQ(listed["items"][0]["id"], entry["id"]) << "the newest entry of its category";

  // The amount is valid in these three requests, so each status has one cause: an inactive box
  // gives 422, an unknown one 404, and a role without access 403.
  EXPECT_EQ(send_text("POST", "/tromol/" + inactive["id"].get<std::string>() + "/input", R"({"amount": 1000})",
                      token("bendahara"))
                .status,
            422);
  EXPECT_EQ(send_text("POST", "/tromol/unknown/input", R"({"amount": 1000})", token("bendahara")).status, 404);
  EXPECT_EQ(send_text("POST", "/tromol/" + id + "/input", R"({"amount": 1000})", token("sekretaris")).status, 403);
  // Zero, negative, text, fraction, too large and missing. They go to an active box as super
  // admin, so neither the box nor the role can be the reason for the refusal.
  for (const char* body : {R"({"amount": 0})", R"({"amount": -5})", R"({"amount": "abc"})", R"({"amount": 1.5})",
                           R"({"amount": 1000000000})", R"({})"}) {
    Reply refused = send_text("POST", "/tromol/" + id + "/input", body, token("super_admin"));
    EXPECT_EQ(refused.status, 422) << body;
    EXPECT_TRUE(refused.body["errors"].contains("amount")) << body;
  }
}

TEST_F(FinanceRoutesTest, TheReportSumsTheMonthFromTheCashBook) {
  const std::string month = "/laporan?month=12&year=2025";
  // Taken before the new entry so that the test can check the difference. It then holds whatever
  // the seeded entries of December add up to.
  json before = get(month, token("bendahara")).body["data"];
  ASSERT_TRUE(before["summary"].is_object()) << before;
  json summary = get("/kas/summary?month=12&year=2025", token("bendahara")).body["data"]["summary"];
  EXPECT_EQ(before["summary"], summary) << "the report and the cash book agree";

  std::string id;
  json boxes = get("/tromol", token("bendahara")).body["data"]["tromolBoxes"];
  for (const json& b : boxes) {
    if (b["status"] == "active") id = b["id"].get<std::string>();
  }
  ASSERT_EQ(send_text("POST", "/tromol/" + id + "/input", R"({"amount": 123000})", token("bendahara")).status, 201);
  json after = get(month, token("super_admin")).body["data"];
  EXPECT_EQ(after["summary"]["pemasukan_bulan_ini"].get<double>(),
            before["summary"]["pemasukan_bulan_ini"].get<double>() + 123000);
  // The category lines must add up to the month's income exactly, while the tromol line only has
  // to reach 123000, since earlier box entries may already be in it.
  double tromol = 0, income = 0;
  for (const json& line : after["breakdown"]["pemasukan"]) {
    income += line["total"].get<double>();
    if (line["category"] == "infaq_tromol") tromol = line["total"];
  }
  EXPECT_GE(tromol, 123000.0);
  EXPECT_EQ(income, after["summary"]["pemasukan_bulan_ini"].get<double>());
  EXPECT_TRUE(after["breakdown"]["pengeluaran"].is_array());

  // A month without entries still answers, with empty arrays and a zero sum instead of nulls or an
  // error.
  json empty = get("/laporan?month=1&year=2001", token("bendahara")).body["data"];
  EXPECT_EQ(empty["breakdown"], (json{{"pemasukan", json::array()}, {"pengeluaran", json::array()}}));
  EXPECT_EQ(empty["summary"]["pemasukan_bulan_ini"], 0.0);

  // Months just outside 1 to 12, a two-digit year and a missing year are all refused rather than
  // replaced by a default.
  for (const char* query : {"month=13&year=2025", "month=0&year=2025", "month=12&year=25", "month=12"}) {
    EXPECT_EQ(get(std::string("/laporan?") + query, token("bendahara")).status, 422) << query;
  }
  EXPECT_EQ(get(month, token("petugas_zakat")).status, 403);
  EXPECT_EQ(get(month, token("sekretaris")).status, 403);
}

TEST_F(FinanceRoutesTest, TheExportAnswersAWorkbookOfTheMonth) {
  // Uses the HTTP client directly because the answer is a binary file and its headers matter,
  // whereas the get helper hands back a JSON body.
  httplib::Client cli("127.0.0.1", port);
  auto r = cli.Get("/api/laporan/export?month=12&year=2025", headers(token("bendahara")));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  // The opening bytes of a ZIP entry, which is what an xlsx file is inside. The explicit length
  // keeps the comparison at exactly four bytes.
  EXPECT_EQ(r->body.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_NE(r->get_header_value("Content-Disposition").find("Laporan_12_2025.xlsx"), std::string::npos);

  auto refused = cli.Get("/api/laporan/export?month=13&year=2025", headers(token("bendahara")));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 422);
  auto forbidden = cli.Get("/api/laporan/export?month=12&year=2025", headers(token("sekretaris")));
  ASSERT_TRUE(forbidden);
  EXPECT_EQ(forbidden->status, 403);
}

TEST(ReportWorkbook, IsAZipPackageWithTheTwoSheets) {
  // The figures agree with one another: 1,500,000 in less 400,000 out leaves 1,100,000, and the
  // two entries carry those same amounts.
  sorvek::devserver::MonthReport report;
  report.month = 3;
  report.year = 2025;
  report.masjid_name = "Masjid Al-Ikhlas";
  report.pemasukan_bulan_ini = 1'500'000;
  report.pengeluaran_bulan_ini = 400'000;
  report.saldo_akhir_bulan = 1'100'000;
  report.saldo_total_kas = 9'000'000;
  report.pemasukan = {{"infaq_tromol", 1'500'000}};
  report.entries = {{"2025-03-07", "in", "infaq_tromol", "tunai", "Kotak Jumat", 1'500'000},
                    {"2025-03-09", "out", "operasional", "transfer", "Listrik", 400'000}};
  std::string file = sorvek::devserver::report_workbook(report);
  ASSERT_GT(file.size(), 1000u);
  EXPECT_EQ(file.substr(0, 4), std::string("PK\x03\x04", 4));
  // Entry names stand uncompressed in the package's directory.
  for (const char* part :
       {"xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/styles.xml"}) {
    EXPECT_NE(file.find(part), std::string::npos) << part;
  }
  // An empty month is a workbook too.
  EXPECT_EQ(sorvek::devserver::report_workbook({}).substr(0, 2), "PK");
}

TEST(ReportWorkbook, CategoryLabelsReadAsThePagesShowThem) {
  using sorvek::devserver::category_label;
  // "infaq" has a label of its own. The other two follow from the key, with underscores turned
  // into spaces and each word capitalised, and an empty category reads as a dash.
  EXPECT_EQ(category_label("infaq"), "Infaq / Sedekah");
  EXPECT_EQ(category_label("infaq_tromol"), "Infaq Tromol");
  EXPECT_EQ(category_label("biaya_lain_lain"), "Biaya Lain Lain");
  EXPECT_EQ(category_label(""), "-");
}

}  // namespace
