// The dashboard's figures for a period: cash from the cash book, zakat collected from the zakat
// receipts, counts of payers, recipients and inventory items.
//
// Every role may ask; each gets the figures its own pages may show. Cash figures go to the
// treasury roles, zakat figures also to the zakat officer, inventory figures to the secretary and
// the super administrator. What a role may not see stays out of the reply.
//
// Periods are calendar periods of the mosque's local days (store.hpp): the week from Monday, the
// month from its first day, the year from 1 January, each up to today (a later date counts in
// none).
#include <array>
#include <chrono>
#include <ctime>

#include "kas.hpp"
#include "records.hpp"
#include "routes.hpp"

namespace sorvek::devserver {

namespace {

constexpr int kChartMonths = 6;
constexpr int kRecentEntries = 5;
constexpr std::array<const char*, 12> kMonthShort = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                                     "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};

bool has_role(const Session& s, std::initializer_list<std::string_view> roles) {
  for (auto role : roles) {
    if (s.user.role == role) return true;
  }
  return false;
}

std::string ymd(int year, int month, int day) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

// The first day of the period (YYYY-MM-DD), or nothing for an unknown range.
std::optional<std::string> period_start(const std::string& range, std::int64_t now) {
  std::tm today = local_time(now);
  if (range == "this_week") {
    // Counted in calendar days, not in 24-hour steps, which a change of clocks would upset.
    using namespace std::chrono;
    const sys_days day = year_month_day{year{today.tm_year + 1900}, month{static_cast<unsigned>(today.tm_mon + 1)},
                                        std::chrono::day{static_cast<unsigned>(today.tm_mday)}};
    const year_month_day monday{day - days{(today.tm_wday + 6) % 7}};
    return ymd(static_cast<int>(monday.year()), static_cast<int>(static_cast<unsigned>(monday.month())),
               static_cast<int>(static_cast<unsigned>(monday.day())));
  }
  if (range == "this_month") return ymd(today.tm_year + 1900, today.tm_mon + 1, 1);
  if (range == "this_year") return ymd(today.tm_year + 1900, 1, 1);
  return std::nullopt;
}

// A one-value query; a period query binds its first and last day to ?1 and ?2.
double scalar(Db& db, const std::string& sql, const std::string& from = "", const std::string& to = "") {
  auto q = db.prepare(sql);
  if (!from.empty()) q.bind_all(from, to);
  q.step();
  return q.is_null(0) ? 0.0 : q.real(0);
}

constexpr const char* kLive = "deleted_at IS NULL";

json cash_figures(Db& db, const std::string& from, std::int64_t now) {
  const std::string today = format_date(now);
  json d;
  d["total_saldo"] = scalar(db, std::string("SELECT SUM(CASE type WHEN 'in' THEN amount ELSE -amount "
                                            "END) FROM kas_entries WHERE ") +
                                    kLive);
  d["pemasukan_bulan_ini"] = scalar(db,
                                    std::string("SELECT SUM(amount) FROM kas_entries WHERE type = 'in' AND "
                                                "effective_date BETWEEN ?1 AND ?2 AND ") +
                                        kLive,
                                    from, today);
  d["pengeluaran_bulan_ini"] = scalar(db,
                                      std::string("SELECT SUM(amount) FROM kas_entries WHERE type = 'out' AND "
                                                  "effective_date BETWEEN ?1 AND ?2 AND ") +
                                          kLive,
                                      from, today);

  json recent = json::array();
  auto q = db.prepare(std::string("SELECT id, category, type, amount, effective_date FROM "
                                  "kas_entries WHERE ") +
                      kLive + " ORDER BY effective_date DESC, created_at DESC, rowid DESC LIMIT " +
                      std::to_string(kRecentEntries));
  while (q.step()) {
    recent.push_back(json{{"id", q.text(0)},
                          {"category", q.text(1)},
                          {"type", q.text(2)},
                          {"amount", q.real(3)},
                          {"transaction_date", q.text(4)}});
  }
  d["recent_transactions"] = recent;

  // The current month and the five before it, oldest first.
  json chart = json::array();
  std::tm now_tm = local_time(now);
  int year = now_tm.tm_year + 1900, month = now_tm.tm_mon + 1;
  auto month_sum = db.prepare(std::string("SELECT SUM(CASE type WHEN 'in' THEN amount END), "
                                          "SUM(CASE type WHEN 'out' THEN amount END) FROM "
                                          "kas_entries WHERE substr(effective_date, 1, 7) = ?1 "
                                          "AND ") +
                              kLive);
  for (int back = kChartMonths - 1; back >= 0; --back) {
    int m = month - back, y = year;
    while (m < 1) {
      m += 12;
      --y;
    }
    month_sum.bind_all(ymd(y, m, 1).substr(0, 7));
    month_sum.step();
    chart.push_back(json{{"name", kMonthShort[static_cast<std::size_t>(m - 1)]},
                         {"pemasukan", month_sum.is_null(0) ? 0.0 : month_sum.real(0)},
                         {"pengeluaran", month_sum.is_null(1) ? 0.0 : month_sum.real(1)}});
    month_sum.reset();
  }
  d["chart_data"] = chart;
  return d;
}

void dashboard(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  Session session = require_session(ctx, req);
  std::string range = query_param(req, "range");
  if (range.empty()) range = "this_month";
  std::int64_t now = ctx.clock();
  auto from = period_start(range, now);
  if (!from) {
    throw ApiError{422, "Periode tidak dikenal.",
                   json{{"range", {"Periode harus this_week, this_month atau this_year."}}}};
  }

  bool treasury = has_role(session, {"super_admin", "bendahara"});
  bool zakat = has_role(session, {"super_admin", "bendahara", "petugas_zakat"});
  bool inventory = has_role(session, {"super_admin", "sekretaris"});

  const std::string today = format_date(now);
  json data = ctx.store.run([&](Db& db) {
    json d = treasury ? cash_figures(db, *from, now) : json::object();
    json stats = json::object();
    if (treasury) {
      stats["kas_count"] = static_cast<std::int64_t>(scalar(db, std::string("SELECT COUNT(*) FROM kas_entries "
                                                                            "WHERE ") +
                                                                    kLive));
    }
    if (zakat) {
      d["total_zakat"] = scalar(db,
                                "SELECT SUM(amount) FROM zakat_receipts WHERE status = 'valid' "
                                "AND effective_date BETWEEN ?1 AND ?2",
                                *from, today);
      stats["zakat"] = json{{"total_muzakki", static_cast<std::int64_t>(scalar(db, "SELECT COUNT(*) FROM muzakki"))},
                            {"total_mustahiq", static_cast<std::int64_t>(scalar(db, "SELECT COUNT(*) FROM mustahiq"))}};
    }
    if (inventory) stats["inventaris"] = inventaris_stats(db);
    d["stats"] = stats;
    d["range"] = range;
    return d;
  });
  send_json(res, 200, json{{"data", data}});
}

}  // namespace

void register_dashboard_routes(httplib::Server& server, Context& ctx) {
  Context* c = &ctx;
  server.Get("/api/dashboard",
             guarded([c](const httplib::Request& req, httplib::Response& res) { dashboard(*c, req, res); }));
}

}  // namespace sorvek::devserver
