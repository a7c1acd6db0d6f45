// The stand-in's simple tables: a table declared once by its columns, from which its rows' JSON,
// its finder, its inserts and updates and its list pages are made, and the list/create/update/
// delete routes of a table whose records the client edits through a form. A route file declares
// its table, its form reader and its texts; what every such table does the same way lives here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "routes.hpp"

namespace sorvek::devserver {

enum class ColumnKind {
  Text,     // a JSON string (NULL reads as "")
  OptText,  // a string or null
  Int,      // a whole number
  Bool,     // true for a non-zero integer
  Real,     // a number
  OptReal,  // a number or null
};

struct Column {
  const char* name;
  ColumnKind kind = ColumnKind::Text;
};

class Table {
 public:
  // `columns` in the order a row is selected, "id" first.
  Table(std::string name, std::vector<Column> columns);

  const std::string& name() const { return name_; }
  // "id, a, b, …" for a statement of one's own.
  const std::string& select_list() const { return select_list_; }

  // The row of a statement that selected select_list() (from column 0) as its JSON record.
  json row_json(const Stmt& q) const;
  std::optional<json> find(Db& db, const std::string& id) const;

  // Inserts one row: `values` maps column names to JSON values (a string, number, boolean or
  // null); every value is bound, none is written into the statement.
  void insert(Db& db, const json& values) const;
  // Inserts rows that all carry the keys of the first, with one prepared statement.
  void insert_all(Db& db, const std::vector<json>& rows) const;
  // Sets the columns of `values` on the row `id`.
  void update(Db& db, const std::string& id, const json& values) const;
  // Deletes the row `id`; false when there was none.
  bool remove(Db& db, const std::string& id) const;

  // A page of the rows that `where` keeps (bound to ?1, ?2, … by `binds`) in `order`:
  // {items, meta}. `where` and `order` are the caller's fixed texts; values come only as binds.
  json page(Db& db, const Paging& paging, const std::string& where, const std::vector<std::string>& binds,
            const std::string& order) const;

 private:
  void check_columns(const json& values) const;

  std::string name_;
  std::vector<Column> columns_;
  std::string select_list_;
};

using Roles = std::vector<std::string_view>;

// The routes of a form-edited table at `path`:
//   GET path                → 200 {data: page} or {data: {<list_key>: page}}
//   POST path               → 201 {message: created, data: record}
//   PUT path/{id}           → 200 {message: updated, data: record}; a partial body changes only
//                             what it names (it is laid over the stored record before reading)
//   DELETE path/{id}        → 200 {message: deleted}; the row is removed
// An unknown id is a 404 with `not_found`; a bad field a 422 from the form reader.
struct CrudRoutes {
  std::string path;  // "/api/agenda"
  const Table* table = nullptr;
  // Empty: every signed-in role.
  Roles read_roles, write_roles, delete_roles;
  std::string list_key;  // "agendas"; empty: the page is the data itself
  std::function<json(Db& db, const httplib::Request& req)> list;
  // The form's columns from a body; every column it writes is a key of the answer, absent ones null.
  std::function<json(const json& body, FieldErrors& errors)> read;
  // Columns the server makes for a new row (an item code), inside the insert's transaction.
  std::function<void(Db& db, json& values)> on_create;
  bool stamps_updated_at = false;  // the table has updated_at, set at every write
  std::string created, updated, deleted, not_found;
};

void register_crud_routes(httplib::Server& server, Context& ctx, CrudRoutes routes);

// The session of the request, refused (403) unless its role is among `roles` (empty: any role).
Session require_roles(Context& ctx, const httplib::Request& req, const Roles& roles);

}  // namespace sorvek::devserver
