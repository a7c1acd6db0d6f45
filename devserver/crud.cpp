/*
 * Turns a table's column declaration into SQL and JSON, and builds the four HTTP handlers of a
 * form-edited table on top of it. A request passes the role check first; a list then goes through
 * the declared list function, and a create or update through the declared form reader before Table
 * writes the row and reads it back for the reply. Table writes column names into the statement
 * text and binds values by number, so names are checked and numbering has to agree between the
 * text and the binds. The handlers share one read-only copy of the declaration.
 */
#include "crud.hpp"

#include <memory>
#include <stdexcept>

namespace sorvek::devserver {

namespace {

void bind_value(Stmt& q, int index, const json& value) {
  if (value.is_null()) {
    q.bind(index, nullptr);
  } else if (value.is_string()) {
    q.bind(index, value.get_ref<const std::string&>());
  } else if (value.is_boolean()) {
    q.bind(index, value.get<bool>());
  } else if (value.is_number_integer()) {
    q.bind(index, value.get<std::int64_t>());
  } else if (value.is_number()) {
    // Whole numbers must be taken before this branch: is_number() is true for them too, and
    // testing it first would bind them as doubles.
    q.bind(index, value.get<double>());
  } else {
    // Arrays and objects end here; a form reader has to flatten them before they reach a table.
    throw std::logic_error("a column value must be a string, a number, a boolean or null");
  }
}

}  // namespace

// Column names come from the route file's own readers, never from a request; one that the table
// does not declare is a mistake in the stand-in.
void Table::check_columns(const json& values) const {
  for (const auto& [key, value] : values.items()) {
    bool declared = false;
    for (const auto& column : columns_) declared = declared || key == column.name;
    if (!declared) throw std::logic_error("table " + name_ + " has no column " + key);
  }
}

namespace {

// Numbers the placeholders in the key order of `values`: keys title and type give "(title, type)
// VALUES (?1, ?2)". The caller must bind in that same order.
std::string insert_sql(const std::string& table, const json& values) {
  std::string columns, marks;
  int n = 0;
  for (const auto& [key, value] : values.items()) {
    if (n > 0) {
      columns += ", ";
      marks += ", ";
    }
    columns += key;
    marks += '?';
    marks += std::to_string(++n);
  }
  return "INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")";
}

}  // namespace

Table::Table(std::string name, std::vector<Column> columns) : name_(std::move(name)), columns_(std::move(columns)) {
  // Reads the member, since the parameter has already been moved from. The list built here fixes
  // the position of each column in a selected row.
  for (const auto& column : columns_) {
    if (!select_list_.empty()) select_list_ += ", ";
    select_list_ += column.name;
  }
}

json Table::row_json(const Stmt& q) const {
  json row = json::object();
  // Column i of the declaration is read from position i of the row, so a statement that selects
  // anything before select_list() would shift every field.
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const int col = static_cast<int>(i);
    const Column& c = columns_[i];
    const bool null = q.is_null(col);
    switch (c.kind) {
      case ColumnKind::Text:
        row[c.name] = q.text(col);
        break;
      case ColumnKind::OptText:
        row[c.name] = null ? json(nullptr) : json(q.text(col));
        break;
      case ColumnKind::Int:
        row[c.name] = q.int64(col);
        break;
      case ColumnKind::Bool:
        row[c.name] = q.int64(col) != 0;
        break;
      case ColumnKind::Real:
        row[c.name] = q.real(col);
        break;
      case ColumnKind::OptReal:
        row[c.name] = null ? json(nullptr) : json(q.real(col));
        break;
    }
  }
  return row;
}

std::optional<json> Table::find(Db& db, const std::string& id) const {
  auto q = db.prepare("SELECT " + select_list_ + " FROM " + name_ + " WHERE id = ?1");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return row_json(q);
}

void Table::insert(Db& db, const json& values) const { insert_all(db, {values}); }

void Table::insert_all(Db& db, const std::vector<json>& rows) const {
  if (rows.empty()) return;
  const json& first = rows.front();
  // Runs before the statement is built, because the keys become part of its text. Later rows are
  // not checked: their extra keys are never looked up.
  check_columns(first);
  auto q = db.prepare(insert_sql(name_, first));
  for (const auto& row : rows) {
    int index = 0;
    for (const auto& [key, unused] : first.items()) {
      auto it = row.find(key);
      // Goes by the first row's keys, whatever the row at hand holds, so each value meets its own
      // placeholder; a key this row lacks is stored as null.
      bind_value(q, ++index, it == row.end() ? json(nullptr) : *it);
    }
    q.run();
    // SQLite takes new binds only on a statement that has been reset.
    q.reset();
  }
}

void Table::update(Db& db, const std::string& id, const json& values) const {
  check_columns(values);
  std::string sets;
  int n = 0;
  for (const auto& [key, value] : values.items()) {
    if (n > 0) sets += ", ";
    sets += key;
    sets += " = ?";
    sets += std::to_string(++n);
  }
  // The id takes the number after the last value: two columns use ?1 and ?2, and the id ?3.
  // `values` must name at least one column, or the SET list would be empty.
  auto q = db.prepare("UPDATE " + name_ + " SET " + sets + " WHERE id = ?" + std::to_string(n + 1));
  int index = 0;
  for (const auto& [key, value] : values.items()) bind_value(q, ++index, value);
  q.bind(index + 1, id);
  q.run();
}

