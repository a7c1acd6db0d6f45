// The zakat books: payers (muzakki) and recipients (mustahiq) with CSV import, receipts
// (penerimaan) and distributions (penyaluran) with their transaction numbers, and the calculator.
//
// Lists answer {data: {<collection>: {items, meta}}}; the receipt and distribution lists put their
// page under "transactions" and bring the payer or recipient choice list beside it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "csv.hpp"
#include "routes.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

constexpr std::array<std::string_view, 8> kAshnaf = {"fakir", "miskin", "amil",         "mualaf",
                                                     "riqab", "gharim", "fisabilillah", "ibnusabil"};
constexpr double kMaalRate = 0.025;
constexpr std::size_t kMaxImportRows = 5000;

Session zakat_session(Context& ctx, const Request& req) {
  Session session = require_session(ctx, req);
  // The zakat pages are for the treasurer and the zakat officers; the secretary has none.
  require_role(session, {"super_admin", "bendahara", "petugas_zakat"});
  return session;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

json opt_json(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }
json opt_json(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

double round_rupiah(double value) { return std::round(value * 100.0) / 100.0; }

// ---- payers ---------------------------------------------------------------------------------

constexpr const char* kMuzakkiColumns =
    "id, name, jenis_kelamin, jumlah_tanggungan, phone, alamat, rt, rw, is_active, created_at";

json muzakki_json(Stmt& q) {
  return json{{"id", q.text(0)},
              {"name", q.text(1)},
              {"jenis_kelamin", q.text(2)},
              {"jumlah_tanggungan", q.int64(3)},
              {"phone", opt_json(q.opt_text(4))},
              {"alamat", opt_json(q.opt_text(5))},
              {"rt", opt_json(q.opt_text(6))},
              {"rw", opt_json(q.opt_text(7))},
              {"is_active", q.int64(8) != 0},
              {"created_at", q.text(9)}};
}

struct MuzakkiInput {
  std::string name, jenis_kelamin;
  std::int64_t jumlah_tanggungan = 0;
  std::optional<std::string> phone, alamat, rt, rw;
  bool is_active = true;
};

std::optional<std::string> digits_field(const json& body, const char* key, FieldErrors& errors, const char* label) {
  auto text = opt_text(body, key, errors, 3);
  if (text && !std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c); })) {
    errors.add(key, std::string(label) + " harus berupa angka, paling banyak 3 digit.");
    return std::nullopt;
  }
  return text;
}

MuzakkiInput read_muzakki(const json& body, FieldErrors& errors) {
  MuzakkiInput in;
  in.name = required_text(body, "name", errors, "Nama wajib diisi.", 150);
  in.jenis_kelamin = required_text(body, "jenis_kelamin", errors, "Jenis kelamin wajib diisi.", 1);
  if (!in.jenis_kelamin.empty() && in.jenis_kelamin != "L" && in.jenis_kelamin != "P") {
    errors.add("jenis_kelamin", "Jenis kelamin harus L atau P.");
  }
  if (auto n = opt_number(body, "jumlah_tanggungan", errors)) {
    if (*n < 0 || *n > 999 || std::floor(*n) != *n) {
      errors.add("jumlah_tanggungan", "Jumlah tanggungan harus bilangan bulat 0 sampai 999.");
    } else {
      in.jumlah_tanggungan = static_cast<std::int64_t>(*n);
    }
  }
  in.phone = opt_text(body, "phone", errors, 20);
  if (in.phone) {
    if (!std::all_of(in.phone->begin(), in.phone->end(), [](unsigned char c) { return std::isdigit(c); })) {
      errors.add("phone", "Nomor HP hanya boleh berisi angka.");
    } else if (in.phone->size() < 10) {
      errors.add("phone", "Nomor HP minimal 10 digit.");
    } else if (in.phone->size() > 15) {
      errors.add("phone", "Nomor HP paling banyak 15 digit.");
    }
  }
  in.alamat = opt_text(body, "alamat", errors, 500);
  in.rt = digits_field(body, "rt", errors, "RT");
  in.rw = digits_field(body, "rw", errors, "RW");
  if (auto it = body.find("is_active"); it != body.end() && !it->is_null()) {
    if (it->is_boolean()) {
      in.is_active = it->get<bool>();
    } else if (it->is_number_integer() && (*it == 0 || *it == 1)) {
      in.is_active = *it == 1;
    } else {
      errors.add("is_active", "Status keanggotaan tidak valid.");
    }
  }
  return in;
}

