// The event agenda: every signed-in role reads it (the dashboard shows what is coming up), the
// super admin and the treasurer write it, only the super admin deletes.
//
// Times are kept as UTC texts "YYYY-MM-DD HH:MM:SS"; the client sends UTC and reads a time
// without a zone as UTC.
//
// GET /api/agenda ?search (title), sort a-z|z-a (title), order terbaru|terlama (start time), page
//   → {data: {agendas: {items, meta}}}
// POST /api/agenda, PUT /api/agenda/{id} → {message, data: entry}; DELETE removes the row.
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "records.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

constexpr std::array<std::string_view, 4> kTypes = {"kajian", "rapat", "kegiatan_sosial", "lainnya"};
constexpr std::array<std::string_view, 4> kStatuses = {"terjadwal", "berlangsung", "selesai", "batal"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

constexpr const char* kColumns =
    "id, title, description, start_time, end_time, location, type, speaker_name, status, "
    "created_at, updated_at";

json opt_json(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

json entry_json(Stmt& q) {
  return json{{"id", q.text(0)},
              {"title", q.text(1)},
              {"description", opt_json(q.opt_text(2))},
              {"start_time", q.text(3)},
              {"end_time", opt_json(q.opt_text(4))},
              {"location", opt_json(q.opt_text(5))},
              {"type", q.text(6)},
              {"speaker_name", opt_json(q.opt_text(7))},
              {"status", q.text(8)},
              {"created_at", q.text(9)},
              {"updated_at", q.text(10)}};
}

std::optional<json> find_entry(Db& db, const std::string& id) {
  auto q = db.prepare(std::string("SELECT ") + kColumns + " FROM agenda WHERE id = ?1");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return entry_json(q);
}

struct EntryInput {
  std::string title, start_time, type, status;
  std::optional<std::string> description, end_time, location, speaker_name;
};

std::string read_time(const json& body, const char* key, FieldErrors& errors, bool required, const char* label) {
  std::optional<std::string> text = opt_text(body, key, errors, 40);
  if (!text) {
    if (required && !errors.fields().contains(key)) {
      errors.add(key, std::string(label) + " wajib diisi.");
    }
    return {};
  }
  std::string time = normalise_utc_time(*text);
  if (time.empty()) errors.add(key, std::string(label) + " tidak valid.");
  return time;
}

EntryInput read_entry(const json& body, FieldErrors& errors) {
  EntryInput in;
  in.title = required_text(body, "title", errors, "Judul agenda wajib diisi.", 200);
  in.speaker_name = opt_text(body, "speaker_name", errors, 150);
  in.description = opt_text(body, "description", errors, 2000);
  in.start_time = read_time(body, "start_time", errors, true, "Waktu mulai");
  std::string end = read_time(body, "end_time", errors, false, "Waktu selesai");
  if (!end.empty()) {
    in.end_time = end;
    // Both are normalised to one fixed form, so text order is time order.
    if (!in.start_time.empty() && end < in.start_time) {
      errors.add("end_time", "Waktu selesai tidak boleh sebelum waktu mulai.");
    }
  }
  in.location = opt_text(body, "location", errors, 150);
  in.type = required_text(body, "type", errors, "Tipe kegiatan wajib dipilih.", 20);
  if (!in.type.empty() && !one_of(kTypes, in.type)) {
    errors.add("type", "Tipe kegiatan tidak valid.");
  }
  in.status = required_text(body, "status", errors, "Status wajib dipilih.", 20);
  if (!in.status.empty() && !one_of(kStatuses, in.status)) {
    errors.add("status", "Status tidak valid.");
  }
  return in;
}

// The page's two toggles. The title order when the page asked for one ("sort"), else the time
// order; the other breaks ties. Fixed texts only: nothing from the query reaches SQL unbound.
std::string list_order(const Request& req) {
  std::string sort = query_param(req, "sort");
  std::string by_title = sort == "z-a" ? "title COLLATE NOCASE DESC" : "title COLLATE NOCASE ASC";
  std::string by_time =
      query_param(req, "order") == "terlama" ? "start_time ASC, rowid ASC" : "start_time DESC, rowid DESC";
  if (!sort.empty()) return by_title + ", " + by_time;
  return by_time + ", " + by_title;
}

json list_page(Db& db, const Request& req) {
  Paging page = paging(req);
  std::string term = query_param(req, "search");
  const char* where = " WHERE (?1 = '' OR title LIKE ?2 ESCAPE '\\')";
  auto count = db.prepare(std::string("SELECT COUNT(*) FROM agenda") + where);
  count.bind_all(term, like_pattern(term));
  count.step();
  std::int64_t total = count.int64(0);

  auto q = db.prepare(std::string("SELECT ") + kColumns + " FROM agenda" + where + " ORDER BY " + list_order(req) +
                      " LIMIT ?3 OFFSET ?4");
  q.bind_all(term, like_pattern(term), page.per_page, page.offset());
  json items = json::array();
  while (q.step()) items.push_back(entry_json(q));
  return json{{"items", items}, {"meta", page_meta(page, total)}};
}

template <class Fn>
Handler route(Context& ctx, Fn fn) {
  Context* c = &ctx;
  return guarded([c, fn](const Request& req, Response& res) { fn(*c, req, res); });
}

}  // namespace

std::string normalise_utc_time(const std::string& text) {
  std::string_view t = text;
  if (!t.empty() && (t.back() == 'Z' || t.back() == 'z')) t.remove_suffix(1);
  if (t.size() > 19 && t[19] == '.') {
    // Fractions of a second, as a browser's ISO text carries them, are dropped.
    std::string_view fraction = t.substr(20);
    if (fraction.empty() || fraction.size() > 9 ||
        !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return {};
    t = t.substr(0, 19);
  }
  if (t.size() != 16 && t.size() != 19) return {};
  if (t[10] != ' ' && t[10] != 'T' && t[10] != 't') return {};
  if (!is_iso_date(t.substr(0, 10))) return {};
  auto number = [&](std::size_t pos, int max) {
    int value = -1;
    auto [end, ec] = std::from_chars(t.data() + pos, t.data() + pos + 2, value);
    return ec == std::errc() && end == t.data() + pos + 2 && value >= 0 && value <= max;
  };
  if (t[13] != ':' || !number(11, 23) || !number(14, 59)) return {};
  if (t.size() == 19 && (t[16] != ':' || !number(17, 59))) return {};
  std::string out(t.substr(0, 10));
  out += ' ';
  out += t.substr(11, 5);
  out += t.size() == 19 ? std::string(t.substr(16, 3)) : std::string(":00");
  return out;
}

void register_agenda_routes(httplib::Server& server, Context& ctx) {
  server.Get("/api/agenda", route(ctx, [](Context& c, const Request& req, Response& res) {
               require_session(c, req);
               json page = c.store.run([&](Db& db) { return list_page(db, req); });
               send_json(res, 200, json{{"data", {{"agendas", page}}}});
             }));

  server.Post("/api/agenda", route(ctx, [](Context& c, const Request& req, Response& res) {
                require_role(require_session(c, req), {"super_admin", "bendahara"});
                json body = object_body(req);
                FieldErrors errors;
                EntryInput in = read_entry(body, errors);
                errors.raise_if_any();
                json entry = c.store.run([&](Db& db) {
                  std::string id = new_id();
                  db.prepare(
                        "INSERT INTO agenda (id, title, description, start_time, end_time, "
                        "location, type, speaker_name, status, created_at, updated_at) "
                        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)")
                      .bind_all(id, in.title, in.description, in.start_time, in.end_time, in.location, in.type,
                                in.speaker_name, in.status, format_timestamp(c.clock()))
                      .run();
                  return *find_entry(db, id);
                });
                send_json(res, 201, json{{"message", "Agenda berhasil dibuat."}, {"data", entry}});
              }));

  server.Put(R"(/api/agenda/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
               require_role(require_session(c, req), {"super_admin", "bendahara"});
               std::string id = req.matches[1];
               json body = object_body(req);
               json entry = c.store.run([&](Db& db) {
                 auto existing = find_entry(db, id);
                 if (!existing) throw ApiError{404, "Agenda tidak ditemukan."};
                 // A partial body changes only what it names.
                 json merged = *existing;
                 for (const auto& [key, value] : body.items()) merged[key] = value;
                 FieldErrors errors;
                 EntryInput in = read_entry(merged, errors);
                 errors.raise_if_any();
                 db.prepare(
                       "UPDATE agenda SET title = ?1, description = ?2, start_time = ?3, "
                       "end_time = ?4, location = ?5, type = ?6, speaker_name = ?7, status = ?8, "
                       "updated_at = ?9 WHERE id = ?10")
                     .bind_all(in.title, in.description, in.start_time, in.end_time, in.location, in.type,
                               in.speaker_name, in.status, format_timestamp(c.clock()), id)
                     .run();
                 return *find_entry(db, id);
               });
               send_json(res, 200, json{{"message", "Agenda berhasil diperbarui."}, {"data", entry}});
             }));

  server.Delete(R"(/api/agenda/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  require_role(require_session(c, req), {"super_admin"});
                  std::string id = req.matches[1];
                  c.store.run([&](Db& db) {
                    db.prepare("DELETE FROM agenda WHERE id = ?1").bind_all(id).run();
                    if (db.changes() == 0) throw ApiError{404, "Agenda tidak ditemukan."};
                  });
                  send_json(res, 200, json{{"message", "Agenda berhasil dihapus."}});
                }));
}

json upcoming_agenda(Db& db, std::int64_t from, std::int64_t to) {
  auto q = db.prepare(std::string("SELECT ") + kColumns +
                      " FROM agenda WHERE start_time >= ?1 AND start_time < ?2 AND "
                      "status != 'batal' ORDER BY start_time ASC, rowid ASC");
  q.bind_all(format_timestamp(from), format_timestamp(to));
  json entries = json::array();
  while (q.step()) entries.push_back(entry_json(q));
  return entries;
}

}  // namespace sorvek::devserver
