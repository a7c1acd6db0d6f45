// The event agenda: every signed-in role reads it (the dashboard shows what is coming up), the
// super admin and the treasurer write it, only the super admin deletes.
//
// Times are kept as UTC texts "YYYY-MM-DD HH:MM:SS"; the client sends UTC and reads a time
// without a zone as UTC.
//
// GET /api/agenda ?search (title), order terbaru|terlama (start time), sort a-z|z-a (title, then
//   start time within it), page
//   → {data: {agendas: {items, meta}}}
// POST /api/agenda, PUT /api/agenda/{id} → {message, data: entry}; DELETE removes the row.
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "crud.hpp"
#include "records.hpp"

namespace sorvek::devserver {

namespace {

constexpr std::array<std::string_view, 4> kTypes = {"kajian", "rapat", "kegiatan_sosial", "lainnya"};
constexpr std::array<std::string_view, 4> kStatuses = {"terjadwal", "berlangsung", "selesai", "batal"};

const Table& entries() {
  static const Table table("agenda", {{"id"},
                                      {"title"},
                                      {"description", ColumnKind::OptText},
                                      {"start_time"},
                                      {"end_time", ColumnKind::OptText},
                                      {"location", ColumnKind::OptText},
                                      {"type"},
                                      {"speaker_name", ColumnKind::OptText},
                                      {"status"},
                                      {"created_at"},
                                      {"updated_at"}});
  return table;
}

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

json read_entry(const json& body, FieldErrors& errors) {
  errors.name_field("type", "Tipe Kegiatan");
  errors.name_field("description", "Deskripsi Kegiatan");
  json in = json::object();
  const std::string title = required_text(body, "title", errors, "Judul agenda wajib diisi.", 200);
  in["title"] = title;
  in["speaker_name"] = opt_json(opt_text(body, "speaker_name", errors, 150));
  in["description"] = opt_json(opt_text(body, "description", errors, 2000));
  const std::string start = read_time(body, "start_time", errors, true, "Waktu mulai");
  in["start_time"] = start;
  in["end_time"] = nullptr;
  std::string end = read_time(body, "end_time", errors, false, "Waktu selesai");
  if (!end.empty()) {
    // Both are normalised to one fixed form, so text order is time order.
    if (!start.empty() && end < start) {
      errors.add("end_time", "Waktu selesai tidak boleh sebelum waktu mulai.");
    }
    in["end_time"] = std::move(end);
  }
  in["location"] = opt_json(opt_text(body, "location", errors, 150));
  const std::string type = required_text(body, "type", errors, "Tipe kegiatan wajib dipilih.", 20);
  if (!type.empty() && !one_of(kTypes, type)) {
    errors.add("type", "Tipe kegiatan tidak valid.");
  }
  in["type"] = type;
  const std::string status = required_text(body, "status", errors, "Status wajib dipilih.", 20);
  if (!status.empty() && !one_of(kStatuses, status)) {
    errors.add("status", "Status tidak valid.");
  }
  in["status"] = status;
  return in;
}

// The page's two toggles as its buttons name them. The agenda is a calendar: without a title sort
// it runs by start time ("Terbaru" newest first, the default, or "Terlama"). A title sort, once
// chosen ("A-Z", "Z-A"), orders by title, and entries of one title (a weekly study, a monthly
// meeting) by start time within it. Fixed texts only: nothing from the query reaches SQL unbound.
std::string list_order(const httplib::Request& req) {
  const std::string sort = query_param(req, "sort");
  const char* by_time =
      query_param(req, "order") == "terlama" ? "start_time ASC, rowid ASC" : "start_time DESC, rowid DESC";
  if (sort.empty()) return by_time;
  const char* by_title = sort == "z-a" ? "title COLLATE NOCASE DESC" : "title COLLATE NOCASE ASC";
  return std::string(by_title) + ", " + by_time;
}

json list_page(Db& db, const httplib::Request& req) {
  std::string term = query_param(req, "search");
  return entries().page(db, paging(req), "(?1 = '' OR title LIKE ?2 ESCAPE '\\')", {term, like_pattern(term)},
                        list_order(req));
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
  register_crud_routes(server, ctx,
                       {.path = "/api/agenda",
                        .table = &entries(),
                        .write_roles = {"super_admin", "bendahara"},
                        .delete_roles = {"super_admin"},
                        .list_key = "agendas",
                        .list = list_page,
                        .read = read_entry,
                        .stamps_updated_at = true,
                        .created = "Agenda berhasil dibuat.",
                        .updated = "Agenda berhasil diperbarui.",
                        .deleted = "Agenda berhasil dihapus.",
                        .not_found = "Agenda tidak ditemukan."});
}

json upcoming_agenda(Db& db, std::int64_t from, std::int64_t to) {
  auto q = db.prepare("SELECT " + entries().select_list() +
                      " FROM agenda WHERE start_time >= ?1 AND start_time < ?2 AND "
                      "status != 'batal' ORDER BY start_time ASC, rowid ASC");
  q.bind_all(format_timestamp(from), format_timestamp(to));
  json upcoming = json::array();
  while (q.step()) upcoming.push_back(entries().row_json(q));
  return upcoming;
}

}  // namespace sorvek::devserver
