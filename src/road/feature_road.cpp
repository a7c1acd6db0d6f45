/*
 * Carries feature commands to the server and to the cache tables. Requests get the session's token
 * on the way out, and the reply then takes one of two courses: a change keeps body and status for
 * its error text, while a list reduces any failure to nothing so that its caller can turn to
 * stored rows. The JSON helpers return references and pointers into the reply, which must outlive
 * them. Cache writes report their failures instead of returning them.
 */
#include "road/feature_road.h"

#include <utility>

#include "ground/text.h"
#include "road/session.h"

namespace sorvek::road {

CommandError state_not_managed(std::string_view field, std::string_view command) {
  return error("state not managed for field `" + std::string(field) + "` on command `" + std::string(command) +
               "`. You must call `.manage()` before using this command");
}

// A state without a client is refused like a missing one, so callers may dereference `net->client`
// after success.
Result<std::shared_ptr<net::NetState>> net_state(const ShellHandle& app, std::string_view command) {
  auto net = app.managed_state<net::NetState>();
  if (!net || !net->client) return state_not_managed("state", command);
  return net;
}

Result<std::shared_ptr<db::DatabaseRegistry>> db_instances(const ShellHandle& app, std::string_view command) {
  auto registry = app.managed_state<db::DatabaseRegistry>();
  if (!registry) return state_not_managed("dbInstances", command);
  return registry;
}

std::string path_segment(std::string_view text) { return text::percent_encode(text); }

// `params` is appended as it stands, so it must already be encoded: "/kas" with "page=2" gives
// "/kas?page=2".
std::string list_url(const std::string& base_url, std::string_view path, const std::string& params) {
  std::string url = base_url;
  url += path;
  if (!params.empty()) {
    url += '?';
    url += params;
  }
  return url;
}

Result<std::string> item_url(const std::string& base_url, std::string_view collection_path, const std::string& id,
                             std::string_view empty_id_text) {
  if (id.empty()) return error(std::string(empty_id_text));
  std::string url = base_url;
  url += collection_path;
  url += '/';
  url += path_segment(id);
  return url;
}

std::string status_failure(std::string_view action, long status, const json& body) {
  return std::string(action) + " (" + net::status_display(status) + "): " + net::to_json_text(body);
}

Task<Result<net::RestResponse>> send_as(net::RestClient& client, net::RestRequest request,
                                        const std::optional<std::string>& token) {
  if (token) net::rest_bearer(request, *token);
  co_return co_await net::rest_send(client, std::move(request));
}

Task<Result<net::RestResponse>> send(const ShellHandle& app, const net::NetState& net, net::RestRequest request) {
  // `send_as` takes the token by reference. Awaiting it within the same expression keeps a
  // temporary token alive until the send has finished.
  co_return co_await send_as(*net.client, std::move(request), session_token(app));
}

Task<Result<json>> send_for_value(const ShellHandle& app, net::NetState& net, net::RestRequest request,
                                  std::string_view failure_action) {
  SORVEK_CO_TRY(reply, co_await send(app, net, std::move(request)));
  // The status is copied out first because `reply` is moved away on the next line. The value is
  // formed before the status is tested, since the failure text quotes it.
  const long status = reply.status;
  std::string text = net::rest_read_text(std::move(reply));
  auto parsed = net::parse_json(text);
  json value = parsed ? std::move(*parsed) : json(std::move(text));
  if (!net::rest_success(status)) co_return error(status_failure(failure_action, status, value));
  co_return value;
}

Task<std::optional<json>> fetch_list_body(const ShellHandle& app, net::NetState& net, std::string url) {
  auto reply = co_await send(app, net, net::rest_request(net::Method::Get, std::move(url)));
  if (!reply || !net::rest_success(reply->status)) co_return std::nullopt;
  co_return net::rest_read_json(*reply);
}

// A "data" member holding null is returned as null and does not fall back to the whole reply. The
// result refers into `body`, so a temporary must not be passed and kept.
const json& reply_root(const json& body) {
  if (body.is_object()) {
    auto it = body.find("data");
    if (it != body.end()) return *it;
  }
  return body;
}

// Casting const away is sound here because `body` itself arrived as non-const.
json& reply_root(json& body) { return const_cast<json&>(reply_root(std::as_const(body))); }

const json* nested_member(const json& value, std::string_view first, std::string_view second) {
  if (!value.is_object()) return nullptr;
  auto outer = value.find(first);
  if (outer == value.end() || !outer->is_object()) return nullptr;
  auto inner = outer->find(second);
  if (inner == outer->end()) return nullptr;
  return &*inner;
}

json* nested_member(json& value, std::string_view first, std::string_view second) {
  return const_cast<json*>(nested_member(std::as_const(value), first, second));
}

std::optional<std::int32_t> meta_int(const json* meta, std::string_view key) {
  if (!meta || !meta->is_object()) return std::nullopt;
  auto it = meta->find(key);
  if (it == meta->end()) return std::nullopt;
  // Unsigned comes first because is_number_integer is also true for unsigned values. Read as
  // int64, 18446744073709551615 would typically wrap to -1 and pass the range test below; here it
  // exceeds INT32_MAX and gives nothing.
  if (it->is_number_unsigned()) {
    auto u = it->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
    return static_cast<std::int32_t>(u);
  }
  if (it->is_number_integer()) {
    auto i = it->get<std::int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(i);
  }
  return std::nullopt;
}

// With a count of 3, {"last_page": 4, "total": "12"} gives 1, 4, 3: the missing page takes its
// default and the text total is ignored.
PageMeta list_meta(const json* meta, std::size_t count) {
  PageMeta m = cached_meta(count);
  m.current_page = meta_int(meta, "current_page").value_or(1);
  m.last_page = meta_int(meta, "last_page").value_or(1);
  if (auto total = meta_int(meta, "total")) m.total = *total;
  return m;
}

Result<std::vector<json>> read_cached_rows(const db::DatabaseRegistry* registry, const std::string& select_sql,
                                           const std::function<Result<json>(const db::SqlRow&)>& read_row) {
  auto pool = SORVEK_TRY(db::get_db_pool(registry));
  auto rows = SORVEK_TRY(pool->fetch_all(select_sql));
  std::vector<json> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    auto record = read_row(row);
    if (record) out.push_back(std::move(record).value());
  }
  return out;
}

