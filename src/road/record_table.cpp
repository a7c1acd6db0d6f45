/*
 * Turns a list of field specs into what a record needs between server JSON, its written form and
 * the cache. read() fills an object with defaults, then one reader per field overwrites them;
 * row() binds members by position for the statement made from columns() and placeholders();
 * from_row() looks cached columns up by name. All walk fields_ in declared order, which keeps
 * columns, placeholders and bindings aligned. On the cache side a field's own bind or read_row
 * goes before its kind.
 */
#include "road/record_table.h"

#include <cmath>
#include <cstdint>

#include "road/list_shapes.h"

namespace sorvek::road {

namespace {

FieldSpec field(std::string key, FieldKind kind) {
  FieldSpec f;
  f.key = std::move(key);
  f.kind = kind;
  return f;
}

// What a missing member becomes. Text and integer fields have no null form, so they start as ""
// and 0; the other kinds start as null.
json default_value(const FieldSpec& f) {
  switch (f.kind) {
    case FieldKind::Text:
      return "";
    case FieldKind::I32:
      return 0;
    default:
      return nullptr;
  }
}

// Reads one member into `out` (the record being written) by the field's kind.
Result<void> read_member(const FieldSpec& f, const json& v, json& out) {
  switch (f.kind) {
    case FieldKind::Text: {
      auto r = SORVEK_TRY(serde::read_string(v));
      out = std::move(r);
      return {};
    }
    case FieldKind::OptText: {
      auto r = SORVEK_TRY(serde::read_optional<std::string>(v, &serde::read_string));
      out = r ? json(*r) : json(nullptr);
      return {};
    }
    case FieldKind::I32: {
      auto r = SORVEK_TRY(serde::read_i32(v));
      out = r;
      return {};
    }
    case FieldKind::OptF64: {
      auto r = SORVEK_TRY(serde::read_optional<double>(v, &serde::read_f64));
      out = r && std::isfinite(*r) ? json(*r) : json(nullptr);
      return {};
    }
    case FieldKind::Any:
      out = v;
      return {};
    case FieldKind::Ref: {
      if (v.is_null()) {
        out = nullptr;
        return {};
      }
      out = ref_pair_json(SORVEK_TRY(read_ref_pair(v, f.ref_record)));
      return {};
    }
  }
  return {};
}

// Reports no error, unlike read_member: a value that does not fit the kind is bound as NULL, so a
// text in an I32 field reaches the cache as NULL.
db::SqlValue bind_member(const FieldSpec& f, const json& v) {
  if (f.bind) return f.bind(v);
  switch (f.kind) {
    case FieldKind::Text:
    case FieldKind::OptText:
      return v.is_string() ? db::SqlValue(v.get<std::string>()) : db::SqlValue(db::Null{});
    case FieldKind::I32:
      return v.is_number_integer() ? db::SqlValue(v.get<std::int64_t>()) : db::SqlValue(db::Null{});
    case FieldKind::OptF64:
      return v.is_number() ? db::SqlValue(v.get<double>()) : db::SqlValue(db::Null{});
    case FieldKind::Any:
      return v.is_string() ? db::SqlValue(v.get<std::string>()) : db::SqlValue(db::Null{});
    case FieldKind::Ref: {
      const json* name = v.is_object() ? &v["name"] : nullptr;
      return name && name->is_string() ? db::SqlValue(name->get<std::string>()) : db::SqlValue(db::Null{});
    }
  }
  return db::Null{};
}

json opt_json(std::optional<std::string> v) { return v ? json(std::move(*v)) : json(nullptr); }

Result<json> read_column(const FieldSpec& f, const db::SqlRow& row) {
  if (f.read_row) return f.read_row(row);
  const std::string& column = f.column_name();
  switch (f.kind) {
    case FieldKind::Text: {
      if (f.is_datetime) {
        auto v = SORVEK_TRY(db::get_datetime_text(row, column));
        // A required-form text has no null, so a NULL date fails the row; in an optional field the
        // same NULL reads as null.
        if (!v) return error("column `" + column + "` is NULL");
        return json(std::move(*v));
      }
      auto v = SORVEK_TRY(row.get_text(column));
      return json(std::move(v));
    }
    case FieldKind::OptText:
    case FieldKind::Any: {
      if (f.is_datetime) {
        auto v = SORVEK_TRY(db::get_datetime_text(row, column));
        return opt_json(std::move(v));
      }
      auto v = SORVEK_TRY(row.get_opt_text(column));
      return opt_json(std::move(v));
    }
    case FieldKind::I32: {
      auto v = SORVEK_TRY(row.get_int(column));
      // The column is read with 64 bits; without this test 2147483648 would be narrowed by the
      // cast to -2147483648.
      if (v < INT32_MIN || v > INT32_MAX) return error(column + " out of range");
      return json(static_cast<std::int32_t>(v));
    }
    case FieldKind::OptF64: {
      auto v = SORVEK_TRY(row.get_opt_real(column));
      return v ? json(*v) : json(nullptr);
    }
    case FieldKind::Ref: {
      auto name = SORVEK_TRY(row.get_opt_text(column));
      // The name alone decides whether there is a pair: a NULL name gives null even when an id is
      // stored, while a NULL id beside a name gives an empty id.
      if (!name) return json(nullptr);
      auto id = SORVEK_TRY(row.get_opt_text(f.ref_id_column));
      return ref_pair_json(RefPair{id.value_or(""), std::move(*name)});
    }
  }
  return json(nullptr);
}

}  // namespace

FieldSpec text(std::string key) { return field(std::move(key), FieldKind::Text); }
FieldSpec opt_text(std::string key) { return field(std::move(key), FieldKind::OptText); }
FieldSpec i32(std::string key) { return field(std::move(key), FieldKind::I32); }
FieldSpec opt_f64(std::string key) { return field(std::move(key), FieldKind::OptF64); }
FieldSpec any(std::string key) { return field(std::move(key), FieldKind::Any); }

// columns() lists only the name column, so the id column is in a selected row only when another
// field or the statement itself asks for it.
FieldSpec ref(std::string key, std::string record_name, std::string name_column, std::string id_column) {
  FieldSpec f = field(std::move(key), FieldKind::Ref);
  f.ref_record = std::move(record_name);
  f.column = std::move(name_column);
  f.ref_id_column = std::move(id_column);
  return f;
}

RecordTable::RecordTable(std::string name, std::vector<FieldSpec> fields, serde::RecordOptions options)
    : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

Result<json> RecordTable::read(const json& value) const {
  json out = json::object();
  // Every key is set before reading, so a short or partial value still gives a complete record,
  // and each reader only replaces a member that exists.
  for (const auto& f : fields_) out[f.key] = default_value(f);
  std::vector<serde::Field> readers;
  readers.reserve(fields_.size());
  for (const auto& f : fields_) {
    // The readers hold `out` and the specs by reference, so they must not outlive this call.
    readers.push_back(
        serde::Field{f.key, [&f, &out](const json& v) { return read_member(f, v, out[f.key]); }, f.is_required});
  }
  SORVEK_TRY(serde::read_record(value, name_, readers, options_));
  return out;
}

Result<std::vector<json>> RecordTable::read_list(const json& value) const {
  return serde::read_sequence<json>(value, [this](const json& v) { return read(v); });
}

// A failure leaves `value` partly emptied: with the third element unreadable, the first two are
// already null. A caller that still needs the source list must use read_list.
Result<std::vector<json>> RecordTable::take_list(json& value) const {
  if (!value.is_array()) return read_list(value);
  std::vector<json> out;
  out.reserve(value.size());
  for (auto& element : value) {
    out.push_back(SORVEK_TRY(read(element)));
    element = nullptr;
  }
  return out;
}

// One value per field, present or not, so the third field is always $3; a missing member goes
// through bind_member as null.
db::SqlRowValues RecordTable::row(const json& record) const {
  db::SqlRowValues values;
  values.reserve(fields_.size());
  for (const auto& f : fields_) {
    auto it = record.is_object() ? record.find(f.key) : record.end();
    values.push_back(bind_member(f, it != record.end() ? *it : json(nullptr)));
  }
  return values;
}

Result<json> RecordTable::from_row(const db::SqlRow& row) const {
  json out = json::object();
  for (const auto& f : fields_) out[f.key] = SORVEK_TRY(read_column(f, row));
  return out;
}

std::string RecordTable::columns() const {
  std::string out;
  for (const auto& f : fields_) {
    if (!out.empty()) out += ", ";
    out += f.column_name();
  }
  return out;
}

std::string RecordTable::placeholders() const {
  std::string out;
  for (std::size_t n = 1; n <= fields_.size(); ++n) {
    if (n > 1) out += ", ";
    // Appended in two steps: GCC 12 at -O3 reads `"$" + std::to_string(n)` (an insert at the front
    // of a temporary) as an overlapping copy and raises a false -Wrestrict.
    out += '$';
    out += std::to_string(n);
  }
  return out;
}

// Table and column names go into the text unquoted, so they must be plain SQL names; only the
// values travel as bindings.
std::string insert_or_replace_sql(const std::string& table, const RecordTable& record) {
  return "INSERT OR REPLACE INTO " + table + " (" + record.columns() + ") VALUES (" + record.placeholders() + ")";
}

std::string select_sql(const std::string& table, const RecordTable& record, const std::string& tail) {
  std::string sql = "SELECT " + record.columns() + " FROM " + table;
  if (!tail.empty()) sql += " " + tail;
  return sql;
}

}  // namespace sorvek::road
