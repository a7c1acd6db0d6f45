// Demo data of a fresh stand-in database: the four staff accounts, a small, plausible zakat
// book and half a year of the cash book. Everything is derived from fixed lists so two fresh seeds
// look alike (only ids differ).
#include <array>
#include <cstdio>
#include <vector>

#include "kas.hpp"
#include "records.hpp"
#include "store.hpp"

namespace sorvek::devserver {

namespace {

// The members point at string literals, which live for the whole run, so the rows can sit in a
// constexpr array and be bound without copying them first.
struct StaffSeed {
  const char* id;
  const char* name;
  const char* email;
  const char* role;
};

// The password of every demo account; README.md lists the accounts.
constexpr const char* kDemoPassword = "sorvek123";

// Ids are fixed here, while accounts added through create_staff get a new_id. Addresses must be
// written in lower case: email_field lowers what users type, and email_taken compares the stored
// text exactly.
constexpr std::array<StaffSeed, 4> kStaff{{
    {"1", "Ahmad Fauzi", "admin@sorvek.test", "super_admin"},
    {"2", "Siti Rahmawati", "bendahara@sorvek.test", "bendahara"},
    {"3", "Budi Santoso", "sekretaris@sorvek.test", "sekretaris"},
    {"4", "Dewi Lestari", "zakat@sorvek.test", "petugas_zakat"},
}};

struct PayerSeed {
  const char* name;
  const char* gender;
};

// A row's position decides more than its order: phone, address, dependants and the active flag are
// all computed from the index in seed_demo_data. Inserting a name in the middle therefore changes
// the data of those after it.
constexpr std::array<PayerSeed, 24> kPayers{{
    {"Ahmad Hidayat", "L"},     {"Siti Nurhaliza", "P"},      {"Muhammad Rizki", "L"},    {"Nur Aisyah", "P"},
    {"Hendra Wijaya", "L"},     {"Fatimah Azzahra", "P"},     {"Agus Salim", "L"},        {"Rina Marlina", "P"},
    {"Joko Susilo", "L"},       {"Dewi Sartika", "P"},        {"Bambang Pamungkas", "L"}, {"Yusuf Maulana", "L"},
    {"Lina Kartika", "P"},      {"Rahmat Hidayatullah", "L"}, {"Sri Wahyuni", "P"},       {"Andi Pratama", "L"},
    {"Indah Permatasari", "P"}, {"Taufik Hidayat", "L"},      {"Wulan Sari", "P"},        {"Dedi Kurniawan", "L"},
    {"Ratna Dewi", "P"},        {"Imam Syafi'i", "L"},        {"Putri Ramadhani", "P"},   {"Hasan Basri", "L"},
}};

constexpr std::array<const char*, 8> kStreets{
    "Jl. Melati",  "Jl. Mawar",   "Jl. Kenanga", "Jl. Flamboyan",
    "Jl. Cempaka", "Jl. Anggrek", "Jl. Dahlia",  "Jl. Teratai",
};

struct RecipientSeed {
  const char* name;
  const char* ashnaf;
  const char* description;
};

// A nullptr description is allowed and ends up as a missing value in the nullable description
// column. Name and ashnaf are NOT NULL in the schema, so they need a text in each row.
constexpr std::array<RecipientSeed, 14> kRecipients{{
    {"Sumarni", "fakir", "Lansia, tinggal sendiri"},
    {"Karyo", "miskin", "Buruh harian lepas"},
    {"Ustadz Mahmud", "amil", "Pengurus zakat masjid"},
    {"Kevin Santoso", "mualaf", "Mualaf sejak 2023"},
    {"Parman", "gharim", "Terlilit utang biaya berobat"},
    {"Ali Akbar", "fisabilillah", "Guru ngaji TPA"},
    {"Rudi Hartono", "ibnusabil", "Musafir kehabisan bekal"},
    {"Tukiyem", "fakir", "Janda, tiga anak"},
    {"Slamet Riyadi", "miskin", "Pedagang kecil"},
    {"Aminah", "miskin", nullptr},
    {"Juminten", "fakir", "Sakit menahun"},
    {"Rohmat", "riqab", "Pekerja terjerat kontrak"},
    {"Ujang Supriatna", "miskin", "Petani penggarap"},
    {"Nining Suryani", "gharim", nullptr},
}};

}  // namespace

// Needs the tables of create_schema and an initialised libsodium, both of which Store's
// constructor provides first. Payers and recipients are inserted before receipts and
// distributions, because those take their ids and names from the lists collected on the way.
void seed_demo_data(Db& db, std::int64_t now, bool fast_hash) {
  auto staff = db.prepare("INSERT INTO staff (id, name, email, role, password_hash) VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const auto& s : kStaff) {
    // Hashing runs once per account rather than once for all: each call draws its own salt, so the
    // four stored hashes differ although the password is the same.
    staff.bind_all(s.id, s.name, s.email, s.role, hash_password(kDemoPassword, fast_hash)).run();
    // The statement is reused for the next row; reset rewinds it and clears the old bindings,
    // without which it could not be bound again.
    staff.reset();
  }

  // Older records first, so that "newest" sorts the later ones on top.
  std::int64_t base = now - 90 * kDay;

  // Id and name of the active payers only. Indexes 8 and 17 are inactive, so 22 of the 24 rows
  // land here and no demo receipt names an inactive payer.
  std::vector<std::pair<std::string, std::string>> payers;
  auto payer = db.prepare(
      "INSERT INTO muzakki (id, name, jenis_kelamin, jumlah_tanggungan, phone, alamat, rt, rw, "
      "is_active, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  for (std::size_t i = 0; i < kPayers.size(); ++i) {
    char phone[16], alamat[64], rt[4], rw[4];
    // Twelve digits plus the terminator fit the 16 bytes: index 0 gives 081231570000 and index 23
    // gives 081231752137. The step of 7919 keeps the numbers distinct.
    std::snprintf(phone, sizeof phone, "0812%08zu", 31570000 + i * 7919);
    std::snprintf(alamat, sizeof alamat, "%s No. %zu", kStreets[i % kStreets.size()], 3 + i * 2);
    // Three digits and the terminator fill the 4 bytes exactly. Index 7 gives rt 002 (1 + 7 % 6)
    // and rw 002 (1 + 7 % 3).
    std::snprintf(rt, sizeof rt, "%03zu", 1 + i % 6);
    std::snprintf(rw, sizeof rw, "%03zu", 1 + i % 3);
    std::string id = new_id();
    payer
        .bind_all(id, kPayers[i].name, kPayers[i].gender, static_cast<int>(i % 5), phone, alamat, rt, rw, i % 9 != 8,
                  format_timestamp(base + static_cast<std::int64_t>(i) * 3600))
        .run();
    payer.reset();
    if (i % 9 != 8) payers.emplace_back(id, kPayers[i].name);
  }

  std::vector<std::pair<std::string, std::string>> recipients;
  auto recipient = db.prepare(
      "INSERT INTO mustahiq (id, name, ashnaf, address, description, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  for (std::size_t i = 0; i < kRecipients.size(); ++i) {
    char address[64];
    std::snprintf(address, sizeof address, "Kp. Sukamaju RT %03zu/RW %03zu", 1 + i % 5, 1 + i % 2);
    std::string id = new_id();
    // The optional keeps a missing description apart from an empty one; building a std::string
    // from the nullptr directly would be undefined behaviour.
    std::optional<std::string> description;
    if (kRecipients[i].description) description = kRecipients[i].description;
    recipient
        .bind_all(id, kRecipients[i].name, kRecipients[i].ashnaf, address, description,
                  format_timestamp(base + static_cast<std::int64_t>(i) * 5400))
        .run();
    recipient.reset();
    recipients.emplace_back(id, kRecipients[i].name);
  }

  auto receipt = db.prepare(
      "INSERT INTO zakat_receipts (id, transaction_no, effective_date, contact_id, donatur_name, "
      "category, amount, jiwa, nominal_per_jiwa, wealth, payment_channel_id, notes, status, "
      "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 'valid', ?13)");
  for (std::size_t i = 0; i < 20; ++i) {
    // Receipts lie three days apart, from 60 days back (i = 0) to 3 days back (i = 19), each moved
    // on by nine hours. The unsigned 60 - i * 3 stays positive only while i is below 20, so more
    // rows need a larger start.
    std::int64_t when = now - static_cast<std::int64_t>(60 - i * 3) * kDay + std::int64_t{9} * 3600;
    std::string date = format_date(when);
    // A step of 5 through 22 payers shares no factor with 22, so the 20 receipts go to 20
    // different payers; i = 5 takes entry 25 % 22 = 3.
    const auto& [contact, name] = payers[(i * 5) % payers.size()];
    // Two of three receipts are counted per head, the third by wealth. For i = 3, 4 heads at
    // 45,000 make 180,000; for i = 2, a wealth of 35,000,000 at 2.5% makes 875,000. The optionals
    // of the other kind stay empty.
    bool fitrah = i % 3 != 2;
    std::optional<double> jiwa, per_jiwa, wealth;
    double amount;
    if (fitrah) {
      jiwa = static_cast<double>(1 + i % 5);
      per_jiwa = 45000.0;
      amount = *jiwa * *per_jiwa;
    } else {
      wealth = 20'000'000.0 + static_cast<double>(i) * 7'500'000.0;
      amount = *wealth * 0.025;
    }
    std::optional<std::string> notes;
    if (i % 4 == 0) notes = "Dititipkan melalui amil";
    receipt
        .bind_all(new_id(), next_transaction_no(db, "zakat_receipts", "PNR", date), date, contact, name,
                  fitrah ? "zakat_fitrah" : "zakat_maal", amount, jiwa, per_jiwa, wealth, std::to_string(1 + i % 3),
                  notes, format_timestamp(when))
        .run();
    receipt.reset();
  }

  auto distribution = db.prepare(
      "INSERT INTO zakat_distributions (id, transaction_no, effective_date, mustahiq_profile_id, "
      "mustahiq_name, category, amount, payment_channel_id, notes, status, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'valid', ?10)");
  for (std::size_t i = 0; i < 10; ++i) {
    // Same pattern as the receipts, from 30 days back to 3, with 30 - i * 3 positive only for i up
    // to 9.
    std::int64_t when = now - static_cast<std::int64_t>(30 - i * 3) * kDay + std::int64_t{14} * 3600;
    std::string date = format_date(when);
    const auto& [id, name] = recipients[i % recipients.size()];
    bool fitrah = i % 2 == 0;
    // Even rows are 135,000, the value of three heads at the receipts' 45,000; odd rows climb from
    // 600,000 (i = 1) to 1,400,000 (i = 9).
    double amount = fitrah ? 135000.0 : 500000.0 + static_cast<double>(i) * 100000.0;
    std::optional<std::string> notes;
    if (i % 3 == 0) notes = "Bantuan sembako";
    distribution
        .bind_all(new_id(), next_transaction_no(db, "zakat_distributions", "PYL", date), date, id, name,
                  fitrah ? "zakat_fitrah" : "zakat_maal", amount, std::to_string(1 + i % 3), notes,
                  format_timestamp(when))
        .run();
    distribution.reset();
  }

  seed_kas_entries(db, now);
  seed_records(db, now);
}

}  // namespace sorvek::devserver
