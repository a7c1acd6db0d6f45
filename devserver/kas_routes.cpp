// The cash book: the entry list with its filters, the month's figures, new entries, verification
// and (soft) deletion. Treasurers and the administrator keep it; only the administrator deletes.
//
// The list answers {data: {transactions: {items, meta}}}, a change {message, data: entry}.
#include <algorithm>
#include <cmath>

#include "kas.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// Inclusive, in rupiah. The message in read_entry repeats the figure as text.
constexpr double kMaxAmount = 999'999'999;

// The gate each handler of the cash book passes before it reads input or touches the store. It
// returns the session because new entries and verifications record who made them.
Session kas_session(Context& ctx, const Request& req) {
  Session session = require_session(ctx, req);
  require_role(session, {"super_admin", "bendahara"});
  return session;
}

// Answers one page of entries plus the total that the same filters match. An unknown type is
// dropped as if it had not been sent, whereas an unknown category stays in force and gives an
// empty page.
void list_entries(Context& c, const Request& req, Response& res) {
  kas_session(c, req);
  Paging page = paging(req);
  std::string type = query_param(req, "type");
  if (type != "in" && type != "out") type.clear();
  std::string category = query_param(req, "category");
  std::string term = query_param(req, "search");
  // Fixed texts only: nothing from the query reaches SQL but bound values.
  const char* order =
      query_param(req, "sort") == "terlama" ? "created_at ASC, rowid ASC" : "created_at DESC, rowid DESC";
  // Shared by the count and the page query, so the total always describes the filtered list. Both
  // must bind ?1 to ?4 in the same order; the page query adds ?5 and ?6 for its limit and offset.
  const std::string where =
      " WHERE deleted_at IS NULL AND (?1 = '' OR type = ?1) AND (?2 = '' OR category = ?2) "
      "AND (?3 = '' OR notes LIKE ?4 ESCAPE '\\')";
  json transactions = c.store.run([&](Db& db) {
    auto count = db.prepare("SELECT COUNT(*) FROM kas_entries" + where);
    count.bind_all(type, category, term, like_pattern(term));
    count.step();
    std::int64_t total = count.int64(0);
    auto q = db.prepare("SELECT " + kas_entry_columns() + " FROM kas_entries" + where + " ORDER BY " + order +
                        " LIMIT ?5 OFFSET ?6");
    // Page 3 at 10 per page gives offset 20, so it shows the 21st to 30th match.
    q.bind_all(type, category, term, like_pattern(term), page.per_page, page.offset());
    // Starts as an array so that a page without rows is sent as [] and not as null.
    json items = json::array();
    while (q.step()) items.push_back(kas_entry_json(q));
    return json{{"items", items}, {"meta", page_meta(page, total)}};
  });
  send_json(res, 200, json{{"data", {{"transactions", transactions}}}});
}

void month_summary(Context& c, const Request& req, Response& res) {
  kas_session(c, req);
  auto when = parse_month_year(query_param(req, "month"), query_param(req, "year"));
  // Missing parameters arrive here as well, since a text without digits does not parse; no month
  // is assumed.
  if (!when) {
    throw ApiError{422, "Bulan atau tahun tidak valid.",
                   json{{"month", {"Bulan harus 1 sampai 12 dan tahun empat angka."}}}};
  }
  json summary = c.store.run([&](Db& db) { return kas_month_summary(db, *when); });
  send_json(res, 200, json{{"data", {{"summary", summary}}}});
}

