// The mosque settings, the charity boxes (tromol) and the monthly report with its workbook.
//
// Settings: one record of four texts, read by every signed-in role, changed by the super admin.
// Charity boxes: listed for the treasury and the zakat officers; a counted amount is filed in the
// cash book as income of the category "infaq_tromol".
// Report: the month's figures and its totals per category, from the cash book, as JSON or as an
// .xlsx workbook; for the treasury.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "kas.hpp"
#include "report_workbook.hpp"
#include "routes.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// The largest deposit input_box takes, itself allowed. It is a double because opt_number yields
// one, and a double holds whole numbers of this size exactly.
constexpr double kMaxAmount = 999'999'999;

// ---- settings -------------------------------------------------------------------------------

json settings_json(Db& db) {
  auto q = db.prepare(
      "SELECT masjid_name, masjid_address, contact_phone, zakat_fitrah_amount "
      "FROM mosque_settings WHERE id = 1");
  // Without the record the reply still has its four keys, with empty texts, so month_report can
  // read the name and address as strings.
  if (!q.step()) {
    return json{{"masjid_name", ""}, {"masjid_address", ""}, {"contact_phone", ""}, {"zakat_fitrah_amount", ""}};
  }
  return json{{"masjid_name", q.text(0)},
              {"masjid_address", q.text(1)},
              {"contact_phone", q.text(2)},
              {"zakat_fitrah_amount", q.text(3)}};
}

// Asks for a session but no particular role; put_settings adds the role check.
void get_settings(Context& c, const Request& req, Response& res) {
  require_session(c, req);
  json settings = c.store.run([](Db& db) { return settings_json(db); });
  send_json(res, 200, json{{"data", json{{"settings", settings}}}});
}