bool Table::remove(Db& db, const std::string& id) const {
  db.prepare("DELETE FROM " + name_ + " WHERE id = ?1").bind_all(id).run();
  // Counts the rows of the latest statement, so nothing may run between the delete and this call.
  return db.changes() > 0;
}

json Table::page(Db& db, const Paging& paging, const std::string& where, const std::vector<std::string>& binds,
                 const std::string& order) const {
  const std::string filter = where.empty() ? std::string() : " WHERE " + where;
  auto count = db.prepare("SELECT COUNT(*) FROM " + name_ + filter);
  for (std::size_t i = 0; i < binds.size(); ++i) count.bind(static_cast<int>(i) + 1, binds[i]);
  // COUNT(*) yields a row even for an empty table, so the result of the step needs no check.
  count.step();
  const std::int64_t total = count.int64(0);

  // The page's own two placeholders follow the filter's: with two binds, LIMIT is ?3 and OFFSET
  // ?4. A filter must therefore use exactly the numbers its binds fill.
  const int limit = static_cast<int>(binds.size()) + 1;
  auto q = db.prepare("SELECT " + select_list_ + " FROM " + name_ + filter + " ORDER BY " + order + " LIMIT ?" +
                      std::to_string(limit) + " OFFSET ?" + std::to_string(limit + 1));
  for (std::size_t i = 0; i < binds.size(); ++i) q.bind(static_cast<int>(i) + 1, binds[i]);
  q.bind(limit, paging.per_page).bind(limit + 1, paging.offset());
  json items = json::array();
  while (q.step()) items.push_back(row_json(q));
  return json{{"items", std::move(items)}, {"meta", page_meta(paging, total)}};
}

Session require_roles(Context& ctx, const httplib::Request& req, const Roles& roles) {
  // Comes first, so a request without a valid session gets 401 whatever the roles are.
  Session session = require_session(ctx, req);
  if (roles.empty()) return session;
  for (auto role : roles) {
    if (session.user.role == role) return session;
  }
  throw ApiError{403, "Anda tidak memiliki akses ke fitur ini."};
}

void register_crud_routes(httplib::Server& server, Context& ctx, CrudRoutes declared) {
  // The handlers outlive this call, so each holds a share of the declaration. The table is only
  // pointed to and must live as long as the server.
  auto r = std::make_shared<const CrudRoutes>(std::move(declared));
  const std::string item_path = r->path + "/([^/]+)";

  server.Get(r->path, route(ctx, [r](Context& c, const httplib::Request& req, httplib::Response& res) {
               require_roles(c, req, r->read_roles);
               json page = c.store.run([&](Db& db) { return r->list(db, req); });
               json data = r->list_key.empty() ? std::move(page) : json{{r->list_key, std::move(page)}};
               send_json(res, 200, json{{"data", std::move(data)}});
             }));

  server.Post(r->path, route(ctx, [r](Context& c, const httplib::Request& req, httplib::Response& res) {
                require_roles(c, req, r->write_roles);
                json body = object_body(req);
                FieldErrors errors;
                json values = r->read(body, errors);
                // Raised before the store is entered: a refused form writes nothing.
                errors.raise_if_any();
                json record = c.store.run([&](Db& db) {
                  return db.transaction([&] {
                    const std::string id = new_id();
                    const std::string now = format_timestamp(c.clock());
                    values["id"] = id;
                    values["created_at"] = now;
                    if (r->stamps_updated_at) values["updated_at"] = now;
                    // Runs after the id and times are set, so the hook can read them, and before
                    // the insert, so the columns it adds are stored.
                    if (r->on_create) r->on_create(db, values);
                    r->table->insert(db, values);
                    // The row was inserted just above in the same transaction, so find has one to
                    // return; the reply shows every declared column as stored.
                    return *r->table->find(db, id);
                  });
                });
                send_json(res, 201, json{{"message", r->created}, {"data", std::move(record)}});
              }));

  server.Put(item_path, route(ctx, [r](Context& c, const httplib::Request& req, httplib::Response& res) {
               require_roles(c, req, r->write_roles);
               const std::string id = req.matches[1];
               json body = object_body(req);
               // Lookup, validation and write share one run, so under the store's lock no other
               // request changes the row between them.
               json record = c.store.run([&](Db& db) {
                 auto existing = r->table->find(db, id);
                 if (!existing) throw ApiError{404, r->not_found};
                 // The id, the creation time and what else the server made stay: the form
                 // reader takes only the form's columns.
                 for (const auto& [key, value] : body.items()) (*existing)[key] = value;
                 FieldErrors errors;
                 // Checks the merged record, not the body alone: an agenda entry starting at 09:00
                 // refuses a body that only sets an end of 08:00 the same day.
                 json values = r->read(*existing, errors);
                 errors.raise_if_any();
                 if (r->stamps_updated_at) values["updated_at"] = format_timestamp(c.clock());
                 r->table->update(db, id, values);
                 return *r->table->find(db, id);
               });
               send_json(res, 200, json{{"message", r->updated}, {"data", std::move(record)}});
             }));

  server.Delete(item_path, route(ctx, [r](Context& c, const httplib::Request& req, httplib::Response& res) {
                  require_roles(c, req, r->delete_roles);
                  const std::string id = req.matches[1];
                  c.store.run([&](Db& db) {
                    if (!r->table->remove(db, id)) throw ApiError{404, r->not_found};
                  });
                  send_json(res, 200, json{{"message", r->deleted}});
                }));
}

}  // namespace sorvek::devserver
