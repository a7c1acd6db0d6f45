// The inventory and agenda tables, and their demo rows: fifteen items over every category,
// condition and source (one without a code), and eight agenda entries placed around the seed
// time: two inside the next three days, one under way, some past, every type and status.
#include <array>
#include <cstdio>

#include "records.hpp"

namespace sorvek::devserver {

namespace {

// Location, source_details and notes may be null and pass through maybe() on the way to the table;
// the other pointers fill NOT NULL columns and must be set.
struct ItemSeed {
  const char* name;
  const char* category;
  int quantity;
  const char* condition;
  const char* location;  // nullptr: none
  const char* source;
  const char* source_details;
  const char* notes;
};

// Array order matters: seed_records numbers the codes and spaces the creation dates by index, and
// kUncodedItem points into it, so a row inserted before index 13 changes which item goes without a
// code. Ten rows are "baik", three "rusak_ringan" and two "rusak_berat", which makes 15 items, 10
// good and 5 broken.
constexpr std::array<ItemSeed, 15> kItems{{
    {"Karpet Sajadah Gulung", "aset", 24, "baik", "Ruang Utama", "wakaf", "Keluarga Bapak Harun", nullptr},
    {"Pengeras Suara (Speaker) Masjid", "aset", 4, "baik", "Menara", "beli", nullptr, "Dibeli dari kas masjid"},
    {"Mikrofon Nirkabel", "aset", 3, "rusak_ringan", "Mimbar", "beli", nullptr, "Satu unit baterainya lemah"},
    {"Kipas Angin Dinding", "aset", 12, "baik", "Ruang Utama", "hibah", "Ibu Hj. Mariam", nullptr},
    {"Mushaf Al-Qur'an", "aset", 80, "baik", "Rak Depan", "wakaf", "Jamaah Subuh", nullptr},
    {"Lemari Arsip Besi", "aset", 2, "rusak_berat", "Gudang Belakang", "beli", nullptr, "Pintu macet, perlu diganti"},
    {"Sound Mixer 8 Kanal", "aset", 1, "baik", "Ruang Operator", "beli", nullptr, nullptr},
    {"Jam Digital Waktu Sholat", "aset", 1, "rusak_ringan", "Dinding Mihrab", "hibah", "Remaja Masjid",
     "Tampilan tanggal sering salah"},
    {"Sapu dan Alat Kebersihan", "habis_pakai", 10, "baik", "Gudang Belakang", "beli", nullptr, nullptr},
    {"Sabun Cuci Tangan", "habis_pakai", 15, "baik", "Tempat Wudhu", "beli", nullptr, "Botol isi ulang 500 ml"},
    {"Kursi Lipat", "aset", 40, "baik", "Gudang Belakang", "hibah", "PT Sumber Rejeki", nullptr},
    {"Tenda Terop", "aset", 2, "rusak_ringan", "Gudang Belakang", "beli", nullptr, "Satu tiang bengkok"},
    {"Proyektor", "aset", 1, "rusak_berat", nullptr, "wakaf", "Bapak Slamet", "Lampu mati"},
    {"Kain Kafan", "habis_pakai", 20, "baik", "Lemari Jenazah", "wakaf", nullptr, nullptr},
    {"Keranda Jenazah", "aset", 1, "baik", "Garasi", "hibah", nullptr, nullptr},
}};

// The item at this index has no code, as items recorded before codes were kept.
constexpr std::size_t kUncodedItem = 13;

// Title, type and status fill NOT NULL columns; description, location and speaker_name may be
// null. A negative start lies in the past.
struct AgendaSeed {
  const char* title;
  const char* description;  // nullptr: none
  std::int64_t start;       // from the seed time, rounded down to the hour
  std::int64_t length;      // 0: no end time
  const char* location;
  const char* type;
  const char* speaker_name;
  const char* status;
};

// Status is fixed text, not worked out from the times, so the offsets have to agree with it. The
// "berlangsung" entry starts an hour before the rounded hour and lasts two: seeded at 10:40 it
// runs from 09:00 to 11:00, and it is still under way whatever the minute of seeding.
constexpr std::array<AgendaSeed, 8> kAgenda{{
    {"Kajian Rutin Ba'da Subuh", "Kajian kitab Riyadhus Shalihin bab adab", 1 * kDay, 1 * kHour, "Ruang Utama",
     "kajian", "Ustadz Hanif Maulana", "terjadwal"},
    {"Rapat Pengurus Bulanan", "Evaluasi program dan laporan kas bulan ini", 2 * kDay, 2 * kHour, "Ruang Sekretariat",
     "rapat", nullptr, "terjadwal"},
    {"Kajian Tafsir Al-Qur'an", "Tafsir surat Al-Kahfi", -1 * kHour, 2 * kHour, "Ruang Utama", "kajian",
     "Ustadzah Aisyah Rahma", "berlangsung"},
    {"Santunan Anak Yatim", "Pembagian santunan dan bingkisan", 7 * kDay, 3 * kHour, "Halaman Masjid",
     "kegiatan_sosial", nullptr, "terjadwal"},
    {"Pengajian Ibu-Ibu", nullptr, 14 * kDay, 0, nullptr, "lainnya", nullptr, "terjadwal"},
    {"Tabligh Akbar", "Ditunda karena cuaca", -3 * kDay, 3 * kHour, "Lapangan Desa", "kajian", "Ustadz Hanif Maulana",
     "batal"},
    {"Kerja Bakti Membersihkan Masjid", "Membersihkan karpet dan tempat wudhu", -10 * kDay, 4 * kHour, "Masjid",
     "kegiatan_sosial", nullptr, "selesai"},
    // Last month's meeting: one title twice, so the time order shows within it.
    {"Rapat Pengurus Bulanan", "Evaluasi program dan laporan kas bulan lalu", -28 * kDay, 2 * kHour,
     "Ruang Sekretariat", "rapat", nullptr, "selesai"},
}};

// Building a std::string from a null pointer is undefined, so null becomes an empty optional
// before it is bound to a nullable column.
std::optional<std::string> maybe(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

}  // namespace

// Plain CREATE TABLE fails on a table that exists, so the database must not hold these three yet.
// SQLite accepts several NULLs in a UNIQUE column, so more than one item may lack a code.
void create_records_schema(Db& db) {
  db.exec(R"sql(
    CREATE TABLE inventaris (
      id TEXT PRIMARY KEY,
      item_code TEXT UNIQUE,
      item_name TEXT NOT NULL,
      category TEXT NOT NULL,
      quantity INTEGER NOT NULL,
      condition TEXT NOT NULL,
      location TEXT,
      source TEXT NOT NULL,
      source_details TEXT,
      notes TEXT,
      created_at TEXT NOT NULL,
      updated_at TEXT NOT NULL
    );
    CREATE TABLE agenda (
      id TEXT PRIMARY KEY,
      title TEXT NOT NULL,
      description TEXT,
      start_time TEXT NOT NULL,
      end_time TEXT,
      location TEXT,
      type TEXT NOT NULL,
      speaker_name TEXT,
      status TEXT NOT NULL,
      created_at TEXT NOT NULL,
      updated_at TEXT NOT NULL
    );
    CREATE TABLE records_counters (
      name TEXT PRIMARY KEY,
      value INTEGER NOT NULL
    );
  )sql");
}

// Needs the tables of create_records_schema, without earlier seed rows: a second run would collide
// with the UNIQUE item_code at INV-0001.
void seed_records(Db& db, std::int64_t now) {
  auto item = db.prepare(
      "INSERT INTO inventaris (id, item_code, item_name, category, quantity, condition, location, "
      "source, source_details, notes, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11)");
  int code = 0;
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    const auto& s = kItems[i];
    std::optional<std::string> item_code;
    if (i != kUncodedItem) {
      char text[16];
      // The number advances for coded items alone, so the codes have no gap: index 12 gets
      // INV-0013, index 13 none, and index 14 INV-0014. Sixteen bytes hold the prefix, any int and
      // the terminator.
      std::snprintf(text, sizeof text, "INV-%04d", ++code);
      item_code = text;
    }
    // Items are created a week apart, from 120 days before the seed time at index 0 to 22 days at
    // index 14. From index 18 on, the dates would fall after the seed time.
    std::int64_t created = now - static_cast<std::int64_t>(120 - i * 7) * kDay;
    item.bind_all(new_id(), item_code, s.name, s.category, s.quantity, s.condition, maybe(s.location), s.source,
                  maybe(s.source_details), maybe(s.notes), format_timestamp(created))
        .run();
    item.reset();
  }
  // Holds the highest code number given out, 14, not the row count of 15.
  db.prepare("INSERT INTO records_counters (name, value) VALUES ('inventaris', ?1)").bind_all(code).run();

  auto entry = db.prepare(
      "INSERT INTO agenda (id, title, description, start_time, end_time, location, type, "
      "speaker_name, status, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)");
  // Rounding gives the entries full-hour starts in UTC: 10:40:25 becomes 10:00:00.
  std::int64_t hour = now - now % kHour;
  for (std::size_t i = 0; i < kAgenda.size(); ++i) {
    const auto& s = kAgenda[i];
    std::int64_t start = hour + s.start;
    std::optional<std::string> end;
    // A length of 0 leaves the optional empty, so the entry has no end time instead of one equal
    // to its start.
    if (s.length > 0) end = format_timestamp(start + s.length);
    // Creation times run an hour apart from 30 days back, early enough to precede even the meeting
    // held 28 days ago.
    std::int64_t created = now - 30 * kDay + static_cast<std::int64_t>(i) * kHour;
    entry
        .bind_all(new_id(), s.title, maybe(s.description), format_timestamp(start), end, maybe(s.location), s.type,
                  maybe(s.speaker_name), s.status, format_timestamp(created))
        .run();
    // A statement that has run must be reset before it can take the next row's values.
    entry.reset();
  }
}

}  // namespace sorvek::devserver