void write_cache(const db::DatabaseRegistry* registry, const std::string& sql,
                 const std::vector<db::SqlRowValues>& rows) {
  // An empty page returns before the pool lookup, so it reports nothing even when there is no
  // database.
  if (rows.empty()) return;
  auto pool = db::get_db_pool(registry);
  db::report_failed_statement(sql, pool);
  if (!pool) return;
  db::report_failed_statement(sql, db::write_rows(**pool, sql, rows));
}

namespace {
// Parameters are taken by value because the task can run on after its spawner has returned.
Task<void> run_cache_write(std::shared_ptr<db::SqlPool> pool, std::string sql, std::vector<db::SqlRowValues> rows,
                           std::shared_ptr<db::BackgroundWrites> tracker) {
  // The destructor ends the count on every way out of the body, including an exception from the
  // write.
  struct Done {
    std::shared_ptr<db::BackgroundWrites> tracker;
    ~Done() {
      if (tracker) tracker->end();
    }
  } done{std::move(tracker)};
  db::report_failed_statement(sql, db::write_rows(*pool, sql, rows));
  co_return;
}
}  // namespace

void spawn_cache_write(const ShellHandle& app, std::shared_ptr<db::SqlPool> pool, std::string sql,
                       std::vector<db::SqlRowValues> rows) {
  auto tracker = app.managed_state<db::BackgroundWrites>();
  // Counting starts before the task is spawned, so the write is never pending yet uncounted;
  // `Done` makes the matching end().
  if (tracker) tracker->begin();
  app.spawn_task(run_cache_write(std::move(pool), std::move(sql), std::move(rows), std::move(tracker)));
}

}  // namespace sorvek::road
