// The zakat books: payers (muzakki) and recipients (mustahiq) with CSV and .xlsx import, receipts
// (penerimaan) and distributions (penyaluran) with their transaction numbers, and the calculator.
//
// Lists answer {data: {<collection>: {items, meta}}}; the receipt and distribution lists put their
// page under "transactions" and bring the payer or recipient choice list beside it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "crud.hpp"
#include "csv.hpp"
#include "routes.hpp"
#include "xlsx.hpp"

namespace sorvek::devserver {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// The spellings stored in the database. normalise_cell must produce exactly these from spreadsheet
// cells, or read_mustahiq refuses the row.
constexpr std::array<std::string_view, 8> kAshnaf = {"fakir", "miskin", "amil",         "mualaf",
                                                     "riqab", "gharim", "fisabilillah", "ibnusabil"};
// 2.5 percent: wealth of 10,000,000 gives 250,000.
constexpr double kMaalRate = 0.025;
// Counts data rows; the header row comes on top.
constexpr std::size_t kMaxImportRows = 5000;

// The zakat pages are for the treasurer and the zakat officers; the secretary has none.
const Roles kZakatRoles = {"super_admin", "bendahara", "petugas_zakat"};

// The handlers in this file discard the returned session and rely on the call itself to end a
// request that lacks the role. It therefore comes first in each of them, before the body or the
// upload is looked at.
Session zakat_session(Context& ctx, const Request& req) { return require_roles(ctx, req, kZakatRoles); }

// Works byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which bytes of UTF-8 text can be where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Rounds to two decimals, halves away from zero: 12345.678 becomes 1234567.8, then 1234568, then
// 12345.68.
double round_rupiah(double value) { return std::round(value * 100.0) / 100.0; }

// ---- payers ---------------------------------------------------------------------------------

const Table& payers() {
  // Built on the first call and kept until the program ends, so the pointer that
  // register_directory hands to the routes stays valid.
  static const Table table("muzakki", {{"id"},
                                       {"name"},
                                       {"jenis_kelamin"},
                                       {"jumlah_tanggungan", ColumnKind::Int},
                                       {"phone", ColumnKind::OptText},
                                       {"alamat", ColumnKind::OptText},
                                       {"rt", ColumnKind::OptText},
                                       {"rw", ColumnKind::OptText},
                                       {"is_active", ColumnKind::Bool},
                                       {"created_at"}});
  return table;
}

// Reads an optional RT or RW. The value stays text, so "003" keeps its zeros. After a fault the
// null returned is only a filler, since the recorded error stops the request.
json digits_field(const json& body, const char* key, FieldErrors& errors, const char* label) {
  auto text = opt_text(body, key, errors, 3);
  if (text && !std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isdigit(c); })) {
    errors.add(key, std::string(label) + " harus berupa angka, paling banyak 3 digit.");
    return nullptr;
  }
  return opt_json(text);
}

// Serves both the form routes and the import, so a sheet is held to the same rules as the form. It
// goes on after a fault to collect them all; the object returned is fit for storing only when
// errors is still empty.
json read_muzakki(const json& body, FieldErrors& errors) {
  json in = json::object();
  const std::string name = required_text(body, "name", errors, "Nama wajib diisi.", 150);
  in["name"] = name;
  const std::string gender = required_text(body, "jenis_kelamin", errors, "Jenis kelamin wajib diisi.", 1);
  // The test for empty avoids a second message when the field is missing, which required_text has
  // already reported.
  if (!gender.empty() && gender != "L" && gender != "P") {
    errors.add("jenis_kelamin", "Jenis kelamin harus L atau P.");
  }
  in["jenis_kelamin"] = gender;
  // Set first, so an omitted number counts as no dependants.
  in["jumlah_tanggungan"] = 0;
  if (auto n = opt_number(body, "jumlah_tanggungan", errors)) {
    // Comparing with the floor refuses fractions such as 2.5, and the range check makes the cast
    // below exact.
    if (*n < 0 || *n > 999 || std::floor(*n) != *n) {
      errors.add("jumlah_tanggungan", "Jumlah tanggungan harus bilangan bulat 0 sampai 999.");
    } else {
      in["jumlah_tanggungan"] = static_cast<std::int64_t>(*n);
    }
  }
  auto phone = opt_text(body, "phone", errors, 20);
  if (phone) {
    // One message at most comes from this chain, and wrong characters are named before a wrong
    // length: "0812-345" is told about its dash, not that it is too short.
    if (!std::all_of(phone->begin(), phone->end(), [](unsigned char c) { return std::isdigit(c); })) {
      errors.add("phone", "Nomor HP hanya boleh berisi angka.");
    } else if (phone->size() < 10) {
      errors.add("phone", "Nomor HP minimal 10 digit.");
    } else if (phone->size() > 15) {
      errors.add("phone", "Nomor HP paling banyak 15 digit.");
    }
  }
  in["phone"] = opt_json(phone);
  in["alamat"] = opt_json(opt_text(body, "alamat", errors, 500));
  in["rt"] = digits_field(body, "rt", errors, "RT");
  in["rw"] = digits_field(body, "rw", errors, "RW");
  // A missing or null status means active. Besides true and false, the integers 1 and 0 are taken;
  // a word that normalise_cell did not recognise arrives as a string and ends in the error below.
  in["is_active"] = true;
  if (auto it = body.find("is_active"); it != body.end() && !it->is_null()) {
    if (it->is_boolean()) {
      in["is_active"] = it->get<bool>();
    } else if (it->is_number_integer() && (*it == 0 || *it == 1)) {
      in["is_active"] = *it == 1;
    } else {
      errors.add("is_active", "Status keanggotaan tidak valid.");
    }
  }
  return in;
}

