// The inventory: the mosque's goods, facilities and assets, for the super admin and the
// secretary. Item codes "INV-NNNN" are made here; the client never sends one.
//
// GET /api/inventaris ?condition, search (item name), page → {data: {items, meta}}
// POST /api/inventaris, PUT /api/inventaris/{id} → {message, data: item}; DELETE removes the row.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "records.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

constexpr std::array<std::string_view, 2> kCategories = {"aset", "habis_pakai"};
constexpr std::array<std::string_view, 3> kConditions = {"baik", "rusak_ringan", "rusak_berat"};
constexpr std::array<std::string_view, 3> kSources = {"beli", "wakaf", "hibah"};
constexpr std::int64_t kMaxQuantity = 1'000'000;

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void inventory_session(Context& ctx, const Request& req) {
  require_role(require_session(ctx, req), {"super_admin", "sekretaris"});
}

constexpr const char* kColumns =
    "id, item_code, item_name, category, quantity, condition, location, source, source_details, "
    "notes, created_at, updated_at";

json opt_json(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

json item_json(Stmt& q) {
  return json{{"id", q.text(0)},
              {"item_code", opt_json(q.opt_text(1))},
              {"item_name", q.text(2)},
              {"category", q.text(3)},
              {"quantity", q.int64(4)},
              {"condition", q.text(5)},
              {"location", opt_json(q.opt_text(6))},
              {"source", q.text(7)},
              {"source_details", opt_json(q.opt_text(8))},
              {"notes", opt_json(q.opt_text(9))},
              {"created_at", q.text(10)},
              {"updated_at", q.text(11)}};
}

std::optional<json> find_item(Db& db, const std::string& id) {
  auto q = db.prepare(std::string("SELECT ") + kColumns + " FROM inventaris WHERE id = ?1");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return item_json(q);
}

struct ItemInput {
  std::string item_name, category, condition, source;
  std::int64_t quantity = 0;
  std::optional<std::string> location, source_details, notes;
};

// A whole number: a JSON integer, or a text of digits as a form may send it.
std::optional<std::int64_t> whole_number(const json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > 12 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(text);
}

std::string listed(const json& body, const char* key, FieldErrors& errors, const char* required, const char* invalid,
                   bool (*valid)(const std::string&)) {
  std::string value = required_text(body, key, errors, required, 20);
  if (!value.empty() && !valid(value)) errors.add(key, invalid);
  return value;
}

ItemInput read_item(const json& body, FieldErrors& errors) {
  ItemInput in;
  in.item_name = required_text(body, "item_name", errors, "Nama barang wajib diisi.", 150);
  in.category = listed(body, "category", errors, "Kategori wajib dipilih.", "Kategori tidak valid.",
                       [](const std::string& v) { return one_of(kCategories, v); });
  in.condition = listed(body, "condition", errors, "Kondisi wajib dipilih.", "Kondisi tidak valid.",
                        [](const std::string& v) { return one_of(kConditions, v); });
  in.source = listed(body, "source", errors, "Sumber wajib dipilih.", "Sumber tidak valid.",
                     [](const std::string& v) { return one_of(kSources, v); });
  auto quantity = body.find("quantity");
  if (quantity == body.end() || quantity->is_null() ||
      (quantity->is_string() && quantity->get_ref<const std::string&>().empty())) {
    errors.add("quantity", "Jumlah wajib diisi.");
  } else if (auto n = whole_number(*quantity); !n || *n < 1 || *n > kMaxQuantity) {
    errors.add("quantity", "Jumlah harus bilangan bulat 1 sampai 1.000.000.");
  } else {
    in.quantity = *n;
  }
  in.location = opt_text(body, "location", errors, 150);
  in.source_details = opt_text(body, "source_details", errors, 255);
  in.notes = opt_text(body, "notes", errors, 1000);
  return in;
}

// The next free code: one more than the highest "INV-NNNN" so far, so a deleted item's code is
// never given to another.
std::string next_item_code(Db& db) {
  auto q = db.prepare(
      "SELECT COALESCE(MAX(CAST(substr(item_code, 5) AS INTEGER)), 0) FROM inventaris "
      "WHERE item_code LIKE 'INV-%'");
  q.step();
  std::int64_t used = q.int64(0);
  auto counter = db.prepare("SELECT value FROM records_counters WHERE name = 'inventaris'");
  if (counter.step()) used = std::max(used, counter.int64(0));
  db.prepare(
        "INSERT INTO records_counters (name, value) VALUES ('inventaris', ?1) "
        "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
      .bind_all(used + 1)
      .run();
  char code[32];
  std::snprintf(code, sizeof code, "INV-%04lld", static_cast<long long>(used + 1));
  return code;
}

json list_page(Db& db, const Request& req) {
  Paging page = paging(req);
  std::string term = query_param(req, "search");
  std::string condition = query_param(req, "condition");
  const char* where = " WHERE (?1 = '' OR condition = ?1) AND (?2 = '' OR item_name LIKE ?3 ESCAPE '\\')";
  auto count = db.prepare(std::string("SELECT COUNT(*) FROM inventaris") + where);
  count.bind_all(condition, term, like_pattern(term));
  count.step();
  std::int64_t total = count.int64(0);

  auto q = db.prepare(std::string("SELECT ") + kColumns + " FROM inventaris" + where +
                      " ORDER BY created_at DESC, rowid DESC LIMIT ?4 OFFSET ?5");
  q.bind_all(condition, term, like_pattern(term), page.per_page, page.offset());
  json items = json::array();
  while (q.step()) items.push_back(item_json(q));
  return json{{"items", items}, {"meta", page_meta(page, total)}};
}

template <class Fn>
Handler route(Context& ctx, Fn fn) {
  Context* c = &ctx;
  return guarded([c, fn](const Request& req, Response& res) { fn(*c, req, res); });
}

}  // namespace

void register_inventaris_routes(httplib::Server& server, Context& ctx) {
  server.Get("/api/inventaris", route(ctx, [](Context& c, const Request& req, Response& res) {
               inventory_session(c, req);
               json page = c.store.run([&](Db& db) { return list_page(db, req); });
               send_json(res, 200, json{{"data", page}});
             }));

  server.Post("/api/inventaris", route(ctx, [](Context& c, const Request& req, Response& res) {
                inventory_session(c, req);
                json body = object_body(req);
                FieldErrors errors;
                ItemInput in = read_item(body, errors);
                errors.raise_if_any();
                json item = c.store.run([&](Db& db) {
                  return db.transaction([&] {
                    std::string id = new_id();
                    std::string now = format_timestamp(c.clock());
                    db.prepare(
                          "INSERT INTO inventaris (id, item_code, item_name, category, quantity, "
                          "condition, location, source, source_details, notes, created_at, "
                          "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)")
                        .bind_all(id, next_item_code(db), in.item_name, in.category, in.quantity, in.condition,
                                  in.location, in.source, in.source_details, in.notes, now)
                        .run();
                    return *find_item(db, id);
                  });
                });
                send_json(res, 201, json{{"message", "Barang inventaris berhasil dicatat."}, {"data", item}});
              }));

  server.Put(R"(/api/inventaris/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
               inventory_session(c, req);
               std::string id = req.matches[1];
               json body = object_body(req);
               json item = c.store.run([&](Db& db) {
                 auto existing = find_item(db, id);
                 if (!existing) throw ApiError{404, "Barang inventaris tidak ditemukan."};
                 // A partial body changes only what it names; the code and the creation time
                 // are the server's and stay.
                 json merged = *existing;
                 for (const auto& [key, value] : body.items()) merged[key] = value;
                 FieldErrors errors;
                 ItemInput in = read_item(merged, errors);
                 errors.raise_if_any();
                 db.prepare(
                       "UPDATE inventaris SET item_name = ?1, category = ?2, quantity = ?3, "
                       "condition = ?4, location = ?5, source = ?6, source_details = ?7, "
                       "notes = ?8, updated_at = ?9 WHERE id = ?10")
                     .bind_all(in.item_name, in.category, in.quantity, in.condition, in.location, in.source,
                               in.source_details, in.notes, format_timestamp(c.clock()), id)
                     .run();
                 return *find_item(db, id);
               });
               send_json(res, 200, json{{"message", "Data inventaris berhasil diperbarui."}, {"data", item}});
             }));

  server.Delete(R"(/api/inventaris/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  inventory_session(c, req);
                  std::string id = req.matches[1];
                  c.store.run([&](Db& db) {
                    db.prepare("DELETE FROM inventaris WHERE id = ?1").bind_all(id).run();
                    if (db.changes() == 0) {
                      throw ApiError{404, "Barang inventaris tidak ditemukan."};
                    }
                  });
                  send_json(res, 200, json{{"message", "Barang inventaris berhasil dihapus."}});
                }));
}

json inventaris_stats(Db& db) {
  auto q = db.prepare(
      "SELECT COUNT(*), COALESCE(SUM(condition = 'baik'), 0), "
      "COALESCE(SUM(condition IN ('rusak_ringan', 'rusak_berat')), 0) FROM inventaris");
  q.step();
  return json{{"total_items", q.int64(0)}, {"good_items", q.int64(1)}, {"broken_items", q.int64(2)}};
}

}  // namespace sorvek::devserver
