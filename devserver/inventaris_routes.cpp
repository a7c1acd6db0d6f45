// The inventory: the mosque's goods, facilities and assets, for the super admin and the
// secretary. Item codes "INV-NNNN" are made here; the client never sends one.
//
// GET /api/inventaris ?condition, search (item name), page → {data: {items, meta}}
// POST /api/inventaris, PUT /api/inventaris/{id} → {message, data: item}; DELETE removes the row.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "crud.hpp"
#include "records.hpp"

namespace sorvek::devserver {

namespace {

// A request must carry one of these exact words, since listed compares them case-sensitively and
// the matching word is stored unchanged.
constexpr std::array<std::string_view, 2> kCategories = {"aset", "habis_pakai"};
// inventaris_stats spells these same three words out in its SQL, so a word added or renamed here
// must be changed there too, or its items count in the total but as neither good nor broken.
constexpr std::array<std::string_view, 3> kConditions = {"baik", "rusak_ringan", "rusak_berat"};
constexpr std::array<std::string_view, 3> kSources = {"beli", "wakaf", "hibah"};
// Inclusive upper bound. The quantity message in read_item writes the figure out as text, so the
// two change together.
constexpr std::int64_t kMaxQuantity = 1'000'000;

const Table& items() {
  // Built on the first call and kept until the program ends, which lets register_inventaris_routes
  // hand out its address.
  static const Table table("inventaris", {{"id"},
                                          {"item_code", ColumnKind::OptText},
                                          {"item_name"},
                                          {"category"},
                                          {"quantity", ColumnKind::Int},
                                          {"condition"},
                                          {"location", ColumnKind::OptText},
                                          {"source"},
                                          {"source_details", ColumnKind::OptText},
                                          {"notes", ColumnKind::OptText},
                                          {"created_at"},
                                          {"updated_at"}});
  return table;
}

// A whole number: a JSON integer, or a text of digits as a form may send it.
std::optional<std::int64_t> whole_number(const json& value) {
  // Covers signed and unsigned integers but not 3.0, which JSON parses as a float and which ends
  // up as nullopt below.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  // The limit of 12 digits keeps std::stoll within range, so it cannot throw. Signs, spaces and
  // decimal points are refused, while leading zeros pass: "007" gives 7.
  if (text.empty() || text.size() > 12 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoll(text);
}

// Reads a required word and checks it against the list. An empty value skips the list check, so a
// field left blank is not also reported as invalid.
template <class List>
std::string listed(const json& body, const char* key, FieldErrors& errors, const char* required, const char* invalid,
                   const List& list) {
  std::string value = required_text(body, key, errors, required, 20);
  if (!value.empty() && !one_of(list, value)) errors.add(key, invalid);
  return value;
}

// Turns a body into column values and gathers problems in errors instead of stopping at the first.
// The result is fit to store only when errors stayed empty. It never sets item_code, so a code
// sent by a client has no effect here.
json read_item(const json& body, FieldErrors& errors) {
  errors.name_field("notes", "Keterangan / Catatan");
  errors.name_field("location", "Lokasi Penyimpanan");
  json in = json::object();
  in["item_name"] = required_text(body, "item_name", errors, "Nama barang wajib diisi.", 150);
  in["category"] = listed(body, "category", errors, "Kategori wajib dipilih.", "Kategori tidak valid.", kCategories);
  in["condition"] = listed(body, "condition", errors, "Kondisi wajib dipilih.", "Kondisi tidak valid.", kConditions);
  in["source"] = listed(body, "source", errors, "Sumber wajib dipilih.", "Sumber tidak valid.", kSources);
  // Stays 0 whenever one of the two quantity errors below is recorded.
  in["quantity"] = 0;
  auto quantity = body.find("quantity");
  // Absent, null and "" count as not filled in. Anything else must be a whole number in range:
  // "25" is stored as 25, while 0, 2.5 and "2 buah" get the second message.
  if (quantity == body.end() || quantity->is_null() ||
      (quantity->is_string() && quantity->get_ref<const std::string&>().empty())) {
    errors.add("quantity", "Jumlah wajib diisi.");
  } else if (auto n = whole_number(*quantity); !n || *n < 1 || *n > kMaxQuantity) {
    errors.add("quantity", "Jumlah harus bilangan bulat 1 sampai 1.000.000.");
  } else {
    in["quantity"] = *n;
  }
  in["location"] = opt_json(opt_text(body, "location", errors, 150));
  in["source_details"] = opt_json(opt_text(body, "source_details", errors, 255));
  in["notes"] = opt_json(opt_text(body, "notes", errors, 1000));
  return in;
}

// The next free code: one more than the highest "INV-NNNN" so far, so a deleted item's code is
// never given to another.
std::string next_item_code(Db& db) {
  // substr counts from 1, so position 5 is the first digit after "INV-". The cast makes MAX
  // compare numbers, which keeps INV-10000 above INV-9999, and COALESCE gives 0 for an empty
  // table.
  auto q = db.prepare(
      "SELECT COALESCE(MAX(CAST(substr(item_code, 5) AS INTEGER)), 0) FROM inventaris "
      "WHERE item_code LIKE 'INV-%'");
  q.step();
  std::int64_t used = q.int64(0);
  // The counter remembers codes whose rows are gone, and the table covers rows the counter has not
  // seen, so the larger wins. With INV-0007 as the highest row and a counter of 9, the counter
  // becomes 10 and the new item gets INV-0010.
  auto counter = db.prepare("SELECT value FROM records_counters WHERE name = 'inventaris'");
  if (counter.step()) used = std::max(used, counter.int64(0));
  db.prepare(
        "INSERT INTO records_counters (name, value) VALUES ('inventaris', ?1) "
        "ON CONFLICT(name) DO UPDATE SET value = excluded.value")
      .bind_all(used + 1)
      .run();
  char code[32];
  // %04 is a minimum width: numbers above 9999 simply grow longer.
  std::snprintf(code, sizeof code, "INV-%04lld", static_cast<long long>(used) + 1);
  return code;
}

// An empty condition or search switches its own test off, and an unknown condition matches no row
// instead of raising an error. The three values are listed in the order of ?1 to ?3, and rowid
// settles the order of items created in the same second.
json list_page(Db& db, const httplib::Request& req) {
  std::string term = query_param(req, "search");
  return items().page(db, paging(req), "(?1 = '' OR condition = ?1) AND (?2 = '' OR item_name LIKE ?3 ESCAPE '\\')",
                      {query_param(req, "condition"), term, like_pattern(term)}, "created_at DESC, rowid DESC");
}

}  // namespace

// Supplies the table, roles, reader and messages that the shared CRUD routes work from. The
// on_create hook is where item_code gets its value.
void register_inventaris_routes(httplib::Server& server, Context& ctx) {
  const Roles keepers = {"super_admin", "sekretaris"};
  register_crud_routes(server, ctx,
                       {.path = "/api/inventaris",
                        .table = &items(),
                        .read_roles = keepers,
                        .write_roles = keepers,
                        .delete_roles = keepers,
                        .list = list_page,
                        .read = read_item,
                        .on_create = [](Db& db, json& values) { values["item_code"] = next_item_code(db); },
                        .stamps_updated_at = true,
                        .created = "Barang inventaris berhasil dicatat.",
                        .updated = "Data inventaris berhasil diperbarui.",
                        .deleted = "Barang inventaris berhasil dihapus.",
                        .not_found = "Barang inventaris tidak ditemukan."});
}

// A comparison in SQLite yields 1 or 0, so SUM counts the rows where it holds. SUM over no rows is
// NULL, which COALESCE turns into 0 for an empty inventory.
json inventaris_stats(Db& db) {
  auto q = db.prepare(
      "SELECT COUNT(*), COALESCE(SUM(condition = 'baik'), 0), "
      "COALESCE(SUM(condition IN ('rusak_ringan', 'rusak_berat')), 0) FROM inventaris");
  q.step();
  return json{{"total_items", q.int64(0)}, {"good_items", q.int64(1)}, {"broken_items", q.int64(2)}};
}

}  // namespace sorvek::devserver
