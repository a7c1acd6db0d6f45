/*
 * Gives the route handlers their common way of reading requests and writing replies. A handler
 * gets its JSON object from object_body, reads fields through functions that note problems in a
 * shared FieldErrors, and calls raise_if_any before it uses the values. Refusals travel as thrown
 * ApiError values, which guarded turns into JSON replies, while other standard exceptions become a
 * plain 500. encode_reply works on a finished reply and compresses its body when that pays.
 */
#include "http.hpp"

#include <brotli/encode.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace sorvek::devserver {

std::string field_label(std::string_view field) {
  static const std::map<std::string_view, std::string_view> labels = {
      {"name", "Nama Lengkap"},
      {"email", "Alamat Email"},
      {"phone", "Nomor HP"},
      {"alamat", "Alamat"},
      {"address", "Alamat"},
      {"rt", "RT"},
      {"rw", "RW"},
      {"jenis_kelamin", "Jenis Kelamin"},
      {"jumlah_tanggungan", "Jumlah Tanggungan"},
      {"is_active", "Status Keanggotaan"},
      {"ashnaf", "Kategori Ashnaf"},
      {"description", "Keterangan"},
      {"notes", "Keterangan"},
      {"type", "Jenis"},
      {"category", "Kategori"},
      {"amount", "Nominal"},
      {"payment_method", "Metode Pembayaran"},
      {"payment_channel_id", "Metode Pembayaran"},
      {"effective_date", "Tanggal"},
      {"contact_id", "Muzakki"},
      {"mustahiq_profile_id", "Mustahiq"},
      {"jiwa", "Jumlah Jiwa"},
      {"nominal_per_jiwa", "Harga Beras/Jiwa"},
      {"item_name", "Nama Barang"},
      {"quantity", "Jumlah"},
      {"condition", "Kondisi"},
      {"source", "Sumber"},
      {"source_details", "Keterangan Sumber"},
      {"location", "Lokasi"},
      {"title", "Judul Agenda"},
      {"speaker_name", "Nama Pemateri / Pengisi"},
      {"start_time", "Waktu Mulai"},
      {"end_time", "Waktu Selesai"},
      {"status", "Status"},
      {"masjid_name", "Nama Masjid"},
      {"masjid_address", "Alamat Lengkap"},
      {"contact_phone", "Kontak DKM"},
      {"zakat_fitrah_amount", "Ketetapan Zakat Fitrah"},
      {"role", "Peran Akses"},
      {"password", "Kata Sandi"},
      {"current_password", "Kata Sandi Saat Ini"},
      {"password_confirmation", "Konfirmasi Kata Sandi"},
      {"seckey", "Otoritas Kunci Admin"},
  };
  // The map holds views of string literals, which live as long as the program. A field without an
  // entry is shown under its own name.
  auto it = labels.find(field);
  return std::string(it == labels.end() ? field : it->second);
}

// A label held in labels_ wins over the shared table, so the same field can be worded differently
// for one set of errors.
std::string FieldErrors::label(const std::string& field) const {
  auto it = labels_.find(field);
  return it == labels_.end() ? field_label(field) : it->second;
}

void FieldErrors::add(const std::string& field, const std::string& message) {
  if (first_.empty()) first_ = message;
  fields_[field].push_back(message);
}

void FieldErrors::raise_if_any() const {
  if (fields_.empty()) return;
  std::string message = first_;
  // Counts fields, not messages: errors on three fields give the first message and "(dan 2
  // kesalahan lainnya)". The early return above rules out zero fields, so the subtraction cannot
  // wrap.
  if (std::size_t more = fields_.size() - 1; more > 0) {
    message += " (dan " + std::to_string(more) + " kesalahan lainnya)";
  }
  throw ApiError{422, message, fields_};
}

// Bytes that are not valid UTF-8 are written as the replacement character, where dump would by
// default throw and lose the reply.
void send_json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  // With its charset named the type is not one the HTTP library compresses by itself (at brotli's
  // slowest quality, at any size): encode_reply decides.
  res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

void send_error(httplib::Response& res, int status, const std::string& message, const json& errors) {
  send_json(res, status, json{{"message", message}, {"errors", errors}});
}