// Collects all field errors in one pass, so the caller must raise them before using the result.
// Donor and charity-box fields are not read, which leaves them unset on entries filed through this
// route.
KasEntryInput read_entry(const json& body, FieldErrors& errors) {
  errors.name_field("type", "Jenis Transaksi");
  KasEntryInput in;
  in.type = required_text(body, "type", errors, "Jenis transaksi wajib dipilih.", 10);
  if (!in.type.empty() && in.type != "in" && in.type != "out") {
    errors.add("type", "Jenis transaksi harus pemasukan (in) atau pengeluaran (out).");
  }
  in.category = required_text(body, "category", errors, "Kategori wajib dipilih.", 50);
  // Runs only for a known type. kas_category_fits is false for any other, so a wrong type would
  // otherwise bring a second, misleading complaint about the category.
  if (!in.category.empty() && (in.type == "in" || in.type == "out") && !kas_category_fits(in.type, in.category)) {
    errors.add("category", "Kategori tidak sesuai dengan jenis transaksi.");
  }
  // Gives no value both for an absent amount and for one it cannot read. The lookup below tells
  // them apart, so "wajib diisi" is kept for an absent or null amount.
  auto amount = opt_number(body, "amount", errors);
  auto it = body.find("amount");
  if (it == body.end() || it->is_null()) {
    errors.add("amount", "Nominal wajib diisi.");
  } else if (amount && *amount <= 0) {
    errors.add("amount", "Nominal harus lebih dari 0.");
  } else if (amount && *amount > kMaxAmount) {
    errors.add("amount", "Nominal maksimal Rp 999.999.999.");
  }
  // Rounds to two decimals: 1500.126 becomes 1500.13. A missing amount turns into 0, which is not
  // filed because an error has been recorded by then.
  in.amount = std::round(amount.value_or(0) * 100.0) / 100.0;
  // When the field is absent, the default "tunai" of KasEntryInput stands.
  if (auto method = opt_text(body, "payment_method", errors, 20)) {
    if (*method != "tunai" && *method != "transfer" && *method != "qris") {
      errors.add("payment_method", "Metode pembayaran harus tunai, transfer atau qris.");
    }
    in.payment_method = *method;
  }
  in.notes = required_text(body, "notes", errors, "Keterangan wajib diisi.", 500);
  return in;
}

// All checks finish before the store is entered, so a rejected body writes nothing. The entry is
// read back after the insert to answer in the same shape as the list.
void create_entry(Context& c, const Request& req, Response& res) {
  Session session = kas_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  KasEntryInput in = read_entry(body, errors);
  errors.raise_if_any();
  json entry = c.store.run([&](Db& db) {
    std::string id = insert_kas_entry(db, in, session.user, c.clock());
    return *find_kas_entry(db, id);
  });
  send_json(res, 201, json{{"message", "Transaksi berhasil dicatat."}, {"data", entry}});
}

// Lookup, check and update share one store call. A second verification is refused with 422, which
// keeps the first verifier and time in place.
void verify_entry(Context& c, const Request& req, Response& res) {
  Session session = kas_session(c, req);
  std::string id = req.matches[1];
  json entry = c.store.run([&](Db& db) {
    auto existing = find_kas_entry(db, id);
    if (!existing) throw ApiError{404, "Transaksi tidak ditemukan."};
    if (!(*existing)["verified_at"].is_null()) {
      throw ApiError{422, "Transaksi sudah diverifikasi."};
    }
    std::string stamp = format_timestamp(c.clock());
    db.prepare(
          "UPDATE kas_entries SET verified_at = ?1, verified_by = ?2, verifier_name = ?3, "
          "status = 'verified', updated_at = ?1 WHERE id = ?4")
        .bind_all(stamp, session.user.id, session.user.name, id)
        .run();
    return *find_kas_entry(db, id);
  });
  send_json(res, 200, json{{"message", "Transaksi berhasil diverifikasi."}, {"data", entry}});
}

// kas_session also admits the treasurer, so the role is narrowed again here. The row stays in the
// table but drops out of the list, the lookup and the month's figures, which all skip rows with
// deleted_at set.
void delete_entry(Context& c, const Request& req, Response& res) {
  Session session = kas_session(c, req);
  require_role(session, {"super_admin"});
  std::string id = req.matches[1];
  c.store.run([&](Db& db) {
    db.prepare(
          "UPDATE kas_entries SET deleted_at = ?1, updated_at = ?1 "
          "WHERE id = ?2 AND deleted_at IS NULL")
        .bind_all(format_timestamp(c.clock()), id)
        .run();
    // changes() refers to the latest write, so it must follow the update directly. It is 0 for an
    // unknown id and for an entry already deleted, so deleting twice answers 404 the second time.
    if (db.changes() == 0) throw ApiError{404, "Transaksi tidak ditemukan."};
  });
  send_json(res, 200, json{{"message", "Transaksi berhasil dihapus."}});
}

}  // namespace

// The id patterns capture one path segment without a slash, which the handlers read as matches[1].
void register_kas_routes(httplib::Server& server, Context& ctx) {
  server.Get("/api/kas", route(ctx, list_entries));
  server.Post("/api/kas", route(ctx, create_entry));
  server.Get("/api/kas/summary", route(ctx, month_summary));
  server.Put(R"(/api/kas/([^/]+)/verify)", route(ctx, verify_entry));
  server.Delete(R"(/api/kas/([^/]+))", route(ctx, delete_entry));
}

}  // namespace sorvek::devserver