// ---- recipients -----------------------------------------------------------------------------

const Table& recipients() {
  static const Table table("mustahiq", {{"id"},
                                        {"name"},
                                        {"ashnaf"},
                                        {"address", ColumnKind::OptText},
                                        {"description", ColumnKind::OptText},
                                        {"created_at"}});
  return table;
}

// The address is demanded here although its column can hold null. The fields required here are
// also the required columns of kMustahiqImport, so a sheet without one of them is refused by its
// header rather than row by row.
json read_mustahiq(const json& body, FieldErrors& errors) {
  json in = json::object();
  in["name"] = required_text(body, "name", errors, "Nama wajib diisi.", 150);
  const std::string ashnaf = required_text(body, "ashnaf", errors, "Kategori ashnaf wajib diisi.", 50);
  if (!ashnaf.empty() && !one_of(kAshnaf, ashnaf)) {
    errors.add("ashnaf", "Kategori ashnaf tidak valid.");
  }
  in["ashnaf"] = ashnaf;
  in["address"] = required_text(body, "address", errors, "Alamat wajib diisi.", 500);
  in["description"] = opt_json(opt_text(body, "description", errors, 500));
  return in;
}

// ---- directory lists ------------------------------------------------------------------------

// Name order when the page asked for one ("sort"), else creation order when it asked for that
// ("order"), else by name A-Z. The clauses are fixed texts: nothing from the query reaches SQL
// but bound values.
std::string directory_order(const Request& req) {
  std::string sort = query_param(req, "sort");
  std::string order = query_param(req, "order");
  // Any sort other than "z-a" means ascending, and any order other than "terlama" means newest
  // first. With sort=z-a and no order, the clause is name descending, then created_at and rowid
  // descending.
  std::string by_name = sort == "z-a" ? "name COLLATE NOCASE DESC" : "name COLLATE NOCASE ASC";
  // rowid settles ties in created_at, which are common: import_rows gives one time to all the rows
  // of a sheet.
  std::string by_time = order == "terlama" ? "created_at ASC, rowid ASC" : "created_at DESC, rowid DESC";
  if (!sort.empty()) return by_name + ", " + by_time;
  if (!order.empty()) return by_time + ", " + by_name;
  return by_name + ", " + by_time;
}

// The search looks at the name and at one more column of the directory.
json directory_page(Db& db, const Request& req, const Table& table, const char* search_column) {
  // ?1 is the plain term, so an empty search matches every row; ?2 is the pattern, used for both
  // columns. The ESCAPE clause names the backslash, so like_pattern has to escape with that
  // character. search_column is pasted into the SQL and must be a fixed name, as the two callers'
  // "phone" and "ashnaf" are.
  std::string term = query_param(req, "search");
  return table.page(db, paging(req),
                    std::string("(?1 = '' OR name LIKE ?2 ESCAPE '\\' OR ") + search_column + " LIKE ?2 ESCAPE '\\')",
                    {term, like_pattern(term)}, directory_order(req));
}

// ---- receipts and distributions --------------------------------------------------------------

struct Book {
  // Only a reference, so the table must live as long as the book. receipts() and distributions()
  // make both static and declare the table first.
  const Table& table;
  const char* prefix;        // of the transaction number
  const char* party_column;  // donatur_name or mustahiq_name
  const char* choices_key;   // muzakkis or mustahiqs
  const char* choices_sql;   // the form's choice list
  // The keys for the columns of choices_sql, in the order of its SELECT list: book_page pairs them
  // by position, so a change to one needs the same change to the other.
  std::vector<std::string> choice_columns;
};

const Book& receipts() {
  // Only active payers can be chosen for a new receipt.
  static const Table table("zakat_receipts", {{"id"},
                                              {"transaction_no"},
                                              {"effective_date"},
                                              {"donatur_name"},
                                              {"category"},
                                              {"amount", ColumnKind::Real},
                                              {"notes", ColumnKind::OptText},
                                              {"status"},
                                              {"created_at"},
                                              {"contact_id", ColumnKind::OptText},
                                              {"payment_channel_id"},
                                              {"jiwa", ColumnKind::OptReal},
                                              {"nominal_per_jiwa", ColumnKind::OptReal},
                                              {"wealth", ColumnKind::OptReal}});
  // party_column and the SQL here are joined into or run as statements without binding, so they
  // must stay constants. donatur_name is a column of the receipt itself, which lets the list
  // search payers without a join.
  static const Book book{table,
                         "PNR",
                         "donatur_name",
                         "muzakkis",
                         "SELECT id, name FROM muzakki WHERE is_active != 0 ORDER BY name COLLATE NOCASE, rowid",
                         {"id", "name"}};
  return book;
}