namespace {

// True when "br" is among the accepted encodings with a weight above zero.
bool accepts_brotli(const httplib::Request& req) {
  // Kept in a named string because the views below point into it.
  const std::string header = req.get_header_value("Accept-Encoding");
  std::string_view accepted = header;
  while (!accepted.empty()) {
    std::size_t comma = accepted.find(',');
    std::string_view entry = accepted.substr(0, comma);
    accepted = comma == std::string_view::npos ? std::string_view{} : accepted.substr(comma + 1);
    std::size_t semicolon = entry.find(';');
    std::string_view name = entry.substr(0, semicolon);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name != "br") continue;
    if (semicolon == std::string_view::npos) return true;
    std::string_view weight = entry.substr(semicolon + 1);
    while (!weight.empty() && weight.front() == ' ') weight.remove_prefix(1);
    // A parameter other than q, or a weight that parse_number cannot read, counts as accepted.
    // "br;q=0.5" gives true and "br;q=0" gives false.
    if (weight.rfind("q=", 0) != 0) return true;
    std::optional<double> q = parse_number(weight.substr(2));
    return !q || *q > 0;
  }
  return false;
}

}  // namespace

// Must run after the body is set, since it replaces it. Each early return leaves the plain reply
// as it was.
void encode_reply(const httplib::Request& req, httplib::Response& res) {
  if (res.body.size() < kCompressFrom || res.has_header("Content-Encoding") || !accepts_brotli(req)) return;
  std::string packed(BrotliEncoderMaxCompressedSize(res.body.size()), '\0');
  // Goes in as the room in packed and comes back as the number of bytes written. A result no
  // smaller than the plain body is dropped.
  std::size_t size = packed.size();
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, res.body.size(),
                             reinterpret_cast<const std::uint8_t*>(res.body.data()), &size,
                             reinterpret_cast<std::uint8_t*>(packed.data())) ||
      size >= res.body.size()) {
    return;
  }
  packed.resize(size);
  res.body = std::move(packed);
  // set_header adds to the headers without replacing one of the same name, so the old length has
  // to go first or the reply would carry two.
  res.headers.erase("Content-Length");
  res.set_header("Content-Length", std::to_string(res.body.size()));
  res.set_header("Content-Encoding", "br");
  res.set_header("Vary", "Accept-Encoding");
}

