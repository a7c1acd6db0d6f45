// Request and reply helpers shared by the route files: JSON errors in the {message, errors} shape
// the client's pages read, body and field readers that turn bad input into 4xx answers, paging.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace sorvek::devserver {

using nlohmann::json;

// Thrown inside a handler to answer with a JSON error; `guarded` turns it into the reply.
struct ApiError {
  int status;
  std::string message;
  json errors = json::object();
  json extra = json::object();  // further top-level members of the error body
};

// Collects field errors ("field" → [messages]) and raises them together as one 422.
//
// The client shows a message as it comes, so a message names its field as the form labels it,
// never by its key: the labels shared by every form (field_label), or this form's own where its
// label differs (name_field).
class FieldErrors {
 public:
  void name_field(const std::string& field, std::string label) { labels_[field] = std::move(label); }
  std::string label(const std::string& field) const;
  void add(const std::string& field, const std::string& message);
  bool empty() const { return fields_.empty(); }
  void raise_if_any() const;
  const json& fields() const { return fields_; }
  const std::string& first() const { return first_; }

 private:
  json fields_ = json::object();
  std::string first_;
  std::map<std::string, std::string, std::less<>> labels_;
};

// A field as the forms label it ("Nama Lengkap" for name); the key itself for one no form has.
std::string field_label(std::string_view field);

void send_json(httplib::Response& res, int status, const json& body);
void send_error(httplib::Response& res, int status, const std::string& message, const json& errors = json::object());

// Replies at least this long are brotli-compressed for a client that accepts it. A shorter one
// goes out in a single segment either way, and compressing it costs more than it saves.
constexpr std::size_t kCompressFrom = 1400;

// Run after routing: compresses the reply's body (brotli at a moderate quality) when it is long
// enough and the request accepts "br".
void encode_reply(const httplib::Request& req, httplib::Response& res);

using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Wraps a handler so that no input can escape as a crash or an HTML page: ApiError becomes its
// JSON reply, anything else a 500 JSON reply (and a line on standard error).
Handler guarded(Handler handler);

// The body as a JSON object: malformed JSON or another JSON kind is a 400. An empty body reads as
// an empty object, so that its missing fields are reported one by one.
json object_body(const httplib::Request& req);

// Field readers. A missing member and JSON null count as absent. Texts are trimmed.
std::optional<std::string> opt_text(const json& body, const char* key, FieldErrors& errors,
                                    std::size_t max_length = 255);
std::string required_text(const json& body, const char* key, FieldErrors& errors, const std::string& required_message,
                          std::size_t max_length = 255);
// A JSON number, or a text that is one whole decimal number ("150000", "2.5").
std::optional<double> opt_number(const json& body, const char* key, FieldErrors& errors);
std::optional<double> parse_number(std::string_view text);
// True when `text` is a real calendar date in the form YYYY-MM-DD.
bool is_iso_date(std::string_view text);

struct Paging {
  std::int64_t page = 1;
  std::int64_t per_page = 10;
  std::int64_t offset() const { return (page - 1) * per_page; }
};
// "page" and "per_page" from the query; values that are not sensible fall back to the defaults.
Paging paging(const httplib::Request& req);
json page_meta(const Paging& paging, std::int64_t total);

// A value as JSON, null when absent.
template <class T>
json opt_json(const std::optional<T>& value) {
  return value ? json(*value) : json(nullptr);
}

// True when `value` is one of the fixed words of a list (a category, a status).
template <class List>
bool one_of(const List& list, std::string_view value) {
  for (std::string_view word : list) {
    if (word == value) return true;
  }
  return false;
}

std::string query_param(const httplib::Request& req, const char* key);
// A LIKE pattern matching `term` anywhere, with % _ and \ taken literally (ESCAPE '\').
std::string like_pattern(std::string_view term);

}  // namespace sorvek::devserver