const Book& distributions() {
  // Every recipient can be chosen for a distribution.
  static const Table table("zakat_distributions", {{"id"},
                                                   {"transaction_no"},
                                                   {"effective_date"},
                                                   {"mustahiq_name"},
                                                   {"category"},
                                                   {"amount", ColumnKind::Real},
                                                   {"notes", ColumnKind::OptText},
                                                   {"status"},
                                                   {"created_at"},
                                                   {"mustahiq_profile_id", ColumnKind::OptText},
                                                   {"payment_channel_id"}});
  // Three choice columns here against two for receipts, because the form also gets each
  // recipient's ashnaf.
  static const Book book{table,
                         "PYL",
                         "mustahiq_name",
                         "mustahiqs",
                         "SELECT id, name, ashnaf FROM mustahiq ORDER BY name COLLATE NOCASE, rowid",
                         {"id", "name", "ashnaf"}};
  return book;
}

// Builds the page and the choice list in one call, so under the store's lock both show the same
// state of the database.
json book_page(Db& db, const Request& req, const Book& book) {
  std::string term = query_param(req, "search");
  // Anything but "asc" lists the latest date first. Effective dates are YYYY-MM-DD text, so
  // sorting them as text is sorting by time; entries of one day come newest first in either
  // direction.
  std::string direction = query_param(req, "order") == "asc" ? "ASC" : "DESC";
  json page =
      book.table.page(db, paging(req),
                      std::string("status != 'voided' AND (?1 = '' OR ") + book.party_column +
                          " LIKE ?2 ESCAPE '\\' OR transaction_no LIKE ?2 ESCAPE '\\')",
                      {term, like_pattern(term)}, "effective_date " + direction + ", created_at DESC, rowid DESC");
  json choices = json::array();
  auto c = db.prepare(book.choices_sql);
  while (c.step()) {
    json choice = json::object();
    for (std::size_t i = 0; i < book.choice_columns.size(); ++i) {
      // Column i of the row goes under key i of choice_columns.
      choice[book.choice_columns[i]] = c.text(static_cast<int>(i));
    }
    choices.push_back(std::move(choice));
  }
  return json{{"transactions", std::move(page)}, {book.choices_key, std::move(choices)}};
}

// The parts of a new receipt or distribution that both forms send.
struct EntryInput {
  std::string type, effective_date, payment_channel_id;
  // Unset when the notes are missing, null or only white space; entry_values then stores null.
  std::optional<std::string> notes;
};

// Records faults without throwing, so the caller can add those of its own fields and raise them
// together. The caller sets its labels for "notes" and the other fields beforehand, because
// messages made in here already use them.
EntryInput read_entry(const json& body, FieldErrors& errors) {
  errors.name_field("type", "Jenis Zakat");
  EntryInput in;
  in.type = required_text(body, "type", errors, "Jenis zakat wajib diisi.", 10);
  if (!in.type.empty() && in.type != "fitrah" && in.type != "maal") {
    errors.add("type", "Jenis zakat harus fitrah atau maal.");
  }
  in.effective_date = required_text(body, "effective_date", errors, "Tanggal wajib diisi.", 10);
  // The date has to be well formed before anything is written: the transaction number is built
  // from it, and the lists sort by it as text.
  if (!in.effective_date.empty() && !is_iso_date(in.effective_date)) {
    errors.add("effective_date", "Tanggal harus berformat YYYY-MM-DD.");
  }
  auto channel = body.find("payment_channel_id");
  // The method may come as the number 1 or as the text "1"; both end up as "1", the form in which
  // it is checked and stored.
  if (channel != body.end() && channel->is_number_integer()) {
    in.payment_channel_id = std::to_string(channel->get<std::int64_t>());
  } else {
    in.payment_channel_id = required_text(body, "payment_channel_id", errors, "Metode pembayaran wajib dipilih.", 5);
  }
  if (!in.payment_channel_id.empty() && in.payment_channel_id != "1" && in.payment_channel_id != "2" &&
      in.payment_channel_id != "3") {
    errors.add("payment_channel_id", "Metode pembayaran tidak valid.");
  }
  // Notes keep their own spacing: the form sends them as typed.
  if (auto it = body.find("notes"); it != body.end() && !it->is_null()) {
    if (!it->is_string()) {
      errors.add("notes", errors.label("notes") + " harus berupa teks.");
    } else if (it->get<std::string>().size() > 2000) {
      // The limit counts bytes, so text with accented or other non-ASCII letters reaches it
      // sooner.
      errors.add("notes", "Catatan terlalu panjang.");
    } else if (it->get<std::string>().find_first_not_of(" \t\r\n") != std::string::npos) {
      in.notes = it->get<std::string>();
    }
  }
  return in;
}

// For numbers that must be present and above zero. After a fault it returns 0 or the refused
// number itself, so the result may be stored only after the caller has raised the errors.
double positive(const json& body, const char* key, FieldErrors& errors, const char* message) {
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) {
    errors.add(key, message);
    return 0;
  }
  auto value = opt_number(body, key, errors);
  if (value && *value <= 0) errors.add(key, message);
  return value.value_or(0);
}

// Everything but "fitrah" becomes maal, so the type must have passed read_entry's check before
// this is called.
std::string category_of(const std::string& type) { return type == "fitrah" ? "zakat_fitrah" : "zakat_maal"; }

// ---- import ---------------------------------------------------------------------------------

struct ImportColumn {
  // The key under which the cell reaches read_muzakki or read_mustahiq, and under which that
  // reader reports a fault.
  std::string field;
  std::string header;                // as a user writes it, for messages
  std::vector<std::string> aliases;  // header keys taken for it (header_key form)
};

struct ImportKind {
  const char* noun;  // for messages
  std::vector<ImportColumn> columns;
  // Fields whose column must appear in the header. Whether each row fills the cell is checked
  // later by the reader.
  std::vector<std::string> required_columns;
};

