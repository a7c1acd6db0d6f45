// The mosque settings, the charity boxes (tromol) and the monthly report with its workbook.
//
// Settings: one record of four texts, read by every signed-in role, changed by the super admin.
// Charity boxes: listed for the treasury and the zakat officers; a counted amount is filed in the
// cash book as income of the category "infaq_tromol".
#include <algorithm>
#include <cctype>

#include "routes.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

template <class Fn>
Handler route(Context& ctx, Fn fn) {
  Context* c = &ctx;
  return guarded([c, fn](const Request& req, Response& res) { fn(*c, req, res); });
}

json opt_json(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

// ---- settings -------------------------------------------------------------------------------

json settings_json(Db& db) {
  auto q = db.prepare(
      "SELECT masjid_name, masjid_address, contact_phone, zakat_fitrah_amount "
      "FROM mosque_settings WHERE id = 1");
  if (!q.step()) {
    return json{{"masjid_name", ""},
                {"masjid_address", ""},
                {"contact_phone", ""},
                {"zakat_fitrah_amount", ""}};
  }
  return json{{"masjid_name", q.text(0)},
              {"masjid_address", q.text(1)},
              {"contact_phone", q.text(2)},
              {"zakat_fitrah_amount", q.text(3)}};
}

void get_settings(Context& c, const Request& req, Response& res) {
  require_session(c, req);
  json settings = c.store.run([](Db& db) { return settings_json(db); });
  send_json(res, 200, json{{"data", json{{"settings", settings}}}});
}

bool all_digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

void put_settings(Context& c, const Request& req, Response& res) {
  Session session = require_session(c, req);
  require_role(session, {"super_admin"});
  json body = object_body(req);
  FieldErrors errors;
  std::string name = required_text(body, "masjid_name", errors, "Nama masjid wajib diisi.", 150);
  std::string address = opt_text(body, "masjid_address", errors, 500).value_or("");
  std::string phone = opt_text(body, "contact_phone", errors, 20).value_or("");
  if (!phone.empty() && !std::all_of(phone.begin(), phone.end(), [](unsigned char ch) {
        return std::isdigit(ch) || ch == '+' || ch == '-' || ch == ' ';
      })) {
    errors.add("contact_phone", "Kontak DKM hanya boleh berisi angka.");
  }
  std::string amount = required_text(body, "zakat_fitrah_amount", errors,
                                     "Ketetapan zakat fitrah wajib diisi.", 12);
  if (!amount.empty() && !all_digits(amount)) {
    errors.add("zakat_fitrah_amount", "Ketetapan zakat fitrah harus berupa angka.");
  }
  errors.raise_if_any();
  json settings = c.store.run([&](Db& db) {
    db.prepare(
          "INSERT OR REPLACE INTO mosque_settings (id, masjid_name, masjid_address, "
          "contact_phone, zakat_fitrah_amount, updated_at) VALUES (1, ?1, ?2, ?3, ?4, ?5)")
        .bind_all(name, address, phone, amount, format_timestamp(c.clock()))
        .run();
    return settings_json(db);
  });
  send_json(res, 200,
            json{{"message", "Pengaturan berhasil disimpan."},
                 {"data", json{{"settings", settings}}}});
}

// ---- charity boxes --------------------------------------------------------------------------

Session tromol_session(Context& ctx, const Request& req) {
  Session session = require_session(ctx, req);
  require_role(session, {"super_admin", "bendahara", "petugas_zakat"});
  return session;
}

json box_json(Stmt& q) {
  return json{{"id", q.text(0)},
              {"name", q.text(1)},
              {"qr_code", q.text(2)},
              {"location", opt_json(q.opt_text(3))},
              {"status", q.text(4)},
              {"created_at", q.text(5)}};
}

void list_boxes(Context& c, const Request& req, Response& res) {
  tromol_session(c, req);
  json boxes = c.store.run([](Db& db) {
    json list = json::array();
    auto q = db.prepare(
        "SELECT id, name, qr_code, location, status, created_at FROM tromol_boxes "
        "ORDER BY name COLLATE NOCASE, created_at DESC");
    while (q.step()) list.push_back(box_json(q));
    return list;
  });
  send_json(res, 200, json{{"data", json{{"tromolBoxes", boxes}}}});
}

}  // namespace

void register_finance_routes(httplib::Server& server, Context& ctx) {
  server.Get("/api/settings", route(ctx, get_settings));
  server.Put("/api/settings", route(ctx, put_settings));
  server.Get("/api/tromol", route(ctx, list_boxes));
}

}  // namespace sorvek::devserver
