// The cash-book table, its seed and the shared helpers declared in kas.hpp.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <vector>

#include "kas.hpp"

namespace sorvek::devserver {

namespace {

// The position of each name is a contract with kas_entry_json, which reads columns by number from
// 0 (id) to 19 (deleted_at). A column inserted in the middle shifts all later numbers, so both
// must change together.
constexpr const char* kEntryColumns =
    "id, type, category, amount, payment_method, notes, donatur_id, donatur_name, tromol_box_id, "
    "tromol_box_name, created_by, creator_name, verified_at, verified_by, verifier_name, status, "
    "effective_date, created_at, updated_at, deleted_at";

// A reference {id, name}, drawn when the name is known.
json ref_json(const Stmt& q, int id_col, int name_col) {
  // The name decides, not the id: an entry with an id but no name shows null here, while its id
  // still appears in the flat field beside it.
  if (q.is_null(name_col)) return nullptr;
  // A name stored without an id, such as a donor known by name alone, gets "" as its id.
  return json{{"id", q.opt_text(id_col).value_or("")}, {"name", q.text(name_col)}};
}

// One sample entry, dated relative to the moment of seeding so that the cash book has recent
// months to show whenever it is created.
struct KasSeed {
  int days_ago;
  // Hour of the day in UTC; the minutes are derived from days_ago.
  int hour;
  const char* type;
  const char* category;
  double amount;
  const char* payment_method;
  const char* notes;
  // When true, seed_kas_entries marks the entry as checked one day after it was recorded;
  // otherwise it stays pending.
  bool verified;
  bool by_treasurer;  // else recorded by the administrator
  // Asks for a donor from the muzakki table. If that table is empty, the entry is filed without
  // one.
  bool with_donor;
};

// Oldest first. Every category appears, both kinds, some verified, more than one page.
constexpr std::array<KasSeed, 30> kKasSeed{{
    {178, 9, "in", "infaq", 1'250'000, "tunai", "Infaq Jumat pekan pertama", true, true, false},
    {172, 10, "out", "operasional", 450'000, "transfer", "Bayar listrik dan air", true, true, false},
    {165, 8, "in", "zakat_maal", 5'000'000, "transfer", "Zakat maal Hamba Allah", true, false, true},
    {158, 13, "out", "gaji", 2'000'000, "transfer", "Honor marbot bulan ini", true, true, false},
    {151, 9, "in", "infaq_tromol", 875'000, "tunai", "Setoran kotak tromol utama", true, true, false},
    {144, 11, "in", "zakat_fitrah", 1'350'000, "tunai", "Zakat fitrah keluarga", true, true, true},
    {137, 15, "out", "lainnya", 300'000, "tunai", "Konsumsi rapat pengurus", true, false, false},
    {130, 9, "in", "infaq", 2'100'000, "qris", "Infaq pembangunan tempat wudhu", true, true, false},
    {123, 10, "out", "operasional", 520'000, "transfer", "Bayar listrik dan air", true, true, false},
    {116, 14, "in", "infaq_tromol", 640'000, "tunai", "Setoran kotak tromol teras", true, true, false},
    {109, 8, "out", "gaji", 2'000'000, "transfer", "Honor marbot bulan ini", true, true, false},
    {102, 9, "in", "zakat_maal", 3'750'000, "transfer", "Zakat maal pedagang pasar", true, false, true},
    {95, 16, "out", "lainnya", 150'000, "tunai", "Beli sapu dan alat kebersihan", true, true, false},
    {88, 9, "in", "infaq", 980'000, "tunai", "Infaq Jumat", true, true, false},
    {81, 10, "out", "operasional", 610'000, "transfer", "Bayar listrik dan air", true, true, false},
    {74, 13, "in", "zakat_fitrah", 900'000, "tunai", "Zakat fitrah warga RT 003", true, true, true},
    {67, 9, "in", "infaq_tromol", 1'120'000, "qris", "Infaq tromol QRIS", true, true, false},
    {60, 8, "out", "gaji", 2'000'000, "transfer", "Honor marbot bulan ini", true, false, false},
    {53, 11, "in", "infaq", 1'500'000, "qris", "Infaq santunan anak yatim", true, true, false},
    {46, 15, "out", "lainnya", 750'000, "tunai", "Santunan anak yatim", true, true, false},
    {39, 9, "in", "zakat_maal", 2'500'000, "transfer", "Zakat maal Hamba Allah", false, true, true},
    {32, 10, "out", "operasional", 580'000, "transfer", "Bayar listrik dan air", true, true, false},
    {25, 9, "in", "infaq_tromol", 705'000, "tunai", "Setoran kotak tromol utama", false, true, false},
    {20, 14, "in", "infaq", 1'050'000, "tunai", "Infaq Jumat", false, true, false},
    {15, 8, "out", "gaji", 2'000'000, "transfer", "Honor marbot bulan ini", false, true, false},
    {11, 10, "in", "zakat_fitrah", 450'000, "tunai", "Zakat fitrah susulan", false, false, true},
    {8, 13, "out", "operasional", 275'000, "tunai", "Servis pengeras suara", false, true, false},
    {5, 9, "in", "infaq", 2'300'000, "transfer", "Infaq renovasi atap", false, true, false},
    {3, 16, "out", "lainnya", 120'000, "tunai", "Beli galon air minum", false, true, false},
    {1, 9, "in", "infaq_tromol", 430'000, "tunai", "Setoran kotak tromol teras", false, true, false},
}};

}  // namespace

// Each type has its own list, so "gaji" fits "out" but not "in", and an unknown type fits nothing.
// The lambda is generic because the two arrays differ in length and therefore in type.
bool kas_category_fits(std::string_view type, std::string_view category) {
  auto in = [&](const auto& list) { return std::find(std::begin(list), std::end(list), category) != std::end(list); };
  if (type == "in") return in(kKasIncomeCategories);
  if (type == "out") return in(kKasExpenseCategories);
  return false;
}

// Takes the time as an argument so that the seed can file entries in the past. The verification
// columns and deleted_at are left out and start as NULL, which makes the new row visible to
// find_kas_entry at once.
std::string insert_kas_entry(Db& db, const KasEntryInput& e, const StaffUser& creator, std::int64_t now) {
  std::string id = new_id();
  std::string stamp = format_timestamp(now);
  // ?14 fills both created_at and updated_at, so a fresh entry has equal stamps. ?13 is the date
  // of the same moment, which decides the month the entry counts in.
  db.prepare(
        "INSERT INTO kas_entries (id, type, category, amount, payment_method, notes, donatur_id, "
        "donatur_name, tromol_box_id, tromol_box_name, created_by, creator_name, status, "
        "effective_date, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "?10, ?11, ?12, 'pending', ?13, ?14, ?14)")
      .bind_all(id, e.type, e.category, e.amount, e.payment_method, e.notes, e.donatur_id, e.donatur_name,
                e.tromol_box_id, e.tromol_box_name, creator.id, creator.name, format_date(now), stamp)
      .run();
  return id;
}

// Expects a row selected with kEntryColumns and reads it by position. Each reference pairs an id
// column with the name column after it: 6 and 7, 8 and 9, 10 and 11, 13 and 14. The names appear
// only inside these nested objects.
json kas_entry_json(const Stmt& q) {
  return json{{"id", q.text(0)},
              {"type", q.text(1)},
              {"category", q.text(2)},
              {"amount", q.real(3)},
              {"payment_method", opt_json(q.opt_text(4))},
              {"notes", opt_json(q.opt_text(5))},
              {"donatur_id", opt_json(q.opt_text(6))},
              {"donatur", ref_json(q, 6, 7)},
              {"tromol_box_id", opt_json(q.opt_text(8))},
              {"tromol_box", ref_json(q, 8, 9)},
              {"created_by", opt_json(q.opt_text(10))},
              {"user", ref_json(q, 10, 11)},
              {"verified_at", opt_json(q.opt_text(12))},
              {"verified_by", opt_json(q.opt_text(13))},
              {"verifier", ref_json(q, 13, 14)},
              {"status", opt_json(q.opt_text(15))},
              {"effective_date", opt_json(q.opt_text(16))},
              {"created_at", opt_json(q.opt_text(17))},
              {"updated_at", opt_json(q.opt_text(18))},
              {"deleted_at", opt_json(q.opt_text(19))}};
}

std::string kas_entry_columns() { return kEntryColumns; }

// The filter on deleted_at makes a deleted entry look the same as an unknown id, which is why the
// verify route answers 404 for both.
std::optional<json> find_kas_entry(Db& db, const std::string& id) {
  auto q =
      db.prepare(std::string("SELECT ") + kEntryColumns + " FROM kas_entries WHERE id = ?1 AND deleted_at IS NULL");
  q.bind_all(id);
  if (!q.step()) return std::nullopt;
  return kas_entry_json(q);
}

// Checks length and digits before converting, so signs, spaces and empty texts are refused and the
// value cannot overflow an int. "7" and "07" both give 7; "13" passes the digit test but fails the
// range, and a year such as "24" fails on length.
std::optional<MonthYear> parse_month_year(std::string_view month, std::string_view year) {
  auto number = [](std::string_view text, std::size_t min_digits, std::size_t max_digits, int& out) {
    if (text.size() < min_digits || text.size() > max_digits) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    // The result needs no check, because the text is known to be one to four digits. from_chars
    // takes the end pointer, so the view need not end in a null byte.
    std::from_chars(text.data(), text.data() + text.size(), out);
    return true;
  };
  MonthYear when;
  if (!number(month, 1, 2, when.month) || when.month < 1 || when.month > 12) return std::nullopt;
  if (!number(year, 4, 4, when.year)) return std::nullopt;
  return when;
}

// Works on the half-open span from the first of the month up to, but not including, the first of
// the next, so the month's length never matters. December 2024 gives "2024-12-01" and
// "2025-01-01". Zero-padded dates sort as text in calendar order, so plain string comparison is
// enough.
json kas_month_summary(Db& db, MonthYear when) {
  char first[32], next[32];
  std::snprintf(first, sizeof first, "%04d-%02d-01", when.year, when.month);
  int next_month = when.month == 12 ? 1 : when.month + 1;
  int next_year = when.month == 12 ? when.year + 1 : when.year;
  std::snprintf(next, sizeof next, "%04d-%02d-01", next_year, next_month);
  // WHERE cuts off at the end of the month, and only the first two sums also demand a date within
  // it. The third runs over the whole past: with 500 carried over, 300 in and 100 out this month,
  // the month's result is 200 and the total balance 700. Pending entries count like verified ones.
  // COALESCE turns the NULL of an empty sum into 0.
  auto q = db.prepare(
      "SELECT "
      "COALESCE(SUM(CASE WHEN type = 'in' AND effective_date >= ?1 THEN amount END), 0), "
      "COALESCE(SUM(CASE WHEN type = 'out' AND effective_date >= ?1 THEN amount END), 0), "
      "COALESCE(SUM(CASE WHEN type = 'in' THEN amount ELSE -amount END), 0) "
      "FROM kas_entries WHERE deleted_at IS NULL AND effective_date < ?2");
  q.bind_all(std::string(first), std::string(next));
  q.step();
  double income = q.real(0), expense = q.real(1);
  return json{{"pemasukan_bulan_ini", income},
              {"pengeluaran_bulan_ini", expense},
              {"saldo_akhir_bulan", income - expense},
              {"saldo_total_kas", q.real(2)}};
}

// IF NOT EXISTS leaves a table that is already there untouched, so an edited column list takes
// effect only in a database without it. The CHECK on type matters to kas_month_summary, which
// subtracts every entry that is not "in".
void create_kas_schema(Db& db) {
  db.exec(R"sql(
    CREATE TABLE IF NOT EXISTS kas_entries (
      id TEXT PRIMARY KEY,
      type TEXT NOT NULL CHECK (type IN ('in', 'out')),
      category TEXT NOT NULL,
      amount REAL NOT NULL,
      payment_method TEXT,
      notes TEXT,
      donatur_id TEXT,
      donatur_name TEXT,
      tromol_box_id TEXT,
      tromol_box_name TEXT,
      created_by TEXT,
      creator_name TEXT,
      verified_at TEXT,
      verified_by TEXT,
      verifier_name TEXT,
      status TEXT NOT NULL DEFAULT 'pending',
      effective_date TEXT NOT NULL,
      created_at TEXT NOT NULL,
      updated_at TEXT NOT NULL,
      deleted_at TEXT
    );
  )sql");
}

// Files the sample entries through insert_kas_entry, so they take the same path as real ones. It
// does not look for existing rows, and a second call would add the whole set again.
void seed_kas_entries(Db& db, std::int64_t now) {
  // Up to six payers as id and name, oldest first, handed out in turn below.
  std::vector<std::pair<std::string, std::string>> donors;
  auto payers = db.prepare("SELECT id, name FROM muzakki ORDER BY created_at, rowid LIMIT 6");
  while (payers.step()) donors.emplace_back(payers.text(0), payers.text(1));

  // Both ids and names are written into the entries as they stand here, so they have to agree with
  // the seeded staff accounts. Only id and name are used.
  const StaffUser admin{"1", "Ahmad Fauzi", "", "super_admin"};
  const StaffUser treasurer{"2", "Siti Rahmawati", "", "bendahara"};
  std::size_t donor = 0;
  for (const auto& s : kKasSeed) {
    std::int64_t when = now - s.days_ago * kDay;
    // Whole hours of that day, so the list shows plausible office times.
    const std::int64_t minute = s.days_ago * 7 % 60;
    // Taking off the remainder of kDay goes back to midnight UTC, then hour and minute are added.
    // For the first row, 178 * 7 % 60 is 46, so the entry is stamped 09:46.
    when = when - when % kDay + std::int64_t{s.hour} * 3600 + minute * 60;
    // Filled by position, so the order must follow the fields of KasEntryInput. The last four
    // empty values are the donor and charity-box pairs.
    KasEntryInput in{s.type, s.category, s.amount, s.payment_method, s.notes, {}, {}, {}, {}};
    if (s.with_donor && !donors.empty()) {
      // The remainder wraps around: with four payers, the fifth entry that wants a donor gets the
      // first payer again.
      const auto& [id, name] = donors[donor++ % donors.size()];
      in.donatur_id = id;
      in.donatur_name = name;
    }
    const StaffUser& by = s.by_treasurer ? treasurer : admin;
    std::string id = insert_kas_entry(db, in, by, when);
    if (s.verified) {
      // The other treasurer checks it a day later.
      const StaffUser& checker = s.by_treasurer ? admin : treasurer;
      // The most recent verified sample is 32 days old, so adding a day never puts a check in the
      // future.
      std::string stamp = format_timestamp(when + kDay);
      // insert_kas_entry files every entry as pending, so verification is a second step here. It
      // also moves updated_at to the time of the check, as the verify route does.
      db.prepare(
            "UPDATE kas_entries SET verified_at = ?1, verified_by = ?2, verifier_name = ?3, "
            "status = 'verified', updated_at = ?1 WHERE id = ?4")
          .bind_all(stamp, checker.id, checker.name, id)
          .run();
    }
  }
}

}  // namespace sorvek::devserver