// An alias matches only if it is written as header_key leaves it, in lower case with underscores:
// a header "L/P" is looked up as "l/p" and "No HP" as "no_hp". No alias may stand under two
// columns, or one cell would feed both.
const ImportKind kMuzakkiImport{"muzakki",
                                {{"name", "Nama", {"name", "nama", "nama_lengkap", "nama_muzakki"}},
                                 {"jenis_kelamin", "Jenis Kelamin", {"jenis_kelamin", "jk", "l/p", "gender"}},
                                 {"jumlah_tanggungan", "Jumlah Tanggungan", {"jumlah_tanggungan", "tanggungan"}},
                                 {"phone", "No HP", {"phone", "no_hp", "nomor_hp", "hp", "telepon", "no_telepon"}},
                                 {"alamat", "Alamat", {"alamat", "address"}},
                                 {"rt", "RT", {"rt"}},
                                 {"rw", "RW", {"rw"}},
                                 {"is_active", "Status", {"is_active", "status", "aktif", "status_keanggotaan"}}},
                                {"name", "jenis_kelamin"}};

// "catatan" and "keterangan" both feed the description; when a sheet has both, the one further
// left is used.
const ImportKind kMustahiqImport{"mustahiq",
                                 {{"name", "Nama", {"name", "nama", "nama_lengkap", "nama_mustahiq"}},
                                  {"ashnaf", "Kategori Ashnaf", {"ashnaf", "kategori", "kategori_ashnaf", "asnaf"}},
                                  {"address", "Alamat", {"address", "alamat"}},
                                  {"description", "Keterangan", {"description", "keterangan", "catatan"}}},
                                 {"name", "ashnaf", "address"}};

// " Jenis Kelamin " becomes "jenis_kelamin". Blanks are trimmed before they are replaced, since
// underscores at the ends would keep an alias from matching.
std::string header_key(std::string cell) {
  cell = lower(cell);
  auto first = cell.find_first_not_of(" \t");
  auto last = cell.find_last_not_of(" \t");
  cell = first == std::string::npos ? std::string() : cell.substr(first, last - first + 1);
  std::replace(cell.begin(), cell.end(), ' ', '_');
  return cell;
}

// Spreadsheet cells spell some values the way people write them; the form's values are these.
void normalise_cell(const std::string& field, std::string& value, json& row) {
  // Comparisons use a lower-case copy; fields without a rule below, such as names, keep the case
  // in which they were typed.
  std::string v = lower(value);
  if (field == "jenis_kelamin") {
    if (v == "l" || v == "laki-laki" || v == "laki laki" || v == "pria") value = "L";
    if (v == "p" || v == "perempuan" || v == "wanita") value = "P";
  } else if (field == "is_active") {
    if (v == "1" || v == "aktif" || v == "ya" || v == "true" || v == "y") {
      // Stored as a boolean, with a return, because the assignment at the end would overwrite it
      // with the text.
      row[field] = true;
      return;
    }
    if (v == "0" || v == "nonaktif" || v == "non-aktif" || v == "tidak" || v == "false" || v == "n") {
      row[field] = false;
      return;
    }
  } else if (field == "phone") {
    // "+62 812-3456-7890" loses its separators and becomes "+6281234567890", then "081234567890".
    // Other characters stay in, so that read_muzakki refuses them instead of a digit being lost
    // unnoticed.
    std::string digits;
    for (char c : value) {
      if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')') digits += c;
    }
    if (digits.rfind("+62", 0) == 0) digits = "0" + digits.substr(3);
    value = digits;
  } else if (field == "ashnaf") {
    // Keeping only letters makes "Ibnu Sabil", "ibnu-sabil" and "Ibnusabil" the same word.
    std::string letters;
    for (char c : v) {
      if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
    }
    if (letters == "gharimin") letters = "gharim";
    if (letters == "muallaf") letters = "mualaf";
    // Matching the beginning allows an explanation after the word: "Riqab (budak)" is "riqabbudak"
    // by now and becomes "riqab".
    if (letters.rfind("riqab", 0) == 0) letters = "riqab";
    if (letters.rfind("ibnusabil", 0) == 0) letters = "ibnusabil";
    value = letters;
  }
  row[field] = value;
}

// Refuses the upload as a whole, with the same text as the general message and as the error of the
// "file" field. Being noreturn, it needs no return after it in read_import.
[[noreturn]] void unreadable(const std::string& message) { throw ApiError{422, message, json{{"file", {message}}}}; }

constexpr const char* kSaveAsSheet = "Simpan sebagai .xlsx atau CSV dengan baris judul kolom, lalu import lagi.";

// Follows the order of kind.columns, not that of fields: "jenis_kelamin" and "name" give "Nama,
// Jenis Kelamin".
std::string header_list(const ImportKind& kind, const std::vector<std::string>& fields) {
  std::string list;
  for (const auto& column : kind.columns) {
    if (std::find(fields.begin(), fields.end(), column.field) == fields.end()) continue;
    list += (list.empty() ? "" : ", ") + column.header;
  }
  return list;
}

