/*
 * Defines how cash-book entries and monthly figures are read, and the SQL that keeps entries in
 * the cache. The entry's field table is the single source for the column lists of both the insert
 * and the select, so a changed field reaches both. is_cacheable screens an entry before it is
 * stored, while the two updates touch single rows by id.
 */
#include "kas/records.h"

namespace sorvek::kas {

namespace {

using road::any;
using road::kShortArrayOk;
using road::opt_f64;
using road::opt_text;
using road::ref;
using road::text;

// Tests the kind only: an empty string passes, since NOT NULL refuses just null.
bool has_text(const json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string();
}

}  // namespace

// Nearly every field is optional here, so an incomplete entry can still be answered; is_cacheable
// applies the stricter demands of the cache afterwards.
const road::RecordTable& transaction_record() {
  // Declaration order is the order of the array form and of the cache columns.
  static const road::RecordTable table("struct KasTransaction",
                                       {text("id"),
                                        opt_text("type"),
                                        opt_text("category"),
                                        opt_f64("amount"),
                                        opt_text("payment_method"),
                                        opt_text("notes"),
                                        opt_text("donatur_id"),
                                        ref("donatur", "struct DonaturInfo", "donatur_name", "donatur_id"),
                                        opt_text("tromol_box_id"),
                                        ref("tromol_box", "struct TromolBoxInfo", "tromol_box_name", "tromol_box_id"),
                                        opt_text("created_by"),
                                        ref("user", "struct UserInfo", "creator_name", "created_by"),
                                        opt_text("verified_at").datetime(),
                                        opt_text("verified_by"),
                                        ref("verifier", "struct UserInfo", "verifier_name", "verified_by"),
                                        opt_text("status"),
                                        opt_text("effective_date").datetime(),
                                        opt_text("created_at").datetime(),
                                        opt_text("updated_at").datetime(),
                                        opt_text("deleted_at").datetime()},
                                       kShortArrayOk);
  return table;
}

// With any(), a figure may be of whatever kind, but its key must be present; get_kas_summary turns
// a failed read into its parsing error.
const road::RecordTable& summary_record() {
  static const road::RecordTable table("struct KasSummary",
                                       {any("pemasukan_bulan_ini").required(), any("pengeluaran_bulan_ini").required(),
                                        any("saldo_akhir_bulan").required(), any("saldo_total_kas").required()});
  return table;
}

// An amount of 0 passes, but "0" as text or null does not. The kind of id is checked before
// get_ref, which needs a string.
bool is_cacheable(const json& entry) {
  if (!entry.is_object()) return false;
  auto id = entry.find("id");
  if (id == entry.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) return false;
  auto amount = entry.find("amount");
  return has_text(entry, "type") && has_text(entry, "category") && has_text(entry, "created_by") &&
         amount != entry.end() && amount->is_number();
}

// Columns and placeholders come from the same table, so they match in number and order. Replacing
// the whole row also overwrites deleted_at, which is how a server page brings back an entry marked
// deleted.
const std::string& transaction_insert() {
  static const std::string pad(32, ' ');
  static const std::string sql = "INSERT OR REPLACE INTO kas_transactions \n" + pad + "(" +
                                 transaction_record().columns() + ") \n" + pad + "VALUES (" +
                                 transaction_record().placeholders() + ")";
  return sql;
}

// Naming the columns in table order, not with "*", keeps the result independent of the order in
// which the database declares them.
const std::string& transaction_select() {
  static const std::string sql = "SELECT " + transaction_record().columns() +
                                 " FROM kas_transactions WHERE deleted_at IS NULL ORDER BY created_at DESC";
  return sql;
}

// cache_verification binds its values in this order; a missing verifier is bound as null and
// clears the stored name.
const char* const kVerifyUpdate =
    "UPDATE kas_transactions SET verified_at = $1, verified_by = $2, verifier_name = $3 WHERE id = $4";
// Sets only the mark that transaction_select filters on; the row's other columns stay.
const char* const kDeleteMark = "UPDATE kas_transactions SET deleted_at = $1 WHERE id = $2";

}  // namespace sorvek::kas
