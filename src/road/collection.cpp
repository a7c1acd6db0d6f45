/*
 * Turns a declared REST resource into registered commands and runs them. Registration completes
 * the SQL the declaration left empty, then freezes it behind a shared pointer to const that the
 * command closures hold. At call time a list goes from the server through the shape's reader to
 * the cache and the answer, or falls back to stored rows, while a change checks its services and
 * arguments, sends, and runs its cache step last. The shapes are sets of closures that give both
 * routes of a list the same answer form.
 */
#include "road/collection.h"

#include "road/feature_road.h"

namespace sorvek::road {

namespace {

// A numeric id such as 7 counts as no id, and so does an empty string. The type test must come
// before get_ref, which throws when the value is not a string.
bool has_id(const json& record) {
  if (!record.is_object()) return false;
  auto it = record.find("id");
  return it != record.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// A `cacheable` rule replaces the id test instead of adding to it, so a rule that admits id-less
// records must make sure their rows cannot collide.
bool is_cacheable(const Collection& c, const json& record) {
  return c.cacheable ? c.cacheable(record) : has_id(record);
}

// Rows of the records that may be cached: an id-less record would replace every other id-less row
// under the same empty key, so it is answered but not cached.
std::vector<db::SqlRowValues> cache_rows(const Collection& c, const std::vector<json>& items) {
  std::vector<db::SqlRowValues> rows;
  rows.reserve(items.size());
  for (const auto& item : items) {
    if (is_cacheable(c, item)) rows.push_back(c.record->row(item));
  }
  return rows;
}

// The declaration and the handle are taken by value because the coroutine frame must own them
// across the co_await; a reference into the calling closure could dangle before the reply arrives.
Task<Result<json>> run_list(std::shared_ptr<const Collection> c, ShellHandle app, json args) {
  const std::string& command = c->list_command;
  SORVEK_CO_TRY(net, net_state(app, command));
  SORVEK_CO_TRY(registry, db_instances(app, command));
  std::string params;
  if (c->list_takes_params) {
    Args a(command, args);
    SORVEK_CO_TRY(text, a.text("params"));
    params = std::move(text);
  }

  auto body = co_await fetch_list_body(app, *net, list_url(net->base_url, c->path, params));
  if (body) {
    auto page = c->shape.read(*body, *c->record);
    if (page) {
      auto rows = cache_rows(*c, page->items);
      if (c->list_cache_write == CacheWrite::Detached) {
        if (auto pool = db::get_db_pool(registry.get()); pool && !rows.empty()) {
          spawn_cache_write(app, std::move(pool).value(), c->insert_sql, std::move(rows));
        }
      } else {
        write_cache(registry.get(), c->insert_sql, rows);
      }
      co_return c->shape.answer(std::move(page).value());
    }
  }
  const std::string select = c->select_for ? c->select_for(params) : c->select_sql;
  const RecordTable& record = *c->record;
  SORVEK_CO_TRY(cached, read_cached_rows(registry.get(), select,
                                         [&record](const db::SqlRow& row) { return record.from_row(row); }));
  // Unreadable rows were already dropped, so a table holding nothing but those also fails with
  // this text.
  if (cached.empty() && !c->offline_empty_text.empty()) co_return error(c->offline_empty_text);
  co_return c->shape.cached(std::move(cached));
}

// Services, arguments and an empty id are all checked before the request goes out, so an error
// from any of them means the server was not asked to change anything.
Task<Result<json>> run_change(std::shared_ptr<const Change> c, ShellHandle app, json args) {
  SORVEK_CO_TRY(net, net_state(app, c->command));
  std::shared_ptr<db::DatabaseRegistry> registry;
  if (c->after) {
    SORVEK_CO_TRY(instances, db_instances(app, c->command));
    registry = std::move(instances);
  }
  Args a(c->command, args);
  std::string id;
  json data;
  if (c->takes_id) {
    SORVEK_CO_TRY(text, a.text("id"));
    id = std::move(text);
  }
  if (c->takes_data) {
    SORVEK_CO_TRY(value, a.any("data"));
    data = std::move(value);
  }
  std::string url;
  if (c->takes_id) {
    // With path "/kas", id "a/b" and suffix "/verify" the URL ends in "/kas/a%2Fb/verify": the
    // suffix is added after encoding, so its slash stays a separator.
    SORVEK_CO_TRY(item, item_url(net->base_url, c->path, id, c->empty_id_text));
    url = std::move(item) + c->suffix;
  } else {
    url = net->base_url + c->path + c->suffix;
  }
  auto request = net::rest_request(c->method, std::move(url));
  if (c->takes_data) net::rest_json_body(request, data);
  SORVEK_CO_TRY(reply, co_await send_for_value(app, *net, std::move(request), c->failure));
  // ChangeDone holds references to these locals, so the step must use them during the call and
  // copy whatever it wants to keep.
  if (c->after) c->after(ChangeDone{app, registry.get(), id, data, reply});
  co_return reply;
}

json read_choices(const json& root, const std::string& key, const RecordTable& table) {
  if (!root.is_object()) return json::array();
  auto it = root.find(key);
  if (it == root.end()) return json::array();
  auto list = table.read_list(*it);
  if (!list) return json::array();
  return json(std::move(list).value());
}

}  // namespace

// The closures keep `choices` as a bare pointer, so that table must outlive the shape and the
// commands made from it.
ListShape paged_shape(std::string reply_key, std::string choices_key, const RecordTable* choices) {
  ListShape shape;
  shape.read = [reply_key, choices_key, choices](json& body, const RecordTable& record) -> Result<ListPage> {
    json& root = reply_root(body);
    json* items = nested_member(root, reply_key, "items");
    // Taking the list may empty the node it is read from. Nested items leave their siblings under
    // `root` for the meta and choices lookups below; when `root` is itself the array, those
    // lookups find no object and give their defaults.
    auto records = SORVEK_TRY(record.take_list(items ? *items : root));
    ListPage page;
    page.meta = list_meta(nested_member(root, reply_key, "meta"), records.size());
    page.items = std::move(records);
    if (choices) page.extra[choices_key] = read_choices(root, choices_key, *choices);
    return page;
  };
  shape.answer = [](ListPage page) {
    return paged_list(json(std::move(page.items)), page.meta, std::move(page.extra));
  };
  shape.cached = [choices_key, choices](std::vector<json> rows) {
    // Counted in a statement of its own because argument evaluation order is unspecified: the move
    // in the call below could otherwise empty `rows` first.
    const auto count = rows.size();
    json extra = json::object();
    if (choices) extra[choices_key] = json::array();
    return paged_list(json(std::move(rows)), cached_meta(count), std::move(extra));
  };
  return shape;
}

ListShape items_shape(std::string response_name, std::string meta_name,
                      std::function<const json&(const json& body)> locate) {
  ListShape shape;
  shape.read = [response_name, meta_name, locate](json& body, const RecordTable& record) -> Result<ListPage> {
    // `locate` yields a reference that is used after it returns, so it has to point into `body` or
    // at something longer-lived, not at a temporary.
    const json& source = locate ? locate(body) : reply_root(body);
    auto read = SORVEK_TRY(
        read_items_response(source, response_name, meta_name, [&record](const json& v) { return record.read(v); }));
    return ListPage{std::move(read.items), read.meta};
  };
  shape.answer = [](ListPage page) { return items_response(json(std::move(page.items)), page.meta); };
  shape.cached = [](std::vector<json> rows) {
    const auto count = rows.size();
    return items_response(json(std::move(rows)), cached_meta(count));
  };
  return shape;
}

ListShape array_shape() {
  ListShape shape;
  shape.read = [](json& body, const RecordTable& record) -> Result<ListPage> {
    auto records = SORVEK_TRY(record.take_list(reply_root(body)));
    const auto count = records.size();
    return ListPage{std::move(records), cached_meta(count)};
  };
  shape.answer = [](ListPage page) { return json(std::move(page.items)); };
  shape.cached = [](std::vector<json> rows) { return json(std::move(rows)); };
  return shape;
}

Result<json> saved_record(const RecordTable& record, const json& reply) { return record.read(reply_root(reply)); }

// A reply that cannot be read as a record is skipped without an error, because the server has
// already accepted the change.
void cache_saved_record(const Collection& collection, const db::DatabaseRegistry* registry, const json& reply) {
  auto record = saved_record(*collection.record, reply);
  if (!record || !is_cacheable(collection, *record)) return;
  write_cache(registry, collection.insert_sql, {collection.record->row(*record)});
}

void add_change(CommandRegistry& registry, Change change) {
  auto shared = std::make_shared<const Change>(std::move(change));
  registry.add(shared->command,
               [shared](ShellHandle app, json args) { return run_change(shared, app, std::move(args)); });
}

void add_collection(CommandRegistry& registry, Collection collection) {
  if (!collection.table.empty()) {
    const std::string& table = collection.table;
    if (collection.insert_sql.empty()) collection.insert_sql = insert_or_replace_sql(table, *collection.record);
    if (collection.select_sql.empty() && !collection.select_for) {
      collection.select_sql = select_sql(table, *collection.record, collection.list_order);
    }
    // This must be filled before the declaration is frozen: the delete command further down gets
    // its cache step just when the statement is not empty.
    if (collection.delete_sql.empty() && !collection.delete_command.empty()) {
      collection.delete_sql = "DELETE FROM " + table + " WHERE id = $1";
    }
  }
  auto c = std::make_shared<const Collection>(std::move(collection));
  if (!c->list_command.empty()) {
    registry.add(c->list_command, [c](ShellHandle app, json args) { return run_list(c, app, std::move(args)); });
  }
  auto save_step = [c](const ChangeDone& done) { cache_saved_record(*c, done.registry, done.reply); };
  if (!c->create_command.empty()) {
    Change create{.command = c->create_command,
                  .method = net::Method::Post,
                  .path = c->path,
                  .takes_data = true,
                  .failure = c->create_failure};
    // With `create_caches` off no step is set, so creating a record does not need the SQL service
    // either.
    if (c->create_caches) create.after = save_step;
    add_change(registry, std::move(create));
  }
  if (!c->update_command.empty()) {
    add_change(registry, Change{.command = c->update_command,
                                .method = net::Method::Put,
                                .path = c->path,
                                .takes_id = true,
                                .empty_id_text = c->empty_id_text,
                                .takes_data = true,
                                .failure = c->update_failure,
                                .after = save_step});
  }
  if (!c->delete_command.empty()) {
    Change remove{.command = c->delete_command,
                  .method = net::Method::Delete,
                  .path = c->path,
                  .takes_id = true,
                  .empty_id_text = c->empty_id_text,
                  .failure = c->delete_failure};
    if (!c->delete_sql.empty()) {
      // The row is chosen by the id argument, since a delete reply need not carry the record. A
      // missing pool is reported and the stored row stays, while the command still answers with
      // the reply.
      remove.after = [c](const ChangeDone& done) {
        auto pool = db::get_db_pool(done.registry);
        db::report_failed_statement(c->delete_sql, pool);
        if (pool) db::report_failed_statement(c->delete_sql, (*pool)->execute(c->delete_sql, {done.id}));
      };
    }
    add_change(registry, std::move(remove));
  }
}

}  // namespace sorvek::road