bool named_as(const std::string& filename, std::string_view extension) {
  std::string name = lower(filename);
  // The length is compared first, because the subtraction would wrap for a name shorter than the
  // extension.
  return name.size() >= extension.size() &&
         name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

// A cell's text as a message quotes it: one line, long ones cut.
std::string quoted(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  constexpr std::size_t kMax = 40;
  if (text.size() > kMax) {
    // text[cut] is the first byte left out. If a two-byte character sits at 39 and 40, byte 40 is
    // a continuation byte, so cut moves to 39 and the whole character is dropped.
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text = text.substr(0, cut) + "…";
  }
  return "\"" + text + "\"";
}

// Turns the upload into one JSON object per data row, keyed by field, with two extra keys for
// messages: "__cells" holds the cells as written and "__line" the row's number. The checks run
// from the container inwards (file, format, header, row count), so the user hears of the outermost
// problem first. Cell values are judged later, in import_rows.
std::vector<json> read_import(const Request& req, const ImportKind& kind) {
  if (!req.has_file("file")) unreadable("Berkas import wajib diunggah pada bagian \"file\".");
  const auto& upload = req.get_file_value("file");
  const std::string& content = upload.content;
  if (content.empty()) unreadable("Berkas import kosong.");
  // The older binary workbook (.xls) and a password-protected .xlsx are both OLE compound files.
  if (content.rfind("\xD0\xCF\x11\xE0", 0) == 0) {
    unreadable(
        "Berkas Excel lama (.xls) atau yang dilindungi kata sandi tidak dapat dibaca. Simpan "
        "sebagai .xlsx tanpa kata sandi atau CSV, lalu import lagi.");
  }
  // The content decides, not the name, so a workbook that was renamed to .csv is still read as a
  // workbook.
  const bool workbook = looks_like_xlsx(content);
  // A file named as a workbook that is none (a text or another file renamed) would otherwise be
  // read as CSV and refused for its headers, which tells the user nothing of what is wrong.
  if (!workbook && (named_as(upload.filename, ".xlsx") || named_as(upload.filename, ".xlsm"))) {
    unreadable("Berkas ini bukan berkas Excel (.xlsx), walaupun namanya berakhiran .xlsx. " +
               std::string(kSaveAsSheet));
  }
  // Plain CSV text has no zero bytes, while binary files usually do. UTF-16 text is refused here
  // too, as its ASCII characters each carry one.
  if (!workbook && content.find('\0') != std::string::npos) {
    unreadable("Berkas ini bukan lembar kerja (.xlsx atau CSV). " + std::string(kSaveAsSheet));
  }
  CsvTable table = workbook ? parse_xlsx(content) : parse_csv(content);
  if (!table.error.empty()) unreadable(table.error);
  if (table.rows.empty()) unreadable("Berkas import kosong.");

  std::vector<std::pair<std::string, std::size_t>> mapping;  // field, cell index
  const auto& header = table.rows.front().cells;
  // For each known column the first header cell with a matching alias is taken and later ones are
  // ignored. The columns may stand in any order, and headers that match nothing are passed over.
  for (const auto& column : kind.columns) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (std::find(column.aliases.begin(), column.aliases.end(), header_key(header[i])) != column.aliases.end()) {
        mapping.emplace_back(column.field, i);
        break;
      }
    }
  }
  std::vector<std::string> missing, every;
  for (const auto& field : kind.required_columns) {
    // Looks for fields that found no header cell; optional columns may be missing without a word.
    if (std::none_of(mapping.begin(), mapping.end(), [&](const auto& m) { return m.first == field; })) {
      missing.push_back(field);
    }
  }
  for (const auto& column : kind.columns) every.push_back(column.field);
  if (!missing.empty()) {
    // A text of one column with no known header is no table at all, rather than one with other
    // headers.
    if (!workbook && mapping.empty() && header.size() < 2) {
      unreadable("Berkas ini bukan lembar kerja (.xlsx atau CSV): baris pertamanya tidak memuat judul kolom. " +
                 std::string(kSaveAsSheet));
    }
    unreadable("Kolom wajib tidak ditemukan pada baris judul: " + header_list(kind, missing) +
               ". Baris pertama berkas memuat judul kolom; yang dikenali: " + header_list(kind, every) + ".");
  }
  // Only the header was found. Past this check there is at least one data row.
  if (table.rows.size() == 1) unreadable("Berkas import tidak berisi data.");
  // 5000 data rows pass and 5001 are refused.
  if (table.rows.size() - 1 > kMaxImportRows) {
    unreadable("Berkas import berisi lebih dari " + std::to_string(kMaxImportRows) + " baris.");
  }

  std::vector<json> rows;
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    json row = json::object();
    for (const auto& [field, index] : mapping) {
      // Rows can be shorter than the header; a cell beyond the end counts as blank.
      std::string value = index < table.rows[r].cells.size() ? table.rows[r].cells[index] : "";
      // A blank cell leaves its key out of the row, so the reader treats it like a field the form
      // did not send: a default, null, or the message for a required field.
      if (value.find_first_not_of(" \t") == std::string::npos) continue;
      // Saved before normalise_cell, which changes value in place; messages quote what the user
      // typed.
      row["__cells"][field] = value;
      normalise_cell(field, value, row);
    }
    // Taken from the table and not from r, because dropped blank rows make the two differ.
    row["__line"] = table.rows[r].line;
    rows.push_back(std::move(row));
  }
  return rows;
}

// Limits how many rows are described, not how many are checked: import_rows still counts every bad
// one.
constexpr std::size_t kListedBadRows = 20;