bool all_digits(std::string_view s) {
  // The empty text is refused explicitly because all_of holds for an empty range. The unsigned
  // char parameter matters: isdigit is undefined for negative values, which a plain char from a
  // UTF-8 text can have.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

// A telephone number as people write it ("0812-3456 7890", "+62 812…"): its spaces and dashes
// only group the digits, so they are taken out before the number is checked and kept.
std::string compact_phone(const std::string& typed) {
  std::string phone;
  std::copy_if(typed.begin(), typed.end(), std::back_inserter(phone), [](char ch) { return ch != ' ' && ch != '-'; });
  return phone;
}

// Why a zakat fitrah amount that is not a whole number of rupiah is refused, in the words that
// tell what to type instead; nothing for an amount of digits.
std::optional<std::string> amount_refusal(std::string_view amount) {
  if (all_digits(amount)) return std::nullopt;
  // The amount must not be empty here, since front() reads its first character. "-45000" is told
  // that it may not be negative, while "-abc" falls through to the last message.
  if (amount.front() == '-' && parse_number(amount.substr(1))) return "Ketetapan zakat fitrah tidak boleh negatif.";
  const bool grouped = std::all_of(amount.begin(), amount.end(),
                                   [](unsigned char ch) { return std::isdigit(ch) || ch == '.' || ch == ','; });
  // A text of digits, dots and commas that starts with a digit, such as "45.000", is told to leave
  // the marks out. ".5" and "45rb" get the general message below.
  if (grouped && std::isdigit(static_cast<unsigned char>(amount.front()))) {
    return "Ketetapan zakat fitrah harus bilangan bulat, tanpa titik atau koma.";
  }
  return "Ketetapan zakat fitrah hanya boleh berisi angka.";
}

// Collects the errors of all four fields before raising them, so one reply can name each wrong
// field, and the store is reached only when there are none.
void put_settings(Context& c, const Request& req, Response& res) {
  Session session = require_session(c, req);
  require_role(session, {"super_admin"});
  json body = object_body(req);
  FieldErrors errors;
  std::string name = required_text(body, "masjid_name", errors, "Nama masjid wajib diisi.", 150);
  std::string address = opt_text(body, "masjid_address", errors, 500).value_or("");
  // The limit of 20 characters applies to the number as typed, spaces and dashes included, because
  // opt_text runs before compact_phone.
  std::string phone = compact_phone(opt_text(body, "contact_phone", errors, 20).value_or(""));
  // One leading plus is passed over: "+62812" is checked as "62812", and a lone "+" leaves an
  // empty text, which all_digits refuses. An empty phone skips the check, since the field is
  // optional.
  if (!phone.empty() && !all_digits(phone[0] == '+' ? std::string_view(phone).substr(1) : std::string_view(phone))) {
    errors.add("contact_phone", "Kontak DKM hanya boleh berisi angka.");
  }
  std::string amount = required_text(body, "zakat_fitrah_amount", errors, "Ketetapan zakat fitrah wajib diisi.", 12);
  // required_text returns an empty text once it has added its own error. Skipping the check then
  // avoids a second message and keeps the empty text away from amount_refusal.
  if (!amount.empty()) {
    if (auto refusal = amount_refusal(amount)) errors.add("zakat_fitrah_amount", *refusal);
  }
  errors.raise_if_any();
  json settings = c.store.run([&](Db& db) {
    // The id is fixed at 1, so the statement overwrites the single record or creates it when it is
    // absent. settings_json then reads back the stored values within the same run.
    db.prepare(
          "INSERT OR REPLACE INTO mosque_settings (id, masjid_name, masjid_address, "
          "contact_phone, zakat_fitrah_amount, updated_at) VALUES (1, ?1, ?2, ?3, ?4, ?5)")
        .bind_all(name, address, phone, amount, format_timestamp(c.clock()))
        .run();
    return settings_json(db);
  });
  send_json(res, 200, json{{"message", "Pengaturan berhasil disimpan."}, {"data", json{{"settings", settings}}}});
}

// ---- charity boxes --------------------------------------------------------------------------

Session tromol_session(Context& ctx, const Request& req) {
  // The session is handed back because input_box passes its user on to the new entry; list_boxes
  // needs only the checks.
  Session session = require_session(ctx, req);
  require_role(session, {"super_admin", "bendahara", "petugas_zakat"});
  return session;
}

// Reads the columns by position, so the SELECT in list_boxes must keep the order id, name,
// qr_code, location, status, created_at. Location is read as optional because the table allows
// null there.
json box_json(Stmt& q) {
  return json{{"id", q.text(0)},      {"name", q.text(1)},
              {"qr_code", q.text(2)}, {"location", opt_json(q.opt_text(3))},
              {"status", q.text(4)},  {"created_at", q.text(5)}};
}

void list_boxes(Context& c, const Request& req, Response& res) {
  tromol_session(c, req);
  json boxes = c.store.run([](Db& db) {
    json list = json::array();
    // Names are compared without regard to ASCII case, and among equal names the newer box comes
    // first. The two seeded "Kotak Amal Utama" boxes, 400 and 900 days old, appear in that order.
    auto q = db.prepare(
        "SELECT id, name, qr_code, location, status, created_at FROM tromol_boxes "
        "ORDER BY name COLLATE NOCASE, created_at DESC");
    while (q.step()) list.push_back(box_json(q));
    return list;
  });
  send_json(res, 200, json{{"data", json{{"tromolBoxes", boxes}}}});
}

// A counted amount becomes an unverified cash-book income entry of the box.
void input_box(Context& c, const Request& req, Response& res) {
  Session session = tromol_session(c, req);
  std::string id = req.matches[1];
  json body = object_body(req);
  FieldErrors errors;
  auto amount = opt_number(body, "amount", errors);
  // A value of the wrong type has already been given its error and also leaves the amount empty.
  // Without this test it would be reported as missing too.
  if (errors.empty()) {
    if (!amount) {
      errors.add("amount", "Jumlah uang wajib diisi.");
    } else if (*amount <= 0) {
      errors.add("amount", "Jumlah uang harus lebih dari 0.");
    } else if (*amount > kMaxAmount || std::floor(*amount) != *amount) {
      // 2500.5 ends here because its floor is 2500, and so does 1000000000, one above the limit;
      // 999999999 passes.
      errors.add("amount", "Jumlah uang harus bilangan bulat, paling banyak Rp 999.999.999.");
    }
  }
  errors.raise_if_any();
  // Looking up the box, checking it and inserting the entry share one run. Both refusals are
  // thrown before the insertion, so a deposit to an unknown or inactive box writes nothing.
  json entry = c.store.run([&](Db& db) {
    auto q = db.prepare("SELECT name, status, kind FROM tromol_boxes WHERE id = ?1");
    q.bind_all(id);
    if (!q.step()) throw ApiError{404, "Kotak tromol tidak ditemukan."};
    std::string name = q.text(0);
    if (q.text(1) != "active") {
      throw ApiError{422, "Kotak tromol tidak aktif.", json{{"tromol_box_id", {"Kotak tromol tidak aktif."}}}};
    }
    KasEntryInput in;
    in.type = "in";
    in.category = "infaq_tromol";
    in.amount = *amount;
    // The kind of the box decides how the money is said to have come in: "qris" for a payment
    // code, "tunai" for anything else.
    in.payment_method = q.text(2) == "qris" ? "qris" : "tunai";
    in.notes = "Setoran " + name;
    in.tromol_box_id = id;
    in.tromol_box_name = name;
    // The entry was inserted just before in the same run, so the result of looking it up is
    // dereferenced without a test.
    return *find_kas_entry(db, insert_kas_entry(db, in, session.user, c.clock()));
  });
  send_json(res, 201, json{{"message", "Infaq tromol berhasil dicatat."}, {"data", entry}});
}

// ---- monthly report -------------------------------------------------------------------------

MonthYear report_period(const Request& req) {
  auto when = parse_month_year(query_param(req, "month"), query_param(req, "year"));
  if (!when) {
    throw ApiError{422, "Bulan atau tahun tidak valid.",
                   json{{"month", {"Bulan harus 1 sampai 12 dan tahun empat angka."}}}};
  }
  return *when;
}

Session report_session(Context& ctx, const Request& req) {
  Session session = require_session(ctx, req);
  require_role(session, {"super_admin", "bendahara"});
  return session;
}

// "YYYY-MM-01" of the month and of the month after it: the month is [first, next).
std::pair<std::string, std::string> month_bounds(MonthYear when) {
  char first[32], next[32];
  std::snprintf(first, sizeof first, "%04d-%02d-01", when.year, when.month);
  // December rolls over into the next year: month 12 of 2024 gives "2024-12-01" and "2025-01-01".
  // The zero padding makes such texts sort in date order, which the comparisons in month_report
  // rely on.
  std::snprintf(next, sizeof next, "%04d-%02d-01", when.month == 12 ? when.year + 1 : when.year,
                when.month == 12 ? 1 : when.month + 1);
  return {first, next};
}

// Copies all that the report needs into a plain struct, so the callers can build their JSON or
// workbook after the run has ended. The four summary figures come from kas_month_summary and are
// not added up from the lines gathered here.
MonthReport month_report(Db& db, MonthYear when) {
  MonthReport report;
  report.month = when.month;
  report.year = when.year;
  json summary = kas_month_summary(db, when);
  report.pemasukan_bulan_ini = summary["pemasukan_bulan_ini"].get<double>();
  report.pengeluaran_bulan_ini = summary["pengeluaran_bulan_ini"].get<double>();
  report.saldo_akhir_bulan = summary["saldo_akhir_bulan"].get<double>();
  report.saldo_total_kas = summary["saldo_total_kas"].get<double>();
  json settings = settings_json(db);
  report.masjid_name = settings["masjid_name"].get<std::string>();
  report.masjid_address = settings["masjid_address"].get<std::string>();

  // The upper bound is exclusive, so the queries need no last day of the month, and an entry dated
  // on the first of the next month is left out.
  auto [first, next] = month_bounds(when);
  // Categories by their total, largest first; equal totals by name.
  auto totals = db.prepare(
      "SELECT type, category, SUM(amount) AS total FROM kas_entries "
      "WHERE deleted_at IS NULL AND effective_date >= ?1 AND effective_date < ?2 "
      "GROUP BY type, category ORDER BY total DESC, category");
  totals.bind_all(first, next);
  while (totals.step()) {
    // Income and expense rows arrive mixed, ordered by total, and splitting them keeps each list
    // in that order. Rows of in 500, out 300, in 200 give pemasukan 500, 200 and pengeluaran 300.
    auto& lines = totals.text(0) == "in" ? report.pemasukan : report.pengeluaran;
    lines.push_back(ReportLine{totals.text(1), totals.real(2)});
  }
  auto entries = db.prepare(
      "SELECT effective_date, type, category, payment_method, notes, amount FROM kas_entries "
      "WHERE deleted_at IS NULL AND effective_date >= ?1 AND effective_date < ?2 "
      "ORDER BY effective_date, created_at, rowid");
  entries.bind_all(first, next);
  while (entries.step()) {
    // A null payment method or note becomes an empty text. The positions follow the SELECT above
    // and must change with it.
    report.entries.push_back(ReportEntry{entries.text(0), entries.text(1), entries.text(2),
                                         entries.opt_text(3).value_or(""), entries.opt_text(4).value_or(""),
                                         entries.real(5)});
  }
  return report;
}

json lines_json(const std::vector<ReportLine>& lines) {
  json list = json::array();
  for (const auto& line : lines) list.push_back(json{{"category", line.category}, {"total", line.total}});
  return list;
}

void get_report(Context& c, const Request& req, Response& res) {
  report_session(c, req);
  MonthYear when = report_period(req);
  // month_report also loads the month's single entries, but this reply carries only the summary
  // and the totals per category.
  MonthReport report = c.store.run([&](Db& db) { return month_report(db, when); });
  json summary = {{"pemasukan_bulan_ini", report.pemasukan_bulan_ini},
                  {"pengeluaran_bulan_ini", report.pengeluaran_bulan_ini},
                  {"saldo_akhir_bulan", report.saldo_akhir_bulan},
                  {"saldo_total_kas", report.saldo_total_kas}};
  send_json(res, 200,
            json{{"data", json{{"summary", summary},
                               {"breakdown", json{{"pemasukan", lines_json(report.pemasukan)},
                                                  {"pengeluaran", lines_json(report.pengeluaran)}}}}}});
}

void export_report(Context& c, const Request& req, Response& res) {
  report_session(c, req);
  MonthYear when = report_period(req);
  MonthReport report = c.store.run([&](Db& db) { return month_report(db, when); });
  // Written outside the store's lock: the workbook is built from the copy.
  std::string workbook = report_workbook(report);
  char name[48];
  // March 2025 gives "Laporan_03_2025.xlsx". The variable parts are two numbers, so the name needs
  // no escaping inside the quoted header value.
  std::snprintf(name, sizeof name, "Laporan_%02d_%04d.xlsx", when.month, when.year);
  res.status = 200;
  res.set_header("Content-Disposition", std::string("attachment; filename=\"") + name + "\"");
  res.set_content(workbook, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
}

}  // namespace

void register_finance_routes(httplib::Server& server, Context& ctx) {
  server.Get("/api/settings", route(ctx, get_settings));
  server.Put("/api/settings", route(ctx, put_settings));
  server.Get("/api/tromol", route(ctx, list_boxes));
  // The group takes one path segment, without a slash, and input_box reads it as matches[1]; the
  // pattern and that index must change together.
  server.Post(R"(/api/tromol/([^/]+)/input)", route(ctx, input_box));
  server.Get("/api/laporan", route(ctx, get_report));
  server.Get("/api/laporan/export", route(ctx, export_report));
}

}  // namespace sorvek::devserver
