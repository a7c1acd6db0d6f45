// The road every feature command travels to the REST server and its cache: the managed handles,
// URLs (ids percent-encoded as one path segment), the one authenticated send (the only place a
// bearer token is attached), the "Gagal ..." failure texts, the list road that falls back to a cache
// table, and the page meta of list replies. Feature modules use these (mostly through the
// declarations of road/collection.h) instead of writing their own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/cache.h"
#include "db/sql.h"
#include "ground/app.h"
#include "ground/result.h"
#include "net/net_state.h"
#include "net/rest.h"
#include "road/list_shapes.h"

namespace sorvek::road {

// "state not managed for field `{field}` on command `{command}`. You must call `.manage()` ..."
CommandError state_not_managed(std::string_view field, std::string_view command);
Result<std::shared_ptr<net::NetState>> net_state(const ShellHandle& app, std::string_view command);
Result<std::shared_ptr<db::DatabaseRegistry>> db_instances(const ShellHandle& app, std::string_view command);

// The text as one percent-encoded path segment (text::percent_encode): "/", "?", "#" and dot
// segments ("..") cannot reach another resource.
std::string path_segment(std::string_view text);
// `base_url` + `path`, then "?" and `params` when `params` is not empty.
std::string list_url(const std::string& base_url, std::string_view path, const std::string& params);
// `base_url` + `collection_path` + "/" + the id as one path segment. An empty id would address
// the collection itself, so it is refused with `empty_id_text`.
Result<std::string> item_url(const std::string& base_url, std::string_view collection_path, const std::string& id,
                             std::string_view empty_id_text);

// "{action} ({status display}): {compact body}", e.g. "Gagal membuat muzakki (422 Unprocessable
// Entity): {\"message\":\"...\"}".
std::string status_failure(std::string_view action, long status, const json& body);

// The authenticated send, the one place a bearer header is attached: sends `request` with `token`
// as the bearer when there is one. Callers that hold a token of their own (the pulse reads it once
// per pass) use this; everyone else uses `send`.
Task<Result<net::RestResponse>> send_as(net::RestClient& client, net::RestRequest request,
                                        const std::optional<std::string>& token);
// Sends with the session's token (road/session.h), when a user is signed in.
Task<Result<net::RestResponse>> send(const ShellHandle& app, const net::NetState& net, net::RestRequest request);

// The road of a command that is not a list: sends (with the session token), reads the whole body
// as text and forms its value (the parsed JSON, or the text as a JSON string), then tests the
// status. A transport failure answers the client's error text; a status outside 200..299 answers
// status_failure(action, ...).
Task<Result<json>> send_for_value(const ShellHandle& app, net::NetState& net, net::RestRequest request,
                                  std::string_view failure_action);

// The server half of the list road: a GET with the session token; the parsed body of a 2xx reply
// whose body is JSON, or nothing for any other outcome.
Task<std::optional<json>> fetch_list_body(const ShellHandle& app, net::NetState& net, std::string url);

// The member "data" of an object reply that has one (whatever it holds), else the reply itself.
const json& reply_root(const json& body);
json& reply_root(json& body);
// value[first][second] when value and value[first] are objects holding those members.
const json* nested_member(const json& value, std::string_view first, std::string_view second);
json* nested_member(json& value, std::string_view first, std::string_view second);

// A page-meta integer: an integer JSON number within the 32-bit range. Anything else (a fraction
// or exponent, a text, null, a value outside 32 bits) gives nothing, so the caller's default
// applies instead of a wrapped number.
std::optional<std::int32_t> meta_int(const json* meta, std::string_view key);
// current_page and last_page default to 1, total to `count`.
PageMeta list_meta(const json* meta, std::size_t count);

// The cache half of the list road: every row of `select_sql` through `read_row`, in query order.
// A row that `read_row` cannot read is left out, so one odd row never fails the offline list.
// Fails with "Database not found" or the SQL error text.
Result<std::vector<json>> read_cached_rows(const db::DatabaseRegistry* registry, const std::string& select_sql,
                                           const std::function<Result<json>(const db::SqlRow&)>& read_row);

// Writes rows into a cache table. The cache never changes a command's answer: a missing pool or a
// failed write is reported on standard error (db::report_failed_statement) and goes no further.
void write_cache(const db::DatabaseRegistry* registry, const std::string& sql,
                 const std::vector<db::SqlRowValues>& rows);

// Writes rows in a detached task on the runtime; the command does not wait for it. The write is
// counted in the managed BackgroundWrites, when there is one; a failure is reported as above.
void spawn_cache_write(const ShellHandle& app, std::shared_ptr<db::SqlPool> pool, std::string sql,
                       std::vector<db::SqlRowValues> rows);

}  // namespace sorvek::road