// A refused row's key: its spreadsheet row number, padded so that the keys (which a JSON object
// keeps sorted) list the rows in their order.
std::string row_key(std::size_t line) {
  std::string number = std::to_string(line);
  // 3 gives "baris_0003" and 12345 gives "baris_12345". The size test keeps the subtraction from
  // wrapping for numbers of five digits or more.
  return "baris_" + std::string(number.size() < 4 ? 4 - number.size() : 0, '0') + number;
}

// "Baris 3: Jenis kelamin harus L atau P (tertulis "X"). Nama wajib diisi." Every fault of the
// row with the cell as the user wrote it, so the row can be put right in the sheet.
std::string row_message(std::size_t line, const json& row, const FieldErrors& row_errors) {
  std::string message = "Baris " + std::to_string(line) + ":";
  // The fallback is for a row in which none of the known columns was filled, since "__cells" is
  // created with its first entry.
  const json cells = row.value("__cells", json::object());
  for (const auto& [field, messages] : row_errors.fields().items()) {
    for (const auto& m : messages) {
      std::string text = m.get<std::string>();
      if (auto cell = cells.find(field); cell != cells.end()) {
        // The full stop moves behind the quotation. A field that was left blank has no cell to
        // quote and keeps its message as it is.
        if (!text.empty() && text.back() == '.') text.pop_back();
        text += " (tertulis " + quoted(cell->get<std::string>()) + ").";
      }
      message += " " + text;
    }
  }
  return message;
}

// Validates every row first and imports all of them in one transaction, or none: a half-imported
// sheet would leave the user guessing which rows to fix and import again.
void import_rows(Context& ctx, const Request& req, Response& res, const ImportKind& kind, const Table& table,
                 json (*read)(const json&, FieldErrors&)) {
  // The role is checked before the upload is parsed, so other users cannot make the server read a
  // sheet.
  zakat_session(ctx, req);
  std::vector<json> rows = read_import(req, kind);
  std::vector<json> inputs;
  inputs.reserve(rows.size());
  json errors = json::object();
  std::string first_message;
  std::size_t bad_rows = 0;
  // One time for the whole sheet; within it, the lists fall back on rowid to keep the rows in
  // order.
  const std::string created_at = format_timestamp(ctx.clock());
  for (const json& row : rows) {
    FieldErrors row_errors;
    // The row still carries "__cells" and "__line" here. They do no harm, because the readers
    // build a new object from the keys they know.
    json values = read(row, row_errors);
    if (!row_errors.empty()) {
      if (++bad_rows <= kListedBadRows) {
        const std::size_t line = row["__line"].get<std::size_t>();
        std::string message = row_message(line, row, row_errors);
        if (first_message.empty()) first_message = message;
        errors[row_key(line)].push_back(std::move(message));
      }
      // Checking goes on after a bad row, so that one attempt reports as many faults as possible.
      // Good rows gathered meanwhile are simply dropped if any row was bad.
      continue;
    }
    values["id"] = new_id();
    values["created_at"] = created_at;
    inputs.push_back(std::move(values));
  }
  if (bad_rows > 0) {
    if (bad_rows > kListedBadRows) {
      // Sorts after every row's key, so it is read last.
      errors["baris_lainnya"].push_back("Dan " + std::to_string(bad_rows - kListedBadRows) +
                                        " baris lain yang juga perlu diperbaiki.");
    }
    // With 25 bad rows, 20 are listed, "baris_lainnya" speaks of 5 more, and the headline, which
    // quotes the first, adds "(dan 24 baris lainnya)".
    if (bad_rows > 1) first_message += " (dan " + std::to_string(bad_rows - 1) + " baris lainnya)";
    throw ApiError{422, first_message, errors};
  }

  // Parsing and validation are finished by now, so the lock is held only for the inserts and other
  // requests wait no longer than that.
  ctx.store.run([&](Db& db) { db.transaction([&] { table.insert_all(db, inputs); }); });
  send_json(res, 200,
            json{{"message", std::to_string(inputs.size()) + " data " + kind.noun + " berhasil diimport."},
                 {"data", {{"imported", inputs.size()}}}});
}

// ---- routes ---------------------------------------------------------------------------------

void register_directory(httplib::Server& server, Context& ctx) {
  // The list and the other operations share one set of roles. The list callback searches phone as
  // well as name, which suits payers; recipients below are searched by ashnaf.
  register_crud_routes(server, ctx,
                       {.path = "/api/zakat/muzakki",
                        .table = &payers(),
                        .read_roles = kZakatRoles,
                        .write_roles = kZakatRoles,
                        .delete_roles = kZakatRoles,
                        .list_key = "muzakkis",
                        .list = [](Db& db, const Request& req) { return directory_page(db, req, payers(), "phone"); },
                        .read = read_muzakki,
                        .created = "Muzakki berhasil ditambahkan.",
                        .updated = "Data muzakki diperbarui.",
                        .deleted = "Muzakki berhasil dihapus.",
                        .not_found = "Muzakki tidak ditemukan."});
  server.Post("/api/zakat/muzakki/import", route(ctx, [](Context& c, const Request& req, Response& res) {
                // The three last arguments belong together: the reader must know the fields of the
                // import kind and return the columns of the table.
                import_rows(c, req, res, kMuzakkiImport, payers(), read_muzakki);
              }));

  register_crud_routes(
      server, ctx,
      {.path = "/api/zakat/mustahiq",
       .table = &recipients(),
       .read_roles = kZakatRoles,
       .write_roles = kZakatRoles,
       .delete_roles = kZakatRoles,
       .list_key = "mustahiqs",
       .list = [](Db& db, const Request& req) { return directory_page(db, req, recipients(), "ashnaf"); },
       .read = read_mustahiq,
       .created = "Mustahiq berhasil ditambahkan.",
       .updated = "Data mustahiq diperbarui.",
       .deleted = "Mustahiq berhasil dihapus.",
       .not_found = "Mustahiq tidak ditemukan."});
  server.Post("/api/zakat/mustahiq/import", route(ctx, [](Context& c, const Request& req, Response& res) {
                import_rows(c, req, res, kMustahiqImport, recipients(), read_mustahiq);
              }));
}

