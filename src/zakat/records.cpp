#include "zakat/records.h"

#include <cmath>
#include <limits>

#include "lib/serde.h"

namespace sorvek::zakat {

using serde::any_into;
using serde::i32_into;
using serde::opt_f64_into;
using serde::opt_text_into;
using serde::text_into;

namespace {
// Every zakat field is optional: a missing key, or a short array, keeps the field's default.
constexpr serde::RecordOptions kShortArrayOk{.short_array_ok = true};

json opt(const std::optional<std::string>& v) { return v ? json(*v) : json(nullptr); }

const char* party_key(Book book) { return book == Book::Receipts ? "donatur_name" : "mustahiq_name"; }
const char* entry_record_name(Book book) {
  return book == Book::Receipts ? "struct ZakatReceipt" : "struct ZakatDistribution";
}
}  // namespace

Result<Muzakki> read_muzakki(const json& value) {
  Muzakki m;
  auto r = serde::read_record(value, "struct Muzakki",
                              {{"id", text_into(m.id), false},
                               {"name", text_into(m.name), false},
                               {"jenis_kelamin", text_into(m.jenis_kelamin), false},
                               {"jumlah_tanggungan", i32_into(m.jumlah_tanggungan), false},
                               {"phone", opt_text_into(m.phone), false},
                               {"alamat", opt_text_into(m.alamat), false},
                               {"rt", opt_text_into(m.rt), false},
                               {"rw", opt_text_into(m.rw), false},
                               {"is_active", any_into(m.is_active), false},
                               {"created_at", opt_text_into(m.created_at), false}},
                              kShortArrayOk);
  if (!r) return r.error();
  return m;
}

Result<Mustahiq> read_mustahiq(const json& value) {
  Mustahiq m;
  auto r = serde::read_record(value, "struct Mustahiq",
                              {{"id", text_into(m.id), false},
                               {"name", text_into(m.name), false},
                               {"ashnaf", text_into(m.ashnaf), false},
                               {"address", opt_text_into(m.address), false},
                               {"description", opt_text_into(m.description), false},
                               {"created_at", opt_text_into(m.created_at), false}},
                              kShortArrayOk);
  if (!r) return r.error();
  return m;
}

Result<SimpleMustahiq> read_simple_mustahiq(const json& value) {
  SimpleMustahiq m;
  auto r = serde::read_record(value, "struct SimpleMustahiq",
                              {{"id", text_into(m.id), false},
                               {"name", text_into(m.name), false},
                               {"ashnaf", opt_text_into(m.ashnaf), false}},
                              kShortArrayOk);
  if (!r) return r.error();
  return m;
}

Result<RefPair> read_simple_muzakki(const json& value) { return read_ref_pair(value, "struct SimpleMuzakki"); }

Result<ZakatEntry> read_entry(Book book, const json& value) {
  ZakatEntry e;
  auto r = serde::read_record(value, entry_record_name(book),
                              {{"id", text_into(e.id), false},
                               {"transaction_no", opt_text_into(e.transaction_no), false},
                               {"effective_date", opt_text_into(e.effective_date), false},
                               {party_key(book), opt_text_into(e.party_name), false},
                               {"category", opt_text_into(e.category), false},
                               {"amount", opt_f64_into(e.amount), false},
                               {"notes", opt_text_into(e.notes), false},
                               {"status", opt_text_into(e.status), false},
                               {"created_at", opt_text_into(e.created_at), false}},
                              kShortArrayOk);
  if (!r) return r.error();
  return e;
}

json to_json(const Muzakki& m) {
  json out = json::object();
  out["id"] = m.id;
  out["name"] = m.name;
  out["jenis_kelamin"] = m.jenis_kelamin;
  out["jumlah_tanggungan"] = m.jumlah_tanggungan;
  out["phone"] = opt(m.phone);
  out["alamat"] = opt(m.alamat);
  out["rt"] = opt(m.rt);
  out["rw"] = opt(m.rw);
  out["is_active"] = m.is_active;
  out["created_at"] = opt(m.created_at);
  return out;
}

json to_json(const Mustahiq& m) {
  json out = json::object();
  out["id"] = m.id;
  out["name"] = m.name;
  out["ashnaf"] = m.ashnaf;
  out["address"] = opt(m.address);
  out["description"] = opt(m.description);
  out["created_at"] = opt(m.created_at);
  return out;
}

json to_json(const SimpleMustahiq& m) {
  json out = json::object();
  out["id"] = m.id;
  out["name"] = m.name;
  out["ashnaf"] = opt(m.ashnaf);
  return out;
}

json to_json(Book book, const ZakatEntry& e) {
  json out = json::object();
  out["id"] = e.id;
  out["transaction_no"] = opt(e.transaction_no);
  out["effective_date"] = opt(e.effective_date);
  out[party_key(book)] = opt(e.party_name);
  out["category"] = opt(e.category);
  out["amount"] = e.amount && std::isfinite(*e.amount) ? json(*e.amount) : json(nullptr);
  out["notes"] = opt(e.notes);
  out["status"] = opt(e.status);
  out["created_at"] = opt(e.created_at);
  return out;
}

std::int64_t is_active_column(const json& is_active) {
  if (is_active.is_boolean()) return is_active.get<bool>() ? 1 : 0;
  if (is_active.is_number_integer() && !is_active.is_number_unsigned()) return is_active.get<std::int64_t>();
  if (is_active.is_number_unsigned()) {
    auto u = is_active.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
  }
  return 1;
}

db::SqlRowValues cache_row(const Muzakki& m) {
  return {m.id,
          m.name,
          m.jenis_kelamin,
          static_cast<std::int64_t>(m.jumlah_tanggungan),
          db::sql_text(m.phone),
          db::sql_text(m.alamat),
          db::sql_text(m.rt),
          db::sql_text(m.rw),
          is_active_column(m.is_active),
          db::sql_text(m.created_at)};
}

db::SqlRowValues cache_row(const Mustahiq& m) {
  return {m.id,
          m.name,
          m.ashnaf,
          db::sql_text(m.address),
          db::sql_text(m.description),
          db::sql_text(m.created_at)};
}

db::SqlRowValues cache_row(const ZakatEntry& e) {
  return {e.id,
          db::sql_text(e.transaction_no),
          db::sql_text(e.effective_date),
          db::sql_text(e.party_name),
          db::sql_text(e.category),
          db::sql_real(e.amount),
          db::sql_text(e.notes),
          db::sql_text(e.status),
          db::sql_text(e.created_at)};
}

#define ZAKAT_ROW_TRY(var, expr)                  \
  auto var##_r = (expr);                          \
  if (!var##_r) return std::move(var##_r).error(); \
  auto var = std::move(var##_r).value()

Result<json> muzakki_from_row(const db::SqlRow& row) {
  ZAKAT_ROW_TRY(is_active, row.get_int("is_active"));
  Muzakki m;
  ZAKAT_ROW_TRY(id, row.get_text("id"));
  ZAKAT_ROW_TRY(name, row.get_text("name"));
  ZAKAT_ROW_TRY(jenis_kelamin, row.get_text("jenis_kelamin"));
  ZAKAT_ROW_TRY(tanggungan, row.get_int("jumlah_tanggungan"));
  if (tanggungan < INT32_MIN || tanggungan > INT32_MAX) return error("jumlah_tanggungan out of range");
  ZAKAT_ROW_TRY(phone, row.get_opt_text("phone"));
  ZAKAT_ROW_TRY(alamat, row.get_opt_text("alamat"));
  ZAKAT_ROW_TRY(rt, row.get_opt_text("rt"));
  ZAKAT_ROW_TRY(rw, row.get_opt_text("rw"));
  ZAKAT_ROW_TRY(created_at, db::get_datetime_text(row, "created_at"));
  m.id = std::move(id);
  m.name = std::move(name);
  m.jenis_kelamin = std::move(jenis_kelamin);
  m.jumlah_tanggungan = static_cast<std::int32_t>(tanggungan);
  m.phone = std::move(phone);
  m.alamat = std::move(alamat);
  m.rt = std::move(rt);
  m.rw = std::move(rw);
  m.is_active = is_active > 0;
  m.created_at = std::move(created_at);
  return to_json(m);
}

Result<json> mustahiq_from_row(const db::SqlRow& row) {
  Mustahiq m;
  ZAKAT_ROW_TRY(id, row.get_text("id"));
  ZAKAT_ROW_TRY(name, row.get_text("name"));
  ZAKAT_ROW_TRY(ashnaf, row.get_text("ashnaf"));
  ZAKAT_ROW_TRY(address, row.get_opt_text("address"));
  ZAKAT_ROW_TRY(description, row.get_opt_text("description"));
  ZAKAT_ROW_TRY(created_at, db::get_datetime_text(row, "created_at"));
  m.id = std::move(id);
  m.name = std::move(name);
  m.ashnaf = std::move(ashnaf);
  m.address = std::move(address);
  m.description = std::move(description);
  m.created_at = std::move(created_at);
  return to_json(m);
}

Result<json> entry_from_row(Book book, const db::SqlRow& row) {
  ZakatEntry e;
  ZAKAT_ROW_TRY(id, row.get_text("id"));
  ZAKAT_ROW_TRY(transaction_no, row.get_opt_text("transaction_no"));
  ZAKAT_ROW_TRY(effective_date, db::get_datetime_text(row, "effective_date"));
  ZAKAT_ROW_TRY(party, row.get_opt_text(party_key(book)));
  ZAKAT_ROW_TRY(category, row.get_opt_text("category"));
  ZAKAT_ROW_TRY(amount, row.get_opt_real("amount"));
  ZAKAT_ROW_TRY(notes, row.get_opt_text("notes"));
  ZAKAT_ROW_TRY(status, row.get_opt_text("status"));
  ZAKAT_ROW_TRY(created_at, db::get_datetime_text(row, "created_at"));
  e.id = std::move(id);
  e.transaction_no = std::move(transaction_no);
  e.effective_date = std::move(effective_date);
  e.party_name = std::move(party);
  e.category = std::move(category);
  e.amount = amount;
  e.notes = std::move(notes);
  e.status = std::move(status);
  e.created_at = std::move(created_at);
  return to_json(book, e);
}

#undef ZAKAT_ROW_TRY

const std::string kMuzakkiInsert =
    "INSERT OR REPLACE INTO muzakki\n"
    "                    (id, name, jenis_kelamin, jumlah_tanggungan, phone, alamat, rt, rw, is_active, created_at)\n"
    "                    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)";
const std::string kMustahiqInsert =
    "INSERT OR REPLACE INTO mustahiq\n"
    "                    (id, name, ashnaf, address, description, created_at)\n"
    "                    VALUES ($1, $2, $3, $4, $5, $6)";
const std::string kMuzakkiSelect =
    "SELECT id, name, jenis_kelamin, jumlah_tanggungan, phone, alamat, rt, rw, is_active, created_at FROM muzakki "
    "ORDER BY name ASC";
const std::string kMustahiqSelect =
    "SELECT id, name, ashnaf, address, description, created_at FROM mustahiq ORDER BY name ASC";

const std::string& entry_insert(Book book) {
  static const std::string receipts =
      "INSERT OR REPLACE INTO zakat_receipts\n"
      "                                    (id, transaction_no, effective_date, donatur_name, category, amount, notes, "
      "status, created_at)\n"
      "                                    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
  static const std::string distributions =
      "INSERT OR REPLACE INTO zakat_distributions\n"
      "                                    (id, transaction_no, effective_date, mustahiq_name, category, amount, notes, "
      "status, created_at)\n"
      "                                    VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)";
  return book == Book::Receipts ? receipts : distributions;
}

std::string entry_select(Book book, bool ascending) {
  // The direction is one of two fixed words; nothing from the caller reaches the statement text.
  const char* direction = ascending ? "ASC" : "DESC";
  const bool receipts = book == Book::Receipts;
  return std::string("SELECT id, transaction_no, effective_date, ") + party_key(book) +
         ", category, amount, notes, status, created_at\n"
         "         FROM " +
         (receipts ? "zakat_receipts" : "zakat_distributions") +
         "\n"
         "         WHERE status != 'voided' OR status IS NULL\n"
         "         ORDER BY effective_date " +
         direction + ", created_at DESC";
}

}  // namespace sorvek::zakat
