// The stand-in's dashboard figures: periods, the cash book behind them, and what each role gets.
#include "stand_in.hpp"

namespace {

using namespace sorvek::devserver::testing;

class DashboardRouteTest : public StandInTest {
 protected:
  // Fetches the dashboard as the given user and returns its data part. The status is checked with
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  json figures(const std::string& token, const std::string& range = "this_month") {
    Reply r = get("/dashboard?range=" + range, token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"];
  }
};

TEST_F(DashboardRouteTest, PeriodsNestAndTheChartCoversTheLastSixMonths) {
  std::string admin = token_for("admin@sorvek.test");
  // Three requests at the same fixed moment. The fixture's clock stands in July; at the start of
  // another month, a week reaching back into the previous one could exceed the month's figure.
  json week = figures(admin, "this_week"), month = figures(admin), year = figures(admin, "this_year");
  for (const char* key : {"pemasukan_bulan_ini", "pengeluaran_bulan_ini", "total_zakat"}) {
    // Despite bulan_ini (this month) in their names, these keys carry the figures of the requested
    // range.
    EXPECT_LE(week[key].get<double>(), month[key].get<double>()) << key;
    EXPECT_LE(month[key].get<double>(), year[key].get<double>()) << key;
  }
  EXPECT_GT(year["pemasukan_bulan_ini"].get<double>(), 0) << "the seed has income this year";
  EXPECT_EQ(week["total_saldo"], year["total_saldo"]) << "the balance is not a period figure";

  json chart = month["chart_data"];
  // Oldest month first, the current one last: index 0 is February and index 5 is July, whose bars
  // must equal the month's own figures.
  ASSERT_EQ(chart.size(), 6u);
  EXPECT_EQ(chart[0]["name"], "Feb");
  EXPECT_EQ(chart[5]["name"], "Jul");
  EXPECT_EQ(chart[5]["pemasukan"], month["pemasukan_bulan_ini"]);
  EXPECT_EQ(chart[5]["pengeluaran"], month["pengeluaran_bulan_ini"]);

  json recent = month["recent_transactions"];
  // The list stops at five although the month has more than ten cash entries.
  ASSERT_EQ(recent.size(), 5u);
  EXPECT_GT(month["stats"]["kas_count"].get<int>(), 10);
  for (const auto& row : recent) {
    EXPECT_TRUE(row["type"] == "in" || row["type"] == "out") << row;
    EXPECT_TRUE(row["transaction_date"].is_string()) << row;
  }
  // Dates written year first sort correctly as text, so a string comparison is enough.
  EXPECT_GE(recent[0]["transaction_date"].get<std::string>(), recent[4]["transaction_date"].get<std::string>())
      << "latest first";

  EXPECT_EQ(get("/dashboard?range=kemarin", admin).status, 422);
  EXPECT_EQ(get("/dashboard", admin).body["data"]["range"], "this_month");
  EXPECT_EQ(get("/dashboard", "").status, 401);
}

TEST_F(DashboardRouteTest, CashEntriesMoveTheFiguresAndDeletedOnesDropOut) {
  std::string admin = token_for("admin@sorvek.test");
  json before = figures(admin, "this_week");
  Reply added = send("POST", "/kas",
                     json{{"type", "in"},
                          {"category", "infaq"},
                          {"amount", 125000},
                          {"payment_method", "tunai"},
                          {"notes", "Infaq Jumat"}},
                     admin);
  // The test cannot go on without the new entry, whose id is needed for the delete below.
  ASSERT_EQ(added.status, 201) << added.body;
  json after = figures(admin, "this_week");
  EXPECT_EQ(after["pemasukan_bulan_ini"].get<double>(), before["pemasukan_bulan_ini"].get<double>() + 125000);
  EXPECT_EQ(after["total_saldo"].get<double>(), before["total_saldo"].get<double>() + 125000);
  EXPECT_EQ(after["stats"]["kas_count"].get<int>(), before["stats"]["kas_count"].get<int>() + 1);
  EXPECT_EQ(after["recent_transactions"][0]["id"], added.body["data"]["id"]);

  ASSERT_EQ(send("DELETE", "/kas/" + added.body["data"]["id"].get<std::string>(), nullptr, admin).status, 200);
  // Comparing the whole reply catches a deleted entry that lingers in any figure, count, chart
  // month or list. It works because the clock has not moved since the first reading.
  EXPECT_EQ(figures(admin, "this_week"), before);
}

TEST_F(DashboardRouteTest, EachRoleGetsOnlyTheFiguresOfItsOwnPages) {
  struct Case {
    // The flags say which groups of figures the account's role must see; for the other groups the
    // keys must be absent, not zero.
    const char* email;
    bool cash, zakat, inventory;
  };
  const Case cases[] = {
      {"admin@sorvek.test", true, true, true},
      {"bendahara@sorvek.test", true, true, false},
      {"zakat@sorvek.test", false, true, false},
      {"sekretaris@sorvek.test", false, false, true},
  };
  json zakat;
  for (const auto& c : cases) {
    json d = figures(token_for(c.email));
    // True for the zakat officer's row alone, so the counts checked after the loop are those given
    // to a role without cash access.
    if (c.zakat && !c.cash) zakat = d["stats"]["zakat"];
    EXPECT_EQ(d.contains("total_saldo"), c.cash) << c.email;
    EXPECT_EQ(d.contains("chart_data"), c.cash) << c.email;
    EXPECT_EQ(d["stats"].contains("kas_count"), c.cash) << c.email;
    EXPECT_EQ(d.contains("total_zakat"), c.zakat) << c.email;
    EXPECT_EQ(d["stats"].contains("zakat"), c.zakat) << c.email;
    EXPECT_EQ(d["stats"].contains("inventaris"), c.inventory) << c.email;
  }
  EXPECT_EQ(zakat["total_muzakki"], 24);
  EXPECT_EQ(zakat["total_mustahiq"], 14);
}

// In a mosque at UTC+7 an entry made in the first hours of a day is still the evening before in
// UTC: it belongs to the local day and month everywhere (its own date, the dashboard's latest
// entries, its period and chart month, the month's report), while its moment stays UTC.
TEST_F(DashboardRouteTest, AnEntryBelongsToTheMosquesLocalDayAndMonth) {
  now = 1'796'059'800;  // 2026-11-30 17:30 UTC: 1 December, 00:30 in Jakarta
  // The sign-in follows the restart, because the token must come from the server that now runs
  // with the Jakarta zone.
  restart(kAdminKey, "Asia/Jakarta");
  std::string admin = token_for("admin@sorvek.test");
  auto add = [&](int amount) {
    Reply r = send("POST", "/kas",
                   json{{"type", "in"},
                        {"category", "infaq"},
                        {"amount", amount},
                        {"payment_method", "tunai"},
                        {"notes", "Infaq subuh"}},
                   admin);
    EXPECT_EQ(r.status, 201) << r.body;
    return r.body["data"];
  };
  auto reported = [&](int month) {
    Reply r = get("/laporan?month=" + std::to_string(month) + "&year=2026", admin);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"]["summary"]["pemasukan_bulan_ini"].get<double>();
  };

  // Read before anything is added: the seed may already have income in these months, so the checks
  // below compare differences.
  const double november = reported(11), december = reported(12);
  const double this_month = figures(admin)["pemasukan_bulan_ini"].get<double>();
  json first = add(111000);
  // The same moment in two forms: the effective date is local (+7 hours, so 1 December), while
  // created_at stays in UTC on 30 November.
  EXPECT_EQ(first["effective_date"], "2026-12-01");
  EXPECT_EQ(first["created_at"], "2026-11-30 17:30:00");
  // An entry filed by its UTC date would have raised November instead of December.
  EXPECT_EQ(reported(11), november);
  EXPECT_EQ(reported(12), december + 111000);
  json month = figures(admin);
  EXPECT_EQ(month["pemasukan_bulan_ini"].get<double>(), this_month + 111000);
  EXPECT_EQ(month["recent_transactions"][0]["transaction_date"], "2026-12-01");
  EXPECT_EQ(month["chart_data"][5]["name"], "Des");
  EXPECT_EQ(month["chart_data"][5]["pemasukan"], month["pemasukan_bulan_ini"]);

  now = 1'797'533'520;  // 2026-12-17 18:52 UTC: 18 December, 01:52 in Jakarta
  // The clock has jumped about seventeen days, far past the life of an idle session, so a new
  // token is needed.
  admin = token_for("admin@sorvek.test");
  json second = add(222000);
  EXPECT_EQ(second["effective_date"], "2026-12-18");
  EXPECT_EQ(figures(admin, "this_week")["recent_transactions"][0]["transaction_date"], "2026-12-18");
  // Both entries count for December: 111000 + 222000 = 333000 on top of the first reading.
  EXPECT_EQ(reported(12), december + 333000);
}

}  // namespace