// A new entry of a book: its number is taken and the row written in one transaction, so two
// entries of one day never share a number.
json record_entry(Context& c, Db& db, const Book& book, json values, const std::string& effective_date) {
  // Call this inside Store::run, with the Db it passes. values is a copy that receives the columns
  // the client may not choose: id, status, time and number.
  const std::string id = new_id();
  values["id"] = id;
  values["status"] = "valid";
  values["created_at"] = format_timestamp(c.clock());
  db.transaction([&] {
    // The number follows the entry's effective date and not the day it is typed in, so a late
    // entry for 2024-03-15 is numbered among those of that day.
    values["transaction_no"] = next_transaction_no(db, book.table.name(), book.prefix, effective_date);
    book.table.insert(db, values);
  });
  // Reads the row back, so the answer has the same shape as a list item. The row was written a
  // moment ago under the same lock, so find has something to return.
  return *book.table.find(db, id);
}

// The columns common to both books. It turns the type into a category without checking it, so it
// is called only once the errors have been raised.
json entry_values(const EntryInput& in, double amount) {
  return json{{"effective_date", in.effective_date},
              {"category", category_of(in.type)},
              {"amount", amount},
              {"payment_channel_id", in.payment_channel_id},
              {"notes", opt_json(in.notes)}};
}

void create_receipt(Context& c, const Request& req, Response& res) {
  zakat_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  // The labels are set before read_entry because that function may already use them in its
  // messages.
  errors.name_field("notes", "Catatan Tambahan");
  errors.name_field("amount", "Harta / Basis Zakat Maal");
  errors.name_field("effective_date", "Tanggal Terima");
  EntryInput in = read_entry(body, errors);
  std::string contact = required_text(body, "contact_id", errors, "Muzakki wajib dipilih.", 64);
  // Only the fields of the chosen type are filled; the others are stored as null, which shows how
  // the amount came about.
  std::optional<double> jiwa, per_jiwa, wealth;
  double amount = 0;
  // With a missing or unknown type neither branch runs; read_entry has recorded that fault, and
  // the raise below ends the request.
  if (in.type == "fitrah") {
    jiwa = positive(body, "jiwa", errors, "Jumlah jiwa harus lebih dari 0.");
    per_jiwa = positive(body, "nominal_per_jiwa", errors, "Harga beras per jiwa harus lebih dari 0.");
    // 4 people at 45,000 give 180,000. The total is computed here and not taken from the client.
    amount = round_rupiah(*jiwa * *per_jiwa);
  } else if (in.type == "maal") {
    // The body's "amount" is the wealth, not the zakat due. 10,000,000 is stored as wealth and
    // 250,000 as the receipt's amount.
    wealth = positive(body, "amount", errors, "Jumlah harta harus lebih dari 0.");
    amount = round_rupiah(*wealth * kMaalRate);
  }
  // Raised before the store is entered, so a bad form never takes the lock, and nothing below sees
  // the filler values of positive.
  errors.raise_if_any();
  json record = c.store.run([&](Db& db) {
    // Looked up in the same locked call as the insert, so the payer cannot be removed in between.
    auto payer = payers().find(db, contact);
    if (!payer) throw ApiError{422, "Muzakki tidak ditemukan.", json{{"contact_id", {"Muzakki tidak ditemukan."}}}};
    json values = entry_values(in, amount);
    values["contact_id"] = contact;
    // The name is copied from the stored payer, not from the request; the list and its search read
    // this copy.
    values["donatur_name"] = (*payer)["name"];
    values["jiwa"] = opt_json(jiwa);
    values["nominal_per_jiwa"] = opt_json(per_jiwa);
    values["wealth"] = opt_json(wealth);
    return record_entry(c, db, receipts(), std::move(values), in.effective_date);
  });
  send_json(res, 201, json{{"message", "Penerimaan zakat berhasil dicatat."}, {"data", record}});
}

void create_distribution(Context& c, const Request& req, Response& res) {
  zakat_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  errors.name_field("notes", "Keterangan / Notes");
  errors.name_field("amount", "Jumlah Penyaluran");
  errors.name_field("effective_date", "Tanggal Salur");
  EntryInput in = read_entry(body, errors);
  std::string recipient = required_text(body, "mustahiq_profile_id", errors, "Mustahiq wajib dipilih.", 64);
  // Here "amount" is the sum handed out, unlike in a maal receipt. When positive has recorded a
  // fault, the rounded value is dropped by the raise that follows.
  double amount = round_rupiah(positive(body, "amount", errors, "Jumlah penyaluran harus lebih dari 0."));
  errors.raise_if_any();
  json record = c.store.run([&](Db& db) {
    // The recipient is checked under the same lock as the insert, and a miss is reported on the
    // form's own field.
    auto mustahiq = recipients().find(db, recipient);
    if (!mustahiq) {
      throw ApiError{422, "Mustahiq tidak ditemukan.", json{{"mustahiq_profile_id", {"Mustahiq tidak ditemukan."}}}};
    }
    json values = entry_values(in, amount);
    values["mustahiq_profile_id"] = recipient;
    values["mustahiq_name"] = (*mustahiq)["name"];
    return record_entry(c, db, distributions(), std::move(values), in.effective_date);
  });
  send_json(res, 201, json{{"message", "Penyaluran zakat berhasil dicatat."}, {"data", record}});
}