Handler guarded(Handler handler) {
  return [handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
    try {
      handler(req, res);
    } catch (const ApiError& e) {
      json body = e.extra;
      // Set after the extra fields are copied, so message and errors win over extra fields of the
      // same name.
      body["message"] = e.message;
      body["errors"] = e.errors;
      send_json(res, e.status, body);
    } catch (const std::exception& e) {
      // The exception's own text goes to stderr only; the client gets a general message.
      std::fprintf(stderr, "sorvek-devserver: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
      send_error(res, 500, "Terjadi kesalahan pada server.");
    }
  };
}

namespace {

// Copying and writing a JSON value recurse through its nesting, so a body of a million nested
// arrays would end the server on a stack overflow. No form nests deeper than a few levels.
bool nested_too_deep(const std::string& text, int limit) {
  // Scans the raw text before any JSON value is built. Brackets inside strings are data and do not
  // count.
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With a limit of 32, the 33rd bracket open at once ends the scan.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace

json object_body(const httplib::Request& req) {
  // A blank body counts as an empty object, so the field readers can report what is missing by
  // name.
  if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) return json::object();
  if (nested_too_deep(req.body, 32)) throw ApiError{400, "Isi permintaan terlalu bertingkat."};
  // The last argument turns exceptions off: bad JSON comes back as a discarded value and gets a
  // 400, where a parse exception would reach guarded as a 500.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded()) throw ApiError{400, "Format JSON tidak valid."};
  if (!body.is_object()) throw ApiError{400, "Isi permintaan harus berupa objek JSON."};
  return body;
}

namespace {

// Treats an absent key and a JSON null alike. The pointer leads into the body and holds only while
// that is alive and unchanged.
const json* present(const json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string trimmed(const std::string& s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Length in characters, not bytes, so that Indonesian names with accents are not cut short.
std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted, so "é", stored as C3 A9, adds
  // one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Nothing comes back both for an absent or blank text and for a refused one; only the errors tell
// the two apart.
std::optional<std::string> opt_text(const json& body, const char* key, FieldErrors& errors, std::size_t max_length) {
  const json* value = present(body, key);
  if (!value) return std::nullopt;
  if (!value->is_string()) {
    errors.add(key, errors.label(key) + " harus berupa teks.");
    return std::nullopt;
  }
  std::string text = trimmed(value->get<std::string>());
  if (text.empty()) return std::nullopt;
  if (utf8_length(text) > max_length) {
    errors.add(key, errors.label(key) + " paling banyak " + std::to_string(max_length) + " karakter.");
    return std::nullopt;
  }
  return text;
}

std::string required_text(const json& body, const char* key, FieldErrors& errors, const std::string& required_message,
                          std::size_t max_length) {
  const json* value = present(body, key);
  if (value && !value->is_string()) {
    errors.add(key, errors.label(key) + " harus berupa teks.");
    return {};
  }
  // A text of spaces alone counts as missing. After this test only the length can still fail in
  // opt_text, so an empty result means that an error was added.
  if (!value || trimmed(value->get<std::string>()).empty()) {
    errors.add(key, required_message);
    return {};
  }
  return opt_text(body, key, errors, max_length).value_or(std::string());
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // The whole text must be used up: "12.5" is read, while "1e5" stops at the e and "1,5" at the
  // comma. from_chars also reads "inf" and "nan", which isfinite refuses.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> opt_number(const json& body, const char* key, FieldErrors& errors) {
  const json* value = present(body, key);
  if (!value) return std::nullopt;
  std::optional<double> number;
  if (value->is_number()) {
    number = value->get<double>();
    if (!std::isfinite(*number)) number.reset();
  } else if (value->is_string()) {
    // Numbers may also arrive as text, as in "2500". Unlike in opt_text, a blank text here is an
    // error, and so is a value of another type, such as true.
    number = parse_number(trimmed(value->get<std::string>()));
  }
  if (!number) errors.add(key, errors.label(key) + " harus berupa angka.");
  return number;
}

bool is_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto part = [&](std::size_t pos, std::size_t len, int& out) {
    auto [end, ec] = std::from_chars(text.data() + pos, text.data() + pos + len, out);
    return ec == std::errc() && end == text.data() + pos + len;
  };
  int y = 0, m = 0, d = 0;
  if (!part(0, 4, y) || !part(5, 2, m) || !part(8, 2, d)) return false;
  using namespace std::chrono;
  // ok() checks the day against the calendar: 2024-02-29 passes and 2023-02-29 does not.
  return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}.ok();
}

std::string query_param(const httplib::Request& req, const char* key) {
  return req.has_param(key) ? req.get_param_value(key) : std::string();
}

Paging paging(const httplib::Request& req) {
  auto read = [&](const char* key, std::int64_t fallback, std::int64_t max) {
    std::string text = query_param(req, key);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value out of range falls back to the default and is not cut to the limit: per_page=500
    // gives 10, not 100. A missing parameter is an empty text, which from_chars refuses.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > max) {
      return fallback;
    }
    return value;
  };
  return Paging{read("page", 1, 1'000'000), read("per_page", 10, 100)};
}

json page_meta(const Paging& p, std::int64_t total) {
  // Rounds up: at 10 per page, 41 items give (41 + 9) / 10 = 5 pages and 40 give 4. An empty list
  // still has one page.
  std::int64_t last = total == 0 ? 1 : (total + p.per_page - 1) / p.per_page;
  return json{{"current_page", p.page}, {"last_page", last}, {"per_page", p.per_page}, {"total", total}};
}

std::string like_pattern(std::string_view term) {
  std::string pattern = "%";
  for (char c : term) {
    // Makes the wildcards of LIKE match themselves: "50%" becomes "%50\%%". SQLite has no escape
    // character by default, so the query must say ESCAPE '\'.
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

}  // namespace sorvek::devserver