void insert_muzakki(Db& db, const std::string& id, const MuzakkiInput& in, const std::string& created_at) {
  db.prepare(
        "INSERT INTO muzakki (id, name, jenis_kelamin, jumlah_tanggungan, phone, alamat, rt, "
        "rw, is_active, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
      .bind_all(id, in.name, in.jenis_kelamin, in.jumlah_tanggungan, in.phone, in.alamat, in.rt, in.rw, in.is_active,
                created_at)
      .run();
}

std::optional<json> find_muzakki(Db& db, const std::string& id) {
  auto q = db.prepare(std::string("SELECT ") + kMuzakkiColumns + " FROM muzakki WHERE id = ?1");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return muzakki_json(q);
}

// ---- recipients -----------------------------------------------------------------------------

constexpr const char* kMustahiqColumns = "id, name, ashnaf, address, description, created_at";

json mustahiq_json(Stmt& q) {
  return json{{"id", q.text(0)},
              {"name", q.text(1)},
              {"ashnaf", q.text(2)},
              {"address", opt_json(q.opt_text(3))},
              {"description", opt_json(q.opt_text(4))},
              {"created_at", q.text(5)}};
}

struct MustahiqInput {
  std::string name, ashnaf, address;
  std::optional<std::string> description;
};

MustahiqInput read_mustahiq(const json& body, FieldErrors& errors) {
  MustahiqInput in;
  in.name = required_text(body, "name", errors, "Nama wajib diisi.", 150);
  in.ashnaf = required_text(body, "ashnaf", errors, "Kategori ashnaf wajib diisi.", 50);
  if (!in.ashnaf.empty() && std::find(kAshnaf.begin(), kAshnaf.end(), in.ashnaf) == kAshnaf.end()) {
    errors.add("ashnaf", "Kategori ashnaf tidak valid.");
  }
  in.address = required_text(body, "address", errors, "Alamat wajib diisi.", 500);
  in.description = opt_text(body, "description", errors, 500);
  return in;
}

void insert_mustahiq(Db& db, const std::string& id, const MustahiqInput& in, const std::string& created_at) {
  db.prepare(
        "INSERT INTO mustahiq (id, name, ashnaf, address, description, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind_all(id, in.name, in.ashnaf, in.address, in.description, created_at)
      .run();
}

std::optional<json> find_mustahiq(Db& db, const std::string& id) {
  auto q = db.prepare(std::string("SELECT ") + kMustahiqColumns + " FROM mustahiq WHERE id = ?1");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return mustahiq_json(q);
}

// ---- directory lists ------------------------------------------------------------------------

// Name order when the page asked for one ("sort"), else creation order when it asked for that
// ("order"), else by name A-Z. The clauses are fixed texts: nothing from the query reaches SQL
// but bound values.
std::string directory_order(const Request& req) {
  std::string sort = query_param(req, "sort");
  std::string order = query_param(req, "order");
  std::string by_name = sort == "z-a" ? "name COLLATE NOCASE DESC" : "name COLLATE NOCASE ASC";
  std::string by_time = order == "terlama" ? "created_at ASC, rowid ASC" : "created_at DESC, rowid DESC";
  if (!sort.empty()) return by_name + ", " + by_time;
  if (!order.empty()) return by_time + ", " + by_name;
  return by_name + ", " + by_time;
}

json directory_page(Db& db, const Request& req, const char* table, const char* columns, const char* search_column,
                    json (*row_json)(Stmt&)) {
  Paging page = paging(req);
  std::string term = query_param(req, "search");
  std::string where =
      std::string(" WHERE (?1 = '' OR name LIKE ?2 ESCAPE '\\' OR ") + search_column + " LIKE ?2 ESCAPE '\\')";
  auto count = db.prepare(std::string("SELECT COUNT(*) FROM ") + table + where);
  count.bind_all(term, like_pattern(term));
  count.step();
  std::int64_t total = count.int64(0);

  auto q = db.prepare(std::string("SELECT ") + columns + " FROM " + table + where + " ORDER BY " +
                      directory_order(req) + " LIMIT ?3 OFFSET ?4");
  q.bind_all(term, like_pattern(term), page.per_page, page.offset());
  json items = json::array();
  while (q.step()) items.push_back(row_json(q));
  return json{{"items", items}, {"meta", page_meta(page, total)}};
}

// ---- receipts and distributions --------------------------------------------------------------

struct Book {
  const char* table;
  const char* prefix;        // of the transaction number
  const char* party_column;  // donatur_name or mustahiq_name
  const char* party_id_column;
  const char* choices_key;  // muzakkis or mustahiqs
  const char* columns;
};

constexpr Book kReceipts{"zakat_receipts",
                         "PNR",
                         "donatur_name",
                         "contact_id",
                         "muzakkis",
                         "id, transaction_no, effective_date, donatur_name, category, amount, "
                         "notes, status, created_at, contact_id, payment_channel_id, jiwa, "
                         "nominal_per_jiwa, wealth"};
constexpr Book kDistributions{"zakat_distributions",
                              "PYL",
                              "mustahiq_name",
                              "mustahiq_profile_id",
                              "mustahiqs",
                              "id, transaction_no, effective_date, mustahiq_name, category, "
                              "amount, notes, status, created_at, mustahiq_profile_id, "
                              "payment_channel_id"};

json entry_json(const Book& book, Stmt& q) {
  json entry{{"id", q.text(0)},
             {"transaction_no", q.text(1)},
             {"effective_date", q.text(2)},
             {book.party_column, q.text(3)},
             {"category", q.text(4)},
             {"amount", q.real(5)},
             {"notes", opt_json(q.opt_text(6))},
             {"status", q.text(7)},
             {"created_at", q.text(8)},
             {book.party_id_column, opt_json(q.opt_text(9))},
             {"payment_channel_id", q.text(10)}};
  if (&book == &kReceipts) {
    entry["jiwa"] = opt_json(q.opt_real(11));
    entry["nominal_per_jiwa"] = opt_json(q.opt_real(12));
    entry["wealth"] = opt_json(q.opt_real(13));
  }
  return entry;
}

std::optional<json> find_entry(Db& db, const Book& book, const std::string& id) {
  auto q = db.prepare(std::string("SELECT ") + book.columns + " FROM " + book.table + " WHERE id = ?1");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return entry_json(book, q);
}

json book_page(Db& db, const Request& req, const Book& book) {
  Paging page = paging(req);
  std::string term = query_param(req, "search");
  std::string direction = query_param(req, "order") == "asc" ? "ASC" : "DESC";
  std::string where = std::string(" WHERE status != 'voided' AND (?1 = '' OR ") + book.party_column +
                      " LIKE ?2 ESCAPE '\\' OR transaction_no LIKE ?2 ESCAPE '\\')";
  auto count = db.prepare(std::string("SELECT COUNT(*) FROM ") + book.table + where);
  count.bind_all(term, like_pattern(term));
  count.step();
  std::int64_t total = count.int64(0);

  auto q = db.prepare(std::string("SELECT ") + book.columns + " FROM " + book.table + where +
                      " ORDER BY effective_date " + direction + ", created_at DESC, rowid DESC LIMIT ?3 OFFSET ?4");
  q.bind_all(term, like_pattern(term), page.per_page, page.offset());
  json items = json::array();
  while (q.step()) items.push_back(entry_json(book, q));

  // Only active payers can be chosen for a new receipt; every recipient for a distribution.
  json choices = json::array();
  if (&book == &kReceipts) {
    auto c = db.prepare("SELECT id, name FROM muzakki WHERE is_active != 0 ORDER BY name COLLATE NOCASE, rowid");
    while (c.step()) choices.push_back(json{{"id", c.text(0)}, {"name", c.text(1)}});
  } else {
    auto c = db.prepare("SELECT id, name, ashnaf FROM mustahiq ORDER BY name COLLATE NOCASE, rowid");
    while (c.step()) {
      choices.push_back(json{{"id", c.text(0)}, {"name", c.text(1)}, {"ashnaf", c.text(2)}});
    }
  }
  return json{{"transactions", {{"items", items}, {"meta", page_meta(page, total)}}}, {book.choices_key, choices}};
}

// The parts of a new receipt or distribution that both forms send.
struct EntryInput {
  std::string type, effective_date, payment_channel_id;
  std::optional<std::string> notes;
};

EntryInput read_entry(const json& body, FieldErrors& errors) {
  EntryInput in;
  in.type = required_text(body, "type", errors, "Jenis zakat wajib diisi.", 10);
  if (!in.type.empty() && in.type != "fitrah" && in.type != "maal") {
    errors.add("type", "Jenis zakat harus fitrah atau maal.");
  }
  in.effective_date = required_text(body, "effective_date", errors, "Tanggal wajib diisi.", 10);
  if (!in.effective_date.empty() && !is_iso_date(in.effective_date)) {
    errors.add("effective_date", "Tanggal harus berformat YYYY-MM-DD.");
  }
  auto channel = body.find("payment_channel_id");
  if (channel != body.end() && channel->is_number_integer()) {
    in.payment_channel_id = std::to_string(channel->get<std::int64_t>());
  } else {
    in.payment_channel_id = required_text(body, "payment_channel_id", errors, "Metode pembayaran wajib dipilih.", 5);
  }
  if (!in.payment_channel_id.empty() && in.payment_channel_id != "1" && in.payment_channel_id != "2" &&
      in.payment_channel_id != "3") {
    errors.add("payment_channel_id", "Metode pembayaran tidak valid.");
  }
  // Notes keep their own spacing: the form sends them as typed.
  if (auto it = body.find("notes"); it != body.end() && !it->is_null()) {
    if (!it->is_string()) {
      errors.add("notes", "Isian notes harus berupa teks.");
    } else if (it->get<std::string>().size() > 2000) {
      errors.add("notes", "Catatan terlalu panjang.");
    } else if (it->get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos) {
      in.notes = it->get<std::string>();
    }
  }
  return in;
}

double positive(const json& body, const char* key, FieldErrors& errors, const char* message) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    errors.add(key, message);
    return 0;
  }
  auto value = opt_number(body, key, errors);
  if (value && *value <= 0) errors.add(key, message);
  return value.value_or(0);
}

