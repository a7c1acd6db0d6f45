// A record's field table: one line per field, from which the record's reader (object by key, or
// array by field order, with the reader's error texts), its writer (every field's key, absent ones
// as null), its cache row, its row reader and its SQL column list are all made. Records travel as
// their written JSON form; no feature writes a struct, reader or row binding per record.
//
//   const road::RecordTable kMustahiq{"struct Mustahiq",
//                                     {road::text("id"), road::text("name"), road::text("ashnaf"),
//                                      road::opt_text("address"), road::opt_text("description"),
//                                      road::opt_text("created_at").datetime()},
//                                     road::kShortArrayOk};
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "db/cache.h"
#include "db/sql.h"
#include "ground/result.h"
#include "ground/serde.h"

namespace sorvek::road {

using json = nlohmann::json;

enum class FieldKind {
  Text,     // a JSON string; missing: "" (or "missing field" when required). Column TEXT.
  OptText,  // a string or null; missing: null. Column TEXT or NULL.
  I32,      // an integer within 32 bits (2.0, 1e2, "3" refused); missing: 0. Column INTEGER.
  OptF64,   // a number or null, written as a double (150000 → 150000.0, non-finite → null). Column REAL.
  Any,      // any JSON value kept as sent; missing: null. Column: needs its own binding.
  Ref,      // an {id, name} pair (object or short array, texts only) or null. Column: the name.
};

struct FieldSpec {
  std::string key;  // the JSON member
  FieldKind kind = FieldKind::OptText;
  bool is_required = false;
  bool is_datetime = false;   // a DATETIME column, read back through db::get_datetime_text
  std::string column;         // the cache column; empty: the key
  std::string ref_record;     // Ref: the reader's name ("struct DonaturInfo")
  std::string ref_id_column;  // Ref: the column that gives the pair's id back from the cache
  // Own cache binding and row reading in place of the kind's.
  std::function<db::SqlValue(const json& value)> bind;
  std::function<Result<json>(const db::SqlRow& row)> read_row;

  // Modifiers, for one-line declarations: text("id").required()
  FieldSpec& required() { return is_required = true, *this; }
  FieldSpec& datetime() { return is_datetime = true, *this; }
  FieldSpec& bound_by(std::function<db::SqlValue(const json&)> f) { return bind = std::move(f), *this; }
  FieldSpec& read_by(std::function<Result<json>(const db::SqlRow&)> f) { return read_row = std::move(f), *this; }

  const std::string& column_name() const { return column.empty() ? key : column; }
};

FieldSpec text(std::string key);
FieldSpec opt_text(std::string key);
FieldSpec i32(std::string key);
FieldSpec opt_f64(std::string key);
FieldSpec any(std::string key);
// A nested {id, name} pair: the cache keeps its name in `name_column`; read back, the pair exists
// when that column is not NULL, with the id from `id_column` ("" when NULL).
FieldSpec ref(std::string key, std::string record_name, std::string name_column, std::string id_column);

// Every field optional and a short array allowed: missing members and trailing elements keep their
// defaults (the zakat records).
inline constexpr serde::RecordOptions kShortArrayOk{.short_array_ok = true};

class RecordTable {
 public:
  // `name` is the reader's name in its error texts ("struct Muzakki").
  RecordTable(std::string name, std::vector<FieldSpec> fields, serde::RecordOptions options = {});

  // A server value (object by key, others ignored; or array in field order) as the written record.
  // A value of the wrong kind fails the whole record with the reader's text.
  Result<json> read(const json& value) const;
  // A list of records; one unreadable element fails the list (no partial list).
  Result<std::vector<json>> read_list(const json& value) const;
  // The same, each element of `value` dropped as soon as it is read: the list read and the one it
  // is read from are never both held whole (a large reply's value costs many times its text).
  Result<std::vector<json>> take_list(json& value) const;

  // The cache bindings of a written record, in column order (the order of `columns()`).
  db::SqlRowValues row(const json& record) const;
  // A cached row back into the written record; fails when a column is missing or of another kind.
  Result<json> from_row(const db::SqlRow& row) const;

  // "id, name, …" and "$1, $2, …" of the cached columns, to write statements with.
  std::string columns() const;
  std::string placeholders() const;

  const std::string& name() const { return name_; }
  const std::vector<FieldSpec>& fields() const { return fields_; }

 private:
  std::string name_;
  std::vector<FieldSpec> fields_;
  serde::RecordOptions options_;
};

// "INSERT OR REPLACE INTO {table} ({columns}) VALUES ($1, …)" of the record's cached columns.
std::string insert_or_replace_sql(const std::string& table, const RecordTable& record);
// "SELECT {columns} FROM {table} {tail}", e.g. tail "ORDER BY created_at DESC".
std::string select_sql(const std::string& table, const RecordTable& record, const std::string& tail);

}  // namespace sorvek::road
