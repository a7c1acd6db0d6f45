// The stand-in's dashboard figures: periods, the cash book behind them, and what each role gets.
#include "stand_in.hpp"

namespace {

using namespace sorvek::devserver::testing;

class DashboardRouteTest : public StandInTest {
 protected:
  json figures(const std::string& token, const std::string& range = "this_month") {
    Reply r = get("/dashboard?range=" + range, token);
    EXPECT_EQ(r.status, 200) << r.body;
    return r.body["data"];
  }
};

TEST_F(DashboardRouteTest, PeriodsNestAndTheChartCoversTheLastSixMonths) {
  std::string admin = token_for("admin@sorvek.test");
  json week = figures(admin, "this_week"), month = figures(admin), year = figures(admin, "this_year");
  for (const char* key : {"pemasukan_bulan_ini", "pengeluaran_bulan_ini", "total_zakat"}) {
    EXPECT_LE(week[key].get<double>(), month[key].get<double>()) << key;
    EXPECT_LE(month[key].get<double>(), year[key].get<double>()) << key;
  }
  EXPECT_GT(year["pemasukan_bulan_ini"].get<double>(), 0) << "the seed has income this year";
  EXPECT_EQ(week["total_saldo"], year["total_saldo"]) << "the balance is not a period figure";

  json chart = month["chart_data"];
  ASSERT_EQ(chart.size(), 6u);
  EXPECT_EQ(chart[0]["name"], "Feb");
  EXPECT_EQ(chart[5]["name"], "Jul");
  EXPECT_EQ(chart[5]["pemasukan"], month["pemasukan_bulan_ini"]);
  EXPECT_EQ(chart[5]["pengeluaran"], month["pengeluaran_bulan_ini"]);

  json recent = month["recent_transactions"];
  ASSERT_EQ(recent.size(), 5u);
  EXPECT_GT(month["stats"]["kas_count"].get<int>(), 10);
  for (const auto& row : recent) {
    EXPECT_TRUE(row["type"] == "in" || row["type"] == "out") << row;
    EXPECT_TRUE(row["transaction_date"].is_string()) << row;
  }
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
  ASSERT_EQ(added.status, 201) << added.body;
  json after = figures(admin, "this_week");
  EXPECT_EQ(after["pemasukan_bulan_ini"].get<double>(), before["pemasukan_bulan_ini"].get<double>() + 125000);
  EXPECT_EQ(after["total_saldo"].get<double>(), before["total_saldo"].get<double>() + 125000);
  EXPECT_EQ(after["stats"]["kas_count"].get<int>(), before["stats"]["kas_count"].get<int>() + 1);
  EXPECT_EQ(after["recent_transactions"][0]["id"], added.body["data"]["id"]);

  ASSERT_EQ(send("DELETE", "/kas/" + added.body["data"]["id"].get<std::string>(), nullptr, admin).status, 200);
  EXPECT_EQ(figures(admin, "this_week"), before);
}

TEST_F(DashboardRouteTest, EachRoleGetsOnlyTheFiguresOfItsOwnPages) {
  struct Case {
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

}  // namespace