std::string category_of(const std::string& type) { return type == "fitrah" ? "zakat_fitrah" : "zakat_maal"; }

// ---- import ---------------------------------------------------------------------------------

struct ImportKind {
  const char* noun;                                                       // for messages
  std::vector<std::pair<std::string, std::vector<std::string>>> columns;  // field ← headers
  std::vector<std::string> required_columns;
};

const ImportKind kMuzakkiImport{"muzakki",
                                {{"name", {"name", "nama", "nama_lengkap", "nama_muzakki"}},
                                 {"jenis_kelamin", {"jenis_kelamin", "jk", "l/p", "gender"}},
                                 {"jumlah_tanggungan", {"jumlah_tanggungan", "tanggungan"}},
                                 {"phone", {"phone", "no_hp", "nomor_hp", "hp", "telepon", "no_telepon"}},
                                 {"alamat", {"alamat", "address"}},
                                 {"rt", {"rt"}},
                                 {"rw", {"rw"}},
                                 {"is_active", {"is_active", "status", "aktif", "status_keanggotaan"}}},
                                {"name", "jenis_kelamin"}};

const ImportKind kMustahiqImport{"mustahiq",
                                 {{"name", {"name", "nama", "nama_lengkap", "nama_mustahiq"}},
                                  {"ashnaf", {"ashnaf", "kategori", "kategori_ashnaf", "asnaf"}},
                                  {"address", {"address", "alamat"}},
                                  {"description", {"description", "keterangan", "catatan"}}},
                                 {"name", "ashnaf", "address"}};