// Entries are voided rather than removed: the book keeps its numbering, and the lists leave
// voided entries out.
void void_entry(Context& c, const Request& req, Response& res, const Book& book, const char* not_found,
                const char* done) {
  zakat_session(c, req);
  // The part of the path captured by the route's pattern. It is bound as a value, while the table
  // name comes from the constant Book.
  std::string id = req.matches[1];
  c.store.run([&](Db& db) {
    // Because of the status condition, voiding an entry a second time changes no row and gives the
    // same 404 as an unknown id.
    db.prepare("UPDATE " + book.table.name() + " SET status = 'voided' WHERE id = ?1 AND status != 'voided'")
        .bind_all(id)
        .run();
    // changes() speaks of the connection's latest write, which is surely this UPDATE because the
    // lock is still held. When it throws, nothing was changed, so no transaction is needed.
    if (db.changes() == 0) throw ApiError{404, not_found};
  });
  send_json(res, 200, json{{"message", done}});
}

void calculate(Context& c, const Request& req, Response& res) {
  // Computes and answers without touching the store.
  zakat_session(c, req);
  json body = object_body(req);
  FieldErrors errors;
  errors.name_field("type", "Jenis Zakat");
  errors.name_field("amount", "Jumlah harta");
  std::string type = required_text(body, "type", errors, "Jenis zakat wajib diisi.", 10);
  double result = 0;
  if (type == "maal") {
    auto it = body.find("amount");
    auto amount = opt_number(body, "amount", errors);
    // Separate from opt_number, which returns nothing both for a missing amount and for one it
    // could not read; only the missing one gets this message.
    if (it == body.end() || it->is_null()) errors.add("amount", "Jumlah harta wajib diisi.");
    if (amount && *amount < 0) errors.add("amount", "Jumlah harta tidak boleh negatif.");
    // Not rounded, unlike the amount create_receipt stores. Zero is allowed here, where a receipt
    // needs a positive number.
    result = amount.value_or(0) * kMaalRate;
  } else if (type == "fitrah") {
    // Without a number of people the price is for one: 40,000 alone gives 40,000, and with jiwa 3
    // it gives 120,000.
    auto jiwa = opt_number(body, "jiwa", errors).value_or(1);
    auto per_jiwa = opt_number(body, "nominal_per_jiwa", errors);
    if (!per_jiwa) errors.add("nominal_per_jiwa", "Harga beras per jiwa wajib diisi.");
    // Both numbers share this one message, which is filed under "jiwa" even when the price is the
    // negative one.
    if (jiwa < 0 || per_jiwa.value_or(0) < 0) {
      errors.add("jiwa", "Jumlah jiwa dan harga tidak boleh negatif.");
    }
    result = jiwa * per_jiwa.value_or(0);
  } else if (!type.empty()) {
    // A missing type has been reported by required_text, so only an unknown word is handled here.
    errors.add("type", "Jenis zakat harus fitrah atau maal.");
  }
  errors.raise_if_any();
  send_json(res, 200, json{{"type", type}, {"amount", result}});
}

void register_books(httplib::Server& server, Context& ctx) {
  // The role check stays outside Store::run, so a refused request does not reach the book query.
  server.Get("/api/zakat/penerimaan", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               json page = c.store.run([&](Db& db) { return book_page(db, req, receipts()); });
               send_json(res, 200, json{{"data", page}});
             }));
  server.Post("/api/zakat/penerimaan", route(ctx, create_receipt));
  // DELETE only marks the entry as voided. The pattern takes exactly one path segment, and
  // void_entry reads it as the first capture.
  server.Delete(R"(/api/zakat/penerimaan/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  void_entry(c, req, res, receipts(), "Penerimaan zakat tidak ditemukan.",
                             "Penerimaan zakat dibatalkan.");
                }));

  server.Get("/api/zakat/penyaluran", route(ctx, [](Context& c, const Request& req, Response& res) {
               zakat_session(c, req);
               json page = c.store.run([&](Db& db) { return book_page(db, req, distributions()); });
               send_json(res, 200, json{{"data", page}});
             }));
  server.Post("/api/zakat/penyaluran", route(ctx, create_distribution));
  server.Delete(R"(/api/zakat/penyaluran/([^/]+))", route(ctx, [](Context& c, const Request& req, Response& res) {
                  void_entry(c, req, res, distributions(), "Penyaluran zakat tidak ditemukan.",
                             "Penyaluran zakat dibatalkan.");
                }));

  server.Post("/api/zakat/kalkulator", route(ctx, calculate));
}

}  // namespace

void register_zakat_routes(httplib::Server& server, Context& ctx) {
  register_directory(server, ctx);
  register_books(server, ctx);
}

}  // namespace sorvek::devserver
