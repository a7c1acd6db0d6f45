/*
 * Describes the zakat records field by field and builds the SQL for their cache tables from those
 * descriptions. Each insert and select takes its column list from the same RecordTable, so a
 * changed field reaches both statements, and the database table must have the matching column.
 * Records and statements are function-local statics made on first use and shared afterwards,
 * except entry_select, which builds its text on each call because the order varies.
 */
#include "zakat/records.h"

#include <limits>

namespace sorvek::zakat {

namespace {

using road::any;
using road::i32;
using road::kShortArrayOk;
using road::opt_f64;
using road::opt_text;
using road::RecordTable;
using road::text;

const char* party_key(Book book) { return book == Book::Receipts ? "donatur_name" : "mustahiq_name"; }
const char* entry_table(Book book) { return book == Book::Receipts ? "zakat_receipts" : "zakat_distributions"; }

// Both books share this one field list and differ only in the struct name and the party's key, so
// a field added here is added to both.
RecordTable make_entry(Book book) {
  return RecordTable(book == Book::Receipts ? "struct ZakatReceipt" : "struct ZakatDistribution",
                     {text("id"), opt_text("transaction_no"), opt_text("effective_date").datetime(),
                      opt_text(party_key(book)), opt_text("category"), opt_f64("amount"), opt_text("notes"),
                      opt_text("status"), opt_text("created_at").datetime()},
                     kShortArrayOk);
}

// "INSERT OR REPLACE INTO {table}\n{indent}({columns})\n{indent}VALUES ($1, …)"
std::string insert_statement(const std::string& table, const RecordTable& record, std::size_t indent) {
  const std::string pad(indent, ' ');
  // In SQLite a row that collides on a unique key is removed and written anew, so columns not
  // listed here don't keep their old values.
  return "INSERT OR REPLACE INTO " + table + "\n" + pad + "(" + record.columns() + ")\n" + pad + "VALUES (" +
         record.placeholders() + ")";
}

}  // namespace

const RecordTable& muzakki_record() {
  static const RecordTable table("struct Muzakki",
                                 {text("id"), text("name"), text("jenis_kelamin"), i32("jumlah_tanggungan"),
                                  opt_text("phone"), opt_text("alamat"), opt_text("rt"), opt_text("rw"),
                                  any("is_active")
                                      .bound_by([](const json& v) -> db::SqlValue { return is_active_column(v); })
                                      .read_by([](const db::SqlRow& row) -> Result<json> {
                                        // The column holds an integer and the answer is a bool: 1
                                        // or 5 reads as true, 0 or -1 as false.
                                        auto v = SORVEK_TRY(row.get_int("is_active"));
                                        return json(v > 0);
                                      }),
                                  opt_text("created_at").datetime()},
                                 kShortArrayOk);
  return table;
}

const RecordTable& mustahiq_record() {
  static const RecordTable table("struct Mustahiq",
                                 {text("id"), text("name"), text("ashnaf"), opt_text("address"),
                                  opt_text("description"), opt_text("created_at").datetime()},
                                 kShortArrayOk);
  return table;
}

const RecordTable& simple_muzakki_record() {
  static const RecordTable table("struct SimpleMuzakki", {text("id"), text("name")}, kShortArrayOk);
  return table;
}

const RecordTable& simple_mustahiq_record() {
  static const RecordTable table("struct SimpleMustahiq", {text("id"), text("name"), opt_text("ashnaf")},
                                 kShortArrayOk);
  return table;
}

// Both tables are built on the first call, whichever book it asks for; the references stay valid
// afterwards, so callers may keep their addresses.
const RecordTable& entry_record(Book book) {
  static const RecordTable receipts = make_entry(Book::Receipts);
  static const RecordTable distributions = make_entry(Book::Distributions);
  return book == Book::Receipts ? receipts : distributions;
}

std::int64_t is_active_column(const json& is_active) {
  if (is_active.is_boolean()) return is_active.get<bool>() ? 1 : 0;
  // nlohmann's is_number_integer is also true for unsigned values, so they are kept out here and
  // range-checked below.
  if (is_active.is_number_integer() && !is_active.is_number_unsigned()) return is_active.get<std::int64_t>();
  if (is_active.is_number_unsigned()) {
    auto u = is_active.get<std::uint64_t>();
    // A value above the int64 maximum, such as 2^63, doesn't fit and falls through to 1.
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
  }
  // null, texts, fractions and other kinds count as active; even 0.0 or "0" gives 1.
  return 1;
}

const std::string& muzakki_insert() {
  static const std::string sql = insert_statement("muzakki", muzakki_record(), 20);
  return sql;
}

const std::string& mustahiq_insert() {
  static const std::string sql = insert_statement("mustahiq", mustahiq_record(), 20);
  return sql;
}

const std::string& muzakki_select() {
  static const std::string sql = "SELECT " + muzakki_record().columns() + " FROM muzakki ORDER BY name ASC";
  return sql;
}

const std::string& mustahiq_select() {
  static const std::string sql = "SELECT " + mustahiq_record().columns() + " FROM mustahiq ORDER BY name ASC";
  return sql;
}

const std::string& entry_insert(Book book) {
  static const std::string receipts = insert_statement("zakat_receipts", entry_record(Book::Receipts), 36);
  static const std::string distributions =
      insert_statement("zakat_distributions", entry_record(Book::Distributions), 36);
  return book == Book::Receipts ? receipts : distributions;
}

std::string entry_select(Book book, bool ascending) {
  // The direction is one of two fixed words; nothing from the caller reaches the statement text.
  const char* direction = ascending ? "ASC" : "DESC";
  // NULL != 'voided' is NULL in SQL, so without the second condition entries with no status would
  // drop out. The direction applies to effective_date only: for equal dates the later created_at
  // comes first either way.
  return "SELECT " + entry_record(book).columns() + "\n         FROM " + entry_table(book) +
         "\n"
         "         WHERE status != 'voided' OR status IS NULL\n"
         "         ORDER BY effective_date " +
         direction + ", created_at DESC";
}

}  // namespace sorvek::zakat