std::string header_key(std::string cell) {
  cell = lower(cell);
  auto first = cell.find_first_not_of(" \t");
  auto last = cell.find_last_not_of(" \t");
  cell = first == std::string::npos ? std::string() : cell.substr(first, last - first + 1);
  std::replace(cell.begin(), cell.end(), ' ', '_');
  return cell;
}

// Spreadsheet cells spell some values the way people write them; the form's values are these.
void normalise_cell(const std::string& field, std::string& value, json& row) {
  std::string v = lower(value);
  if (field == "jenis_kelamin") {
    if (v == "l" || v == "laki-laki" || v == "laki laki" || v == "pria") value = "L";
    if (v == "p" || v == "perempuan" || v == "wanita") value = "P";
  } else if (field == "is_active") {
    if (v == "1" || v == "aktif" || v == "ya" || v == "true" || v == "y") {
      row[field] = true;
      return;
    }
    if (v == "0" || v == "nonaktif" || v == "non-aktif" || v == "tidak" || v == "false" || v == "n") {
      row[field] = false;
      return;
    }
  } else if (field == "phone") {
    std::string digits;
    for (char c : value) {
      if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') digits += c;
    }
    if (digits.rfind("+62", 0) == 0) digits = "0" + digits.substr(3);
    value = digits;
  } else if (field == "ashnaf") {
    std::string letters;
    for (char c : v) {
      if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
    }
    if (letters == "gharimin") letters = "gharim";
    if (letters == "muallaf") letters = "mualaf";
    if (letters.rfind("riqab", 0) == 0) letters = "riqab";
    if (letters.rfind("ibnusabil", 0) == 0) letters = "ibnusabil";
    value = letters;
  }
  row[field] = value;
}

