// The seventeen zakat commands. The directories (payers, recipients), the books (receipts,
// distributions) and the deletes are each one operation with a table of values per member.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "lib/feature_road.h"
#include "lib/serde.h"
#include "zakat/calculator.h"
#include "zakat/records.h"
#include "zakat/zakat.h"

namespace sorvek::zakat {
namespace {

// A record read from the server: how it is answered, its id, and its cache row.
struct ReadRecord {
  json written;
  std::string id;
  db::SqlRowValues row;
};

template <class Record>
Result<ReadRecord> as_read_record(Result<Record> r) {
  if (!r) return std::move(r).error();
  ReadRecord out{to_json(*r), r->id, cache_row(*r)};
  return out;
}

struct Directory {
  std::string noun;             // "muzakki"
  std::string path;             // "/zakat/muzakki"
  std::string collection;       // "muzakkis"
  const std::string& insert_sql;
  const std::string& select_sql;
  Result<ReadRecord> (*read)(const json&);
  Result<json> (*from_row)(const db::SqlRow&);
};

const Directory& muzakki_directory() {
  static const Directory d{"muzakki",
                           "/zakat/muzakki",
                           "muzakkis",
                           kMuzakkiInsert,
                           kMuzakkiSelect,
                           [](const json& v) { return as_read_record(read_muzakki(v)); },
                           &muzakki_from_row};
  return d;
}

const Directory& mustahiq_directory() {
  static const Directory d{"mustahiq",
                           "/zakat/mustahiq",
                           "mustahiqs",
                           kMustahiqInsert,
                           kMustahiqSelect,
                           [](const json& v) { return as_read_record(read_mustahiq(v)); },
                           &mustahiq_from_row};
  return d;
}

// Rows of the records that carry an id: an id-less record would replace every other id-less row
// under the same empty key, so it is answered but not cached.
template <class Items, class RowOf>
std::vector<db::SqlRowValues> rows_with_id(const Items& items, RowOf row_of) {
  std::vector<db::SqlRowValues> rows;
  rows.reserve(items.size());
  for (const auto& item : items) {
    auto row = row_of(item);
    if (row) rows.push_back(std::move(*row));
  }
  return rows;
}

std::string empty_id_text(std::string_view noun) { return "ID " + std::string(noun) + " tidak boleh kosong"; }

// ---- payer and recipient lists -------------------------------------------------------------

Task<Result<json>> list_directory(const Directory& d, std::string command, ShellHandle app, json args) {
  SORVEK_CO_TRY(net, road::net_state(app, command));
  SORVEK_CO_TRY(registry, road::db_instances(app, command));
  Args a(command, args);
  SORVEK_CO_TRY(params, a.text("params"));

  auto body = co_await road::fetch_list_body(app, *net, road::list_url(net->base_url, d.path, params));
  if (body) {
    const json& root = road::reply_root(*body);
    const json* items = road::nested_member(root, d.collection, "items");
    auto records = serde::read_sequence<ReadRecord>(items ? *items : root, d.read);
    if (records) {
      PageMeta meta = road::list_meta(road::nested_member(root, d.collection, "meta"), records->size());
      road::write_cache(registry.get(), d.insert_sql, rows_with_id(*records, [](const ReadRecord& r) {
                          return r.id.empty() ? std::nullopt : std::optional<db::SqlRowValues>(r.row);
                        }));
      json data = json::array();
      for (auto& r : *records) data.push_back(std::move(r.written));
      co_return paged_list(std::move(data), meta);
    }
  }
  SORVEK_CO_TRY(cached, road::read_cached_rows(registry.get(), d.select_sql, d.from_row));
  const auto count = cached.size();
  co_return paged_list(json(std::move(cached)), cached_meta(count));
}

// ---- payer and recipient create and update ---------------------------------------------------

// The saved record of a 2xx reply ("data" of an object reply, else the reply) into the cache.
void cache_saved_record(const Directory& d, const db::DatabaseRegistry* registry, const json& reply) {
  auto record = d.read(road::reply_root(reply));
  if (!record || record->id.empty()) return;
  road::write_cache(registry, d.insert_sql, {record->row});
}

Task<Result<json>> save_directory_record(const Directory& d, bool update, std::string command, ShellHandle app,
                                         json args) {
  SORVEK_CO_TRY(net, road::net_state(app, command));
  SORVEK_CO_TRY(registry, road::db_instances(app, command));
  Args a(command, args);
  std::string url;
  if (update) {
    SORVEK_CO_TRY(id, a.text("id"));
    SORVEK_CO_TRY(data, a.any("data"));
    SORVEK_CO_TRY(item, road::item_url(net->base_url, d.path, id, empty_id_text(d.noun)));
    url = std::move(item);
    args = std::move(data);
  } else {
    SORVEK_CO_TRY(data, a.any("data"));
    url = net->base_url + d.path;
    args = std::move(data);
  }
  auto request = net::rest_request(update ? net::Method::Put : net::Method::Post, std::move(url));
  net::rest_json_body(request, args);
  const std::string action = std::string(update ? "Gagal memperbarui " : "Gagal membuat ") + d.noun;
  SORVEK_CO_TRY(reply, co_await road::send_for_value(app, *net, std::move(request), action));
  cache_saved_record(d, registry.get(), reply);
  co_return reply;
}

// ---- spreadsheet import ----------------------------------------------------------------------

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

CommandError os_error(int code) { return error(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"); }

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return os_error(errno);
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The dialog's choice as a local path: a path as it is, a file URL by its path; any other URL
// names no local file.
std::optional<std::filesystem::path> local_path_of(const std::filesystem::path& chosen) {
  const std::string text = chosen.string();
  const auto scheme_end = text.find("://");
  const bool is_url = scheme_end != std::string::npos && scheme_end > 0 &&
                      std::isalpha(static_cast<unsigned char>(text[0])) &&
                      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") ==
                          scheme_end;
  if (!is_url) {
    if (text.empty()) return std::nullopt;
    return chosen;
  }
  std::string scheme = text.substr(0, scheme_end);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "file") return std::nullopt;
  std::string rest = text.substr(scheme_end + 3);
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string encoded = rest.substr(slash);
  if (auto cut = encoded.find_first_of("?#"); cut != std::string::npos) encoded.resize(cut);
  std::string decoded;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size() + 0 && hex_value(encoded[i + 1]) >= 0 &&
        hex_value(encoded[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_value(encoded[i + 1]) * 16 + hex_value(encoded[i + 2]));
      i += 2;
    } else {
      decoded += encoded[i];
    }
  }
  return std::filesystem::path(decoded);
}

bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

std::string upload_file_name(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || !valid_utf8(name)) return "import.xlsx";
  return name;
}

Task<Result<json>> import_directory(const Directory& d, std::string command, ShellHandle app) {
  SORVEK_CO_TRY(net, road::net_state(app, command));
  std::vector<FileFilter> filters{FileFilter{std::string("Excel/CSV"), {std::string("xlsx"), std::string("csv")}}};
  auto chosen = co_await app.dialogs().pick_file(std::move(filters));
  if (!chosen) co_return error("Import dibatalkan");
  auto path = local_path_of(*chosen);
  if (!path) co_return error("Invalid file path");
  SORVEK_CO_TRY(bytes, read_whole_file(*path));

  auto request = net::rest_request(net::Method::Post, net->base_url + d.path + "/import");
  net::rest_multipart_body(request, "file", upload_file_name(*path), std::move(bytes));
  co_return co_await road::send_for_value(app, *net, std::move(request), "Gagal import " + d.noun);
}

// ---- receipt and distribution books ----------------------------------------------------------

struct BookValues {
  Book book;
  std::string path;       // "/zakat/penerimaan"
  std::string choices;    // "muzakkis"
  std::string record_failure;  // "Gagal mencatat zakat"
};

const BookValues& book_values(Book book) {
  static const BookValues receipts{Book::Receipts, "/zakat/penerimaan", "muzakkis", "Gagal mencatat zakat"};
  static const BookValues distributions{Book::Distributions, "/zakat/penyaluran", "mustahiqs",
                                        "Gagal mencatat penyaluran zakat"};
  return book == Book::Receipts ? receipts : distributions;
}

bool is_order_ascending(const std::string& params) { return params.find("order=asc") != std::string::npos; }

// The choice list of the page's form; anything unreadable gives an empty list.
json read_choices(Book book, const json& root) {
  if (!root.is_object()) return json::array();
  auto it = root.find(book_values(book).choices);
  if (it == root.end()) return json::array();
  json out = json::array();
  if (book == Book::Receipts) {
    auto list = serde::read_sequence<RefPair>(*it, &read_simple_muzakki);
    if (!list) return json::array();
    for (const auto& p : *list) out.push_back(ref_pair_json(p));
  } else {
    auto list = serde::read_sequence<SimpleMustahiq>(*it, &read_simple_mustahiq);
    if (!list) return json::array();
    for (const auto& m : *list) out.push_back(to_json(m));
  }
  return out;
}

Task<Result<json>> list_book(Book book, std::string command, ShellHandle app, json args) {
  const auto& v = book_values(book);
  SORVEK_CO_TRY(net, road::net_state(app, command));
  SORVEK_CO_TRY(registry, road::db_instances(app, command));
  Args a(command, args);
  SORVEK_CO_TRY(params, a.text("params"));

  auto body = co_await road::fetch_list_body(app, *net, road::list_url(net->base_url, v.path, params));
  if (body) {
    const json& root = road::reply_root(*body);
    const json* items = road::nested_member(root, "transactions", "items");
    auto entries = serde::read_sequence<ZakatEntry>(items ? *items : root,
                                                    [book](const json& e) { return read_entry(book, e); });
    if (entries) {
      PageMeta meta = road::list_meta(road::nested_member(root, "transactions", "meta"), entries->size());
      if (auto pool = db::get_db_pool(registry.get())) {
        auto rows = rows_with_id(*entries, [](const ZakatEntry& e) {
          return e.id.empty() ? std::nullopt : std::optional<db::SqlRowValues>(cache_row(e));
        });
        if (!rows.empty()) road::spawn_cache_write(app, std::move(pool).value(), entry_insert(book), std::move(rows));
      }
      json data = json::array();
      for (const auto& e : *entries) data.push_back(to_json(book, e));
      co_return paged_list(std::move(data), meta, json{{v.choices, read_choices(book, root)}});
    }
  }
  SORVEK_CO_TRY(cached, road::read_cached_rows(registry.get(), entry_select(book, is_order_ascending(params)),
                                               [book](const db::SqlRow& row) { return entry_from_row(book, row); }));
  const auto count = cached.size();
  co_return paged_list(json(std::move(cached)), cached_meta(count), json{{v.choices, json::array()}});
}

Task<Result<json>> record_entry(Book book, std::string command, ShellHandle app, json args) {
  const auto& v = book_values(book);
  SORVEK_CO_TRY(net, road::net_state(app, command));
  Args a(command, args);
  SORVEK_CO_TRY(data, a.any("data"));
  auto request = net::rest_request(net::Method::Post, net->base_url + v.path);
  net::rest_json_body(request, data);
  co_return co_await road::send_for_value(app, *net, std::move(request), v.record_failure);
}

// ---- deletes ---------------------------------------------------------------------------------

struct DeleteValues {
  std::string command;
  std::string path;
  std::string statement;
  std::string failure;
  std::string empty_id;
};

Task<Result<json>> delete_record(const DeleteValues& v, ShellHandle app, json args) {
  SORVEK_CO_TRY(net, road::net_state(app, v.command));
  SORVEK_CO_TRY(registry, road::db_instances(app, v.command));
  Args a(v.command, args);
  SORVEK_CO_TRY(id, a.text("id"));
  SORVEK_CO_TRY(url, road::item_url(net->base_url, v.path, id, v.empty_id));
  SORVEK_CO_TRY(reply, co_await road::send_for_value(app, *net, net::rest_request(net::Method::Delete, url), v.failure));
  if (auto pool = db::get_db_pool(registry.get())) (void)(*pool)->execute(v.statement, {id});
  co_return reply;
}

void add_delete(CommandRegistry& registry, DeleteValues values) {
  auto shared = std::make_shared<const DeleteValues>(std::move(values));
  registry.add(shared->command, [shared](ShellHandle app, json args) { return delete_record(*shared, app, std::move(args)); });
}

void add_directory(CommandRegistry& registry, const Directory& d) {
  const std::string& n = d.noun;
  registry.add("list_" + n, [&d, n](ShellHandle app, json args) { return list_directory(d, "list_" + n, app, std::move(args)); });
  registry.add("create_" + n, [&d, n](ShellHandle app, json args) {
    return save_directory_record(d, false, "create_" + n, app, std::move(args));
  });
  registry.add("update_" + n, [&d, n](ShellHandle app, json args) {
    return save_directory_record(d, true, "update_" + n, app, std::move(args));
  });
  registry.add("import_" + n, [&d, n](ShellHandle app, json) { return import_directory(d, "import_" + n, app); });
}

}  // namespace

