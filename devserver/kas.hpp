// The cash book of the stand-in server: the table `kas_entries`, its seed, and the helpers other
// route files use to file an entry (a charity-box count) or read the month's figures.
//
// Table kas_entries (times UTC "YYYY-MM-DD HH:MM:SS", effective_date "YYYY-MM-DD"):
//   id TEXT PRIMARY KEY, type 'in' | 'out', category, amount REAL (rupiah), payment_method,
//   notes, donatur_id, donatur_name, tromol_box_id, tromol_box_name, created_by, creator_name,
//   verified_at, verified_by, verifier_name, status 'pending' | 'verified', effective_date,
//   created_at, updated_at, deleted_at (set by a delete; such rows are left out everywhere).
// Names are kept beside the ids, so an entry still shows who recorded it after that account is
// gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http.hpp"
#include "routes.hpp"
#include "store.hpp"

namespace sorvek::devserver {

inline constexpr std::string_view kKasIncomeCategories[] = {"zakat_fitrah", "zakat_maal", "infaq", "infaq_tromol"};
inline constexpr std::string_view kKasExpenseCategories[] = {"operasional", "gaji", "lainnya"};

// True when `category` belongs to entries of `type` ("in" or "out").
bool kas_category_fits(std::string_view type, std::string_view category);

struct KasEntryInput {
  std::string type;      // "in" or "out"
  std::string category;  // one of the type's categories
  double amount = 0;     // rupiah, 1 to 999999999
  std::string payment_method = "tunai";
  std::optional<std::string> notes;
  std::optional<std::string> donatur_id, donatur_name;
  std::optional<std::string> tromol_box_id, tromol_box_name;
};

// Files a new, unverified entry recorded by `creator` at `now` (unix seconds) and answers its id.
// The input is taken as checked: callers validate first.
std::string insert_kas_entry(Db& db, const KasEntryInput& entry, const StaffUser& creator, std::int64_t now);

// The entry as the cash-book list shows it (every field, the nested {id, name} references or
// null), or nothing for an unknown or deleted id.
std::optional<json> find_kas_entry(Db& db, const std::string& id);

// The columns of kas_entries in table order, and one row of them (selected in that order) as the
// list shows it.
std::string kas_entry_columns();
json kas_entry_json(const Stmt& row);

// Month and year as the pages send them: month 1 to 12 with one or two digits, a four-digit year.
struct MonthYear {
  int month = 0;
  int year = 0;
};
std::optional<MonthYear> parse_month_year(std::string_view month, std::string_view year);

// {pemasukan_bulan_ini, pengeluaran_bulan_ini, saldo_akhir_bulan (the month's income minus its
// expense), saldo_total_kas (the balance of every entry up to the month's end)} as numbers.
json kas_month_summary(Db& db, MonthYear when);

void create_kas_schema(Db& db);
// About thirty entries over the six months before `now`; needs the staff and payer seeds first.
void seed_kas_entries(Db& db, std::int64_t now);

void register_kas_routes(httplib::Server& server, Context& ctx);

}  // namespace sorvek::devserver