[[noreturn]] void unreadable(const std::string& message) { throw ApiError{422, message, json{{"file", {message}}}}; }

std::vector<json> read_import(const Request& req, const ImportKind& kind) {
  if (!req.has_file("file")) unreadable("Berkas import wajib diunggah pada bagian \"file\".");
  const std::string content = req.get_file_value("file").content;
  if (content.empty()) unreadable("Berkas import kosong.");
  if (content.rfind("PK\x03\x04", 0) == 0 || content.rfind("\xD0\xCF\x11\xE0", 0) == 0) {
    unreadable(
        "Berkas Excel belum dapat dibaca oleh server ini. Simpan sebagai CSV, lalu import "
        "lagi.");
  }
  CsvTable table = parse_csv(content);
  if (!table.error.empty()) unreadable(table.error);
  if (table.rows.empty()) unreadable("Berkas import kosong.");

  std::vector<std::pair<std::string, std::size_t>> mapping;  // field, cell index
  const auto& header = table.rows.front().cells;
  for (const auto& [field, names] : kind.columns) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (std::find(names.begin(), names.end(), header_key(header[i])) != names.end()) {
        mapping.emplace_back(field, i);
        break;
      }
    }
  }
  std::vector<std::string> missing;
  for (const auto& field : kind.required_columns) {
    if (std::none_of(mapping.begin(), mapping.end(), [&](const auto& m) { return m.first == field; })) {
      missing.push_back(field);
    }
  }
  if (!missing.empty()) {
    std::string list;
    for (const auto& m : missing) list += (list.empty() ? "" : ", ") + m;
    unreadable("Kolom wajib tidak ditemukan pada baris judul: " + list + ".");
  }
  if (table.rows.size() == 1) unreadable("Berkas import tidak berisi data.");
  if (table.rows.size() - 1 > kMaxImportRows) {
    unreadable("Berkas import berisi lebih dari " + std::to_string(kMaxImportRows) + " baris.");
  }

  std::vector<json> rows;
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    json row = json::object();
    for (const auto& [field, index] : mapping) {
      std::string value = index < table.rows[r].cells.size() ? table.rows[r].cells[index] : "";
      if (value.find_first_not_of(" \t") == std::string::npos) continue;
      normalise_cell(field, value, row);
    }
    row["__line"] = table.rows[r].line;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Validates every row first and imports all of them in one transaction, or none: a half-imported
// sheet would leave the user guessing which rows to fix and import again.
template <class Input, class ReadFn, class InsertFn>
void import_rows(Context& ctx, const Request& req, Response& res, const ImportKind& kind, ReadFn read,
                 InsertFn insert) {
  zakat_session(ctx, req);
  std::vector<json> rows = read_import(req, kind);
  std::vector<Input> inputs;
  json errors = json::object();
  std::string first_message;
  for (const json& row : rows) {
    FieldErrors row_errors;
    inputs.push_back(read(row, row_errors));
    if (!row_errors.empty()) {
      std::string line = std::to_string(row["__line"].get<std::size_t>());
      if (first_message.empty()) first_message = "Baris " + line + ": " + row_errors.first();
      if (errors.size() < 20) {
        for (const auto& [field, messages] : row_errors.fields().items()) {
          for (const auto& m : messages) errors["baris_" + line].push_back(m);
        }
      }
    }
  }
  if (!errors.empty()) throw ApiError{422, first_message, errors};

  std::string created_at = format_timestamp(ctx.clock());
  ctx.store.run([&](Db& db) {
    db.transaction([&] {
      for (const auto& in : inputs) insert(db, new_id(), in, created_at);
    });
  });
  send_json(res, 200,
            json{{"message", std::to_string(inputs.size()) + " data " + kind.noun + " berhasil diimport."},
                 {"data", {{"imported", inputs.size()}}}});
}

