#include <chrono>
#include <cstdint>
#include <limits>

#include "db/cache.h"
#include "events/events.h"
#include "net/net_state.h"
#include "road/api_request.h"
#include "road/feature_road.h"
#include "road/session.h"

namespace sorvek::events {

namespace {

using namespace std::chrono_literals;

struct QueuedWrite {
  std::int64_t id;
  std::string action;
  std::string path;
  std::optional<std::string> payload;
};

// A row whose id does not fit the 32 bits the queue is read with, or whose method or path is not
// text, cannot be replayed; it is left as it is.
std::optional<QueuedWrite> read_queued_write(const db::SqlRow& row) {
  auto id = row.get_int("id");
  if (!id || *id < std::numeric_limits<std::int32_t>::min() || *id > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  auto action = row.get_text("action");
  auto path = row.get_text("path");
  if (!action || !path) return std::nullopt;
  auto payload = row.get_opt_text("payload");
  return QueuedWrite{*id, std::move(action).value(), std::move(path).value(),
                     payload ? std::move(payload).value() : std::nullopt};
}

net::Method replay_method(const std::string& action) {
  auto upper = road::upper_method(action);
  if (upper == "POST") return net::Method::Post;
  if (upper == "PUT") return net::Method::Put;
  if (upper == "DELETE") return net::Method::Delete;
  return net::Method::Get;
}

// The body a row is sent with: its payload as JSON. A payload that is not JSON, nested past the
// host's bound included, is sent as no body at all, and the server's answer decides the row.
std::optional<json> queued_body(const QueuedWrite& row) {
  if (!row.payload || row.payload->empty()) return std::nullopt;
  auto read = read_json_text(*row.payload);
  if (!read) return std::nullopt;
  return std::move(read.value);
}

// The queue's bookkeeping. A failed write changes no answer, so it is reported on standard error.
void write_queue(db::SqlPool& pool, const std::string& sql, const std::vector<db::SqlValue>& params = {}) {
  db::report_failed_statement(sql, pool.execute(sql, params));
}

// The client's text for a request it could not build, sent nowhere.
bool unsendable(const std::string& error_text) { return error_text.starts_with("builder error"); }

Task<void> replay_row(const ShellHandle& app, db::SqlPool& pool, const net::NetState& net,
                      const std::optional<std::string>& token, const QueuedWrite& row, std::optional<json> body) {
  write_queue(pool, "UPDATE offline_queue SET status = 'syncing' WHERE id = $1", {row.id});

  auto request = loop_request(replay_method(row.action), net.base_url + row.path);
  if (body) net::rest_json_body(request, *body);

  auto reply = co_await road::send_as(*net.client, std::move(request), token);
  if (!reply && unsendable(reply.error_text())) {
    // A path the client refuses to build (a control character in it) would be refused at every
    // pass; the row fails as one the server refused, so the queue does not wait on it for ever.
    write_queue(pool, "UPDATE offline_queue SET status = 'failed', error_message = $1 WHERE id = $2",
                {reply.error_text(), row.id});
    app.emit_event("sync-status-changed", "failed");
    co_return;
  }
  if (!reply) {
    write_queue(pool, "UPDATE offline_queue SET status = 'pending', error_message = $1 WHERE id = $2",
                {reply.error_text(), row.id});
    co_return;
  }
  if (net::rest_success(reply->status)) {
    write_queue(pool, "DELETE FROM offline_queue WHERE id = $1", {row.id});
    app.emit_event("sync-status-changed", "success");
    co_return;
  }
  write_queue(pool, "UPDATE offline_queue SET status = 'failed', error_message = $1 WHERE id = $2",
              {"HTTP " + net::status_display(reply->status), row.id});
  app.emit_event("sync-status-changed", "failed");
}

Task<void> replay_pass(const ShellHandle& app) {
  auto pool = get_events_db_pool(app);
  if (!pool) co_return;
  auto rows = (*pool)->fetch_all(
      "SELECT id, action, path, payload FROM offline_queue WHERE status = 'pending' ORDER BY created_at ASC");
  if (!rows || rows->empty()) co_return;

  auto net = app.managed_state<net::NetState>();
  if (!net || !net->client) co_return;
  auto token = road::session_token(app);
  for (const auto& row : *rows) {
    auto write = read_queued_write(row);
    if (!write) continue;
    co_await replay_row(app, **pool, *net, token, *write, queued_body(*write));
  }
}

// A row stays 'syncing' only while its request is under way. One found at start belongs to a run
// that ended mid-request; it goes back to the queue, since sending a write twice is better than
// never sending it.
void requeue_interrupted(const ShellHandle& app) {
  auto pool = get_events_db_pool(app);
  if (!pool) return;
  write_queue(**pool, "UPDATE offline_queue SET status = 'pending' WHERE status = 'syncing'");
}

std::int32_t count_rows(db::SqlPool& pool, const std::string& sql) {
  auto value = pool.fetch_scalar(sql);
  if (!value) return 0;
  auto* n = std::get_if<std::int64_t>(&value.value());
  if (!n || *n < 0 || *n > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(*n);
}

}  // namespace

Result<std::shared_ptr<db::SqlPool>> get_events_db_pool(const ShellHandle& app) {
  auto registry = app.managed_state<db::DatabaseRegistry>();
  if (!registry) return error("SQL plugin not initialized");
  if (auto pool = registry->find(db::kDatabaseUrl)) return pool;
  if (auto pool = registry->find("sorvek.db")) return pool;
  return error(std::string("Database instance '") + db::kDatabaseUrl + "' not found in pool");
}

Task<void> offline_sync_loop(ShellHandle app) {
  requeue_interrupted(app);
  for (;;) {
    co_await app.clock().sleep_for(10s);
    co_await replay_pass(app);
  }
}

json get_sync_status(const ShellHandle& app) {
  std::int32_t pending = 0, failed = 0;
  if (auto pool = get_events_db_pool(app)) {
    pending = count_rows(**pool, "SELECT COUNT(*) FROM offline_queue WHERE status = 'pending' OR status = 'syncing'");
    failed = count_rows(**pool, "SELECT COUNT(*) FROM offline_queue WHERE status = 'failed'");
  }
  return json{{"pending", pending}, {"failed", failed}};
}

}  // namespace sorvek::events