void register_commands(CommandRegistry& registry) {
  add_directory(registry, muzakki_directory());
  add_directory(registry, mustahiq_directory());
  add_delete(registry, {"delete_muzakki", "/zakat/muzakki", "DELETE FROM muzakki WHERE id = $1",
                        "Gagal menghapus muzakki", empty_id_text("muzakki")});
  add_delete(registry, {"delete_mustahiq", "/zakat/mustahiq", "DELETE FROM mustahiq WHERE id = $1",
                        "Gagal menghapus mustahiq", empty_id_text("mustahiq")});
  add_delete(registry, {"delete_zakat_receipt", "/zakat/penerimaan", "DELETE FROM zakat_receipts WHERE id = $1",
                        "Gagal menghapus penerimaan zakat", empty_id_text("penerimaan zakat")});
  add_delete(registry, {"delete_zakat_distribution", "/zakat/penyaluran",
                        "DELETE FROM zakat_distributions WHERE id = $1", "Gagal menghapus penyaluran zakat",
                        empty_id_text("penyaluran zakat")});

  registry.add("list_zakat_receipts", [](ShellHandle app, json args) {
    return list_book(Book::Receipts, "list_zakat_receipts", app, std::move(args));
  });
  registry.add("list_zakat_distributions", [](ShellHandle app, json args) {
    return list_book(Book::Distributions, "list_zakat_distributions", app, std::move(args));
  });
  registry.add("create_zakat_receipt", [](ShellHandle app, json args) {
    return record_entry(Book::Receipts, "create_zakat_receipt", app, std::move(args));
  });
  registry.add("create_zakat_distribution", [](ShellHandle app, json args) {
    return record_entry(Book::Distributions, "create_zakat_distribution", app, std::move(args));
  });

  registry.add_inline("calculate_zakat", [](const json& args) -> Result<json> {
    Args a("calculate_zakat", args);
    SORVEK_TRY(payload, a.record<ZakatCalculationPayload>("payload", &read_calculation_payload));
    return calculate_zakat(payload);
  });
}

}  // namespace sorvek::zakat