// ---- routes ---------------------------------------------------------------------------------

template <class Fn>
Handler route(Context& ctx, Fn fn) {
  Context* c = &ctx;
  return guarded([c, fn](const Request& req, Response& res) { fn(*c, req, res); });
}

json with_overrides(json record, const json& body) {
  for (const auto& [key, value] : body.items()) record[key] = value;
  return record;
}

void register_directory(httplib::Server& server, Context& ctx) {
  server.Get("/api/zakat/muzakki", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               json page = c.store.run(
                   [&](Db& db) { return directory_page(db, req, "muzakki", kMuzakkiColumns, "phone", muzakki_json); });
               send_json(res, 200, json{{"data", {{"muzakkis", page}}}});
             }));
  server.Post("/api/zakat/muzakki", route(ctx, [](Context& c, const Request& req, Response& res) {
                zakat_session(c, req);
                json body = object_body(req);
                FieldErrors errors;
                MuzakkiInput in = read_muzakki(body, errors);
                errors.raise_if_any();
                json record = c.store.run([&](Db& db) {
                  std::string id = new_id();
                  insert_muzakki(db, id, in, format_timestamp(c.clock()));
                  return *find_muzakki(db, id);
                });
                send_json(res, 201, json{{"message", "Muzakki berhasil ditambahkan."}, {"data", record}});
              }));
  server.Post("/api/zakat/muzakki/import", route(ctx, [](Context& c, const Request& req, Response& res) {
                import_rows<MuzakkiInput>(c, req, res, kMuzakkiImport, read_muzakki, insert_muzakki);
              }));
  server.Put(R"(/api/zakat/muzakki/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               std::string id = req.matches[1];
               json body = object_body(req);
               json record = c.store.run([&](Db& db) {
                 auto existing = find_muzakki(db, id);
                 if (!existing) throw ApiError{404, "Muzakki tidak ditemukan."};
                 // A partial body changes only what it names.
                 FieldErrors errors;
                 MuzakkiInput in = read_muzakki(with_overrides(*existing, body), errors);
                 errors.raise_if_any();
                 db.prepare(
                       "UPDATE muzakki SET name = ?1, jenis_kelamin = ?2, "
                       "jumlah_tanggungan = ?3, phone = ?4, alamat = ?5, rt = ?6, rw = ?7, "
                       "is_active = ?8 WHERE id = ?9")
                     .bind_all(in.name, in.jenis_kelamin, in.jumlah_tanggungan, in.phone, in.alamat, in.rt, in.rw,
                               in.is_active, id)
                     .run();
                 return *find_muzakki(db, id);
               });
               send_json(res, 200, json{{"message", "Data muzakki diperbarui."}, {"data", record}});
             }));
  server.Delete(R"(/api/zakat/muzakki/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  zakat_session(c, req);
                  std::string id = req.matches[1];
                  c.store.run([&](Db& db) {
                    db.prepare("DELETE FROM muzakki WHERE id = ?1").bind_all(id).run();
                    if (db.changes() == 0) throw ApiError{404, "Muzakki tidak ditemukan."};
                  });
                  send_json(res, 200, json{{"message", "Muzakki berhasil dihapus."}});
                }));

  server.Get("/api/zakat/mustahiq", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               json page = c.store.run([&](Db& db) {
                 return directory_page(db, req, "mustahiq", kMustahiqColumns, "ashnaf", mustahiq_json);
               });
               send_json(res, 200, json{{"data", {{"mustahiqs", page}}}});
             }));
  server.Post("/api/zakat/mustahiq", route(ctx, [](Context& c, const Request& req, Response& res) {
                zakat_session(c, req);
                json body = object_body(req);
                FieldErrors errors;
                MustahiqInput in = read_mustahiq(body, errors);
                errors.raise_if_any();
                json record = c.store.run([&](Db& db) {
                  std::string id = new_id();
                  insert_mustahiq(db, id, in, format_timestamp(c.clock()));
                  return *find_mustahiq(db, id);
                });
                send_json(res, 201, json{{"message", "Mustahiq berhasil ditambahkan."}, {"data", record}});
              }));
  server.Post("/api/zakat/mustahiq/import", route(ctx, [](Context& c, const Request& req, Response& res) {
                import_rows<MustahiqInput>(c, req, res, kMustahiqImport, read_mustahiq, insert_mustahiq);
              }));
  server.Put(R"(/api/zakat/mustahiq/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               std::string id = req.matches[1];
               json body = object_body(req);
               json record = c.store.run([&](Db& db) {
                 auto existing = find_mustahiq(db, id);
                 if (!existing) throw ApiError{404, "Mustahiq tidak ditemukan."};
                 FieldErrors errors;
                 MustahiqInput in = read_mustahiq(with_overrides(*existing, body), errors);
                 errors.raise_if_any();
                 db.prepare(
                       "UPDATE mustahiq SET name = ?1, ashnaf = ?2, address = ?3, "
                       "description = ?4 WHERE id = ?5")
                     .bind_all(in.name, in.ashnaf, in.address, in.description, id)
                     .run();
                 return *find_mustahiq(db, id);
               });
               send_json(res, 200, json{{"message", "Data mustahiq diperbarui."}, {"data", record}});
             }));
  server.Delete(R"(/api/zakat/mustahiq/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  zakat_session(c, req);
                  std::string id = req.matches[1];
                  c.store.run([&](Db& db) {
                    db.prepare("DELETE FROM mustahiq WHERE id = ?1").bind_all(id).run();
                    if (db.changes() == 0) throw ApiError{404, "Mustahiq tidak ditemukan."};
                  });
                  send_json(res, 200, json{{"message", "Mustahiq berhasil dihapus."}});
                }));
}

