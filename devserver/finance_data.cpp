// Tables and demo data of the mosque settings and the charity boxes (tromol).
#include <array>

#include "store.hpp"

namespace sorvek::devserver {

namespace {

struct BoxSeed {
  const char* name;
  const char* qr_code;
  const char* location;  // null: not placed yet
  const char* status;
  const char* kind;  // "fisik" (a physical box) or "qris" (a payment code)
  int age_days;
};

// One QRIS code, one box without a place, and the first main box, taken out of use when the
// present one of the same name replaced it (so the date order shows among equal names).
constexpr std::array<BoxSeed, 5> kBoxes{{
    {"Kotak Amal Utama", "TRM-001", "Pintu Masuk Utama", "active", "fisik", 400},
    {"Kotak Jumat", "TRM-002", "Serambi Masjid", "active", "fisik", 380},
    {"QRIS Infaq Digital", "QRIS-ID-0001", "Papan Informasi Masjid", "active", "qris", 200},
    {"Kotak Tromol Keliling", "TRM-004", nullptr, "active", "fisik", 90},
    {"Kotak Amal Utama", "TRM-005", "Gudang Belakang", "inactive", "fisik", 900},
}};

}  // namespace

namespace {

void create_finance_schema(Db& db) {
  db.exec(R"sql(
    CREATE TABLE mosque_settings (
      id INTEGER PRIMARY KEY CHECK (id = 1),
      masjid_name TEXT NOT NULL,
      masjid_address TEXT NOT NULL,
      contact_phone TEXT NOT NULL,
      zakat_fitrah_amount TEXT NOT NULL,
      updated_at TEXT NOT NULL
    );
    CREATE TABLE tromol_boxes (
      id TEXT PRIMARY KEY,
      name TEXT NOT NULL,
      qr_code TEXT NOT NULL UNIQUE,
      location TEXT,
      status TEXT NOT NULL DEFAULT 'active',
      kind TEXT NOT NULL DEFAULT 'fisik',
      created_at TEXT NOT NULL
    );
  )sql");
}

void seed_finance_data(Db& db, std::int64_t now) {
  db.prepare(
        "INSERT INTO mosque_settings (id, masjid_name, masjid_address, contact_phone, "
        "zakat_fitrah_amount, updated_at) VALUES (1, ?1, ?2, ?3, ?4, ?5)")
      .bind_all("Masjid Al-Ikhlas", "Jl. Merdeka No. 17, Kelurahan Sukamaju, Kota Bandung", "081234567890", "45000",
                format_timestamp(now - 30 * kDay))
      .run();

  auto box = db.prepare(
      "INSERT INTO tromol_boxes (id, name, qr_code, location, status, kind, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  for (const auto& b : kBoxes) {
    std::optional<std::string> location;
    if (b.location) location = b.location;
    box.bind_all(new_id(), b.name, b.qr_code, location, b.status, b.kind, format_timestamp(now - b.age_days * kDay))
        .run();
    box.reset();
  }
}

}  // namespace

void ensure_finance_data(Db& db, std::int64_t now) {
  auto exists = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'tromol_boxes'");
  exists.step();
  if (exists.int64(0) > 0) return;
  create_finance_schema(db);
  seed_finance_data(db, now);
}

}  // namespace sorvek::devserver