void create_receipt(Context& c, const Request& req, Response& res) {
  zakat_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  EntryInput in = read_entry(body, errors);
  std::string contact = required_text(body, "contact_id", errors, "Muzakki wajib dipilih.", 64);
  std::optional<double> jiwa, per_jiwa, wealth;
  double amount = 0;
  if (in.type == "fitrah") {
    jiwa = positive(body, "jiwa", errors, "Jumlah jiwa harus lebih dari 0.");
    per_jiwa = positive(body, "nominal_per_jiwa", errors, "Harga beras per jiwa harus lebih dari 0.");
    amount = round_rupiah(*jiwa * *per_jiwa);
  } else if (in.type == "maal") {
    wealth = positive(body, "amount", errors, "Jumlah harta harus lebih dari 0.");
    amount = round_rupiah(*wealth * kMaalRate);
  }
  errors.raise_if_any();
  json record = c.store.run([&](Db& db) {
    auto payer = find_muzakki(db, contact);
    if (!payer) throw ApiError{422, "Muzakki tidak ditemukan.", json{{"contact_id", {"Muzakki tidak ditemukan."}}}};
    std::string id = new_id();
    db.transaction([&] {
      db.prepare(
            "INSERT INTO zakat_receipts (id, transaction_no, effective_date, contact_id, "
            "donatur_name, category, amount, jiwa, nominal_per_jiwa, wealth, "
            "payment_channel_id, notes, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
            "?7, ?8, ?9, ?10, ?11, ?12, 'valid', ?13)")
          .bind_all(id, next_transaction_no(db, kReceipts.table, kReceipts.prefix, in.effective_date),
                    in.effective_date, contact, (*payer)["name"].get<std::string>(), category_of(in.type), amount, jiwa,
                    per_jiwa, wealth, in.payment_channel_id, in.notes, format_timestamp(c.clock()))
          .run();
    });
    return *find_entry(db, kReceipts, id);
  });
  send_json(res, 201, json{{"message", "Penerimaan zakat berhasil dicatat."}, {"data", record}});
}

void create_distribution(Context& c, const Request& req, Response& res) {
  zakat_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  EntryInput in = read_entry(body, errors);
  std::string recipient = required_text(body, "mustahiq_profile_id", errors, "Mustahiq wajib dipilih.", 64);
  double amount = round_rupiah(positive(body, "amount", errors, "Jumlah penyaluran harus lebih dari 0."));
  errors.raise_if_any();
  json record = c.store.run([&](Db& db) {
    auto mustahiq = find_mustahiq(db, recipient);
    if (!mustahiq) {
      throw ApiError{422, "Mustahiq tidak ditemukan.", json{{"mustahiq_profile_id", {"Mustahiq tidak ditemukan."}}}};
    }
    std::string id = new_id();
    db.transaction([&] {
      db.prepare(
            "INSERT INTO zakat_distributions (id, transaction_no, effective_date, "
            "mustahiq_profile_id, mustahiq_name, category, amount, payment_channel_id, "
            "notes, status, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
            "'valid', ?10)")
          .bind_all(id, next_transaction_no(db, kDistributions.table, kDistributions.prefix, in.effective_date),
                    in.effective_date, recipient, (*mustahiq)["name"].get<std::string>(), category_of(in.type), amount,
                    in.payment_channel_id, in.notes, format_timestamp(c.clock()))
          .run();
    });
    return *find_entry(db, kDistributions, id);
  });
  send_json(res, 201, json{{"message", "Penyaluran zakat berhasil dicatat."}, {"data", record}});
}

// Entries are voided rather than removed: the book keeps its numbering, and the lists leave
// voided entries out.
void void_entry(Context& c, const Request& req, Response& res, const Book& book, const char* not_found,
                const char* done) {
  zakat_session(c, req);
  std::string id = req.matches[1];
  c.store.run([&](Db& db) {
    db.prepare(std::string("UPDATE ") + book.table + " SET status = 'voided' WHERE id = ?1 AND status != 'voided'")
        .bind_all(id)
        .run();
    if (db.changes() == 0) throw ApiError{404, not_found};
  });
  send_json(res, 200, json{{"message", done}});
}

void calculate(Context& c, const Request& req, Response& res) {
  zakat_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  std::string type = required_text(body, "type", errors, "Jenis zakat wajib diisi.", 10);
  double result = 0;
  if (type == "maal") {
    auto it = body.find("amount");
    auto amount = opt_number(body, "amount", errors);
    if (it == body.end() || it->is_null()) errors.add("amount", "Jumlah harta wajib diisi.");
    if (amount && *amount < 0) errors.add("amount", "Jumlah harta tidak boleh negatif.");
    result = amount.value_or(0) * kMaalRate;
  } else if (type == "fitrah") {
    auto jiwa = opt_number(body, "jiwa", errors).value_or(1);
    auto per_jiwa = opt_number(body, "nominal_per_jiwa", errors);
    if (!per_jiwa) errors.add("nominal_per_jiwa", "Harga beras per jiwa wajib diisi.");
    if (jiwa < 0 || per_jiwa.value_or(0) < 0) {
      errors.add("jiwa", "Jumlah jiwa dan harga tidak boleh negatif.");
    }
    result = jiwa * per_jiwa.value_or(0);
  } else if (!type.empty()) {
    errors.add("type", "Jenis zakat harus fitrah atau maal.");
  }
  errors.raise_if_any();
  send_json(res, 200, json{{"type", type}, {"amount", result}});
}

void register_books(httplib::Server& server, Context& ctx) {
  server.Get("/api/zakat/penerimaan", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               json page = c.store.run([&](Db& db) { return book_page(db, req, kReceipts); });
               send_json(res, 200, json{{"data", page}});
             }));
  server.Post("/api/zakat/penerimaan", route(ctx, create_receipt));
  server.Delete(R"(/api/zakat/penerimaan/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  void_entry(c, req, res, kReceipts, "Penerimaan zakat tidak ditemukan.",
                             "Penerimaan zakat dibatalkan.");
                }));

  server.Get("/api/zakat/penyaluran", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               json page = c.store.run([&](Db& db) { return book_page(db, req, kDistributions); });
               send_json(res, 200, json{{"data", page}});
             }));
  server.Post("/api/zakat/penyaluran", route(ctx, create_distribution));
  server.Delete(R"(/api/zakat/penyaluran/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  void_entry(c, req, res, kDistributions, "Penyaluran zakat tidak ditemukan.",
                             "Penyaluran zakat dibatalkan.");
                }));

  server.Post("/api/zakat/kalkulator", route(ctx, calculate));
}

}  // namespace

void register_zakat_routes(httplib::Server& server, Context& ctx) {
  register_directory(server, ctx);
  register_books(server, ctx);
}

}  // namespace sorvek::devserver
