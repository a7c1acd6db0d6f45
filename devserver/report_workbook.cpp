/*
 * Turns a MonthReport into the bytes of an .xlsx file. The library writes to a path, so
 * report_workbook builds the workbook in a temporary folder, lets write_summary and write_entries
 * fill one sheet each, closes it and reads the file back into a string. Library error codes go
 * through check, which turns them into exceptions; the owners of the folder and the workbook then
 * clean up during unwinding. The workbook has to be closed before the file is read, and the file
 * read before the folder goes.
 */
#include "report_workbook.hpp"

#include <xlsxwriter.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace sorvek::devserver {

namespace {

constexpr std::array<const char*, 12> kMonths{"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                              "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};

// Categories not listed get a label built by category_label. Of these rows, only "infaq" differs
// from what that fallback would build, so it is the one whose removal would change the output.
constexpr std::array<std::pair<std::string_view, const char*>, 7> kCategoryLabels{{
    {"zakat_fitrah", "Zakat Fitrah"},
    {"zakat_maal", "Zakat Maal"},
    {"infaq", "Infaq / Sedekah"},
    {"infaq_tromol", "Infaq Tromol"},
    {"operasional", "Operasional"},
    {"gaji", "Gaji"},
    {"lainnya", "Lainnya"},
}};

constexpr std::array<std::pair<std::string_view, const char*>, 3> kPaymentLabels{{
    {"tunai", "Tunai"},
    {"transfer", "Transfer Bank"},
    {"qris", "QRIS"},
}};

// A folder of our own for the library's output file, removed with everything in it.
class TempFolder {
 public:
  // mkdtemp replaces the X's in place and creates the folder under a unique name, so reports made
  // at the same time can share the file name inside it. If it fails, the constructor throws and
  // the destructor does not run, as there is nothing to remove.
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvek-report-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program during unwinding.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the same folder a second time, possibly while the other owner still uses
  // it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// workbook_close writes the file and frees the workbook; a workbook abandoned on an error is
// closed (and freed) all the same.
struct CloseWorkbook {
  // A deleter can't report an error, so the result is dropped here; the normal path in
  // report_workbook closes the workbook itself and checks the result.
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using Workbook = std::unique_ptr<lxw_workbook, CloseWorkbook>;

void check(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR) {
    throw std::runtime_error(std::string(what) + ": " + lxw_strerror(error));
  }
}

// Returns null for a method not in the table, and write_entries then shows the stored text as it
// is.
const char* payment_label(const std::string& method) {
  for (const auto& [key, label] : kPaymentLabels) {
    if (key == method) return label;
  }
  return nullptr;
}

// The workbook owns these formats, so the pointers are valid only until it is closed.
struct Formats {
  lxw_format* title;
  lxw_format* subtitle;
  lxw_format* header;
  lxw_format* money;
  lxw_format* money_bold;
  lxw_format* bold;
};

Formats add_formats(lxw_workbook* wb) {
  Formats f{};
  f.title = workbook_add_format(wb);
  format_set_bold(f.title);
  format_set_font_size(f.title, 14);
  f.subtitle = workbook_add_format(wb);
  format_set_italic(f.subtitle);
  f.header = workbook_add_format(wb);
  format_set_bold(f.header);
  format_set_bg_color(f.header, 0xD1FAE5);
  format_set_border(f.header, LXW_BORDER_THIN);
  f.money = workbook_add_format(wb);
  // The part after the semicolon formats negative values, putting the minus before the currency:
  // -250000 shows as -Rp 250,000, with the separator following the reader's locale.
  format_set_num_format(f.money, "\"Rp\" #,##0;-\"Rp\" #,##0");
  // A cell takes a single format, so bold money needs its own instead of a mix of money and bold.
  f.money_bold = workbook_add_format(wb);
  format_set_num_format(f.money_bold, "\"Rp\" #,##0;-\"Rp\" #,##0");
  format_set_bold(f.money_bold);
  f.bold = workbook_add_format(wb);
  format_set_bold(f.bold);
  return f;
}

void write_summary(lxw_worksheet* ws, const Formats& f, const MonthReport& r, const std::string& period) {
  check(worksheet_set_column(ws, 0, 0, 34, nullptr), "column");
  check(worksheet_set_column(ws, 1, 1, 20, nullptr), "column");
  std::string title = "Laporan Keuangan " + period;
  check(worksheet_write_string(ws, 0, 0, title.c_str(), f.title), "title");
  lxw_row_t row = 1;
  if (!r.masjid_name.empty()) {
    check(worksheet_write_string(ws, row++, 0, r.masjid_name.c_str(), f.bold), "name");
  }
  if (!r.masjid_address.empty()) {
    check(worksheet_write_string(ws, row++, 0, r.masjid_address.c_str(), f.subtitle), "address");
  }
  // Leaves one blank row whichever heading lines were written: the table starts at zero-based row
  // 4 with name and address, at row 2 with neither.
  row += 1;

  check(worksheet_write_string(ws, row, 0, "Ringkasan", f.header), "header");
  check(worksheet_write_string(ws, row++, 1, "Jumlah", f.header), "header");
  const std::array<std::pair<const char*, double>, 4> figures{{
      {"Pemasukan Bulan Ini", r.pemasukan_bulan_ini},
      {"Pengeluaran Bulan Ini", r.pengeluaran_bulan_ini},
      {"Surplus / Defisit Bulan Ini", r.saldo_akhir_bulan},
      {"Total Saldo Kas", r.saldo_total_kas},
  }};
  for (const auto& [label, value] : figures) {
    check(worksheet_write_string(ws, row, 0, label, nullptr), "label");
    check(worksheet_write_number(ws, row++, 1, value, f.money), "figure");
  }

  // Captures row by reference, so the second breakdown starts below wherever the first ended. With
  // its heading on row 10 and two lines, the sum lands on row 13 and the next heading on row 15.
  // An empty list gets its message and no sum row.
  auto breakdown = [&](const char* heading, const std::vector<ReportLine>& lines, const char* none) {
    row += 1;
    check(worksheet_write_string(ws, row, 0, heading, f.header), "header");
    check(worksheet_write_string(ws, row++, 1, "Total", f.header), "header");
    if (lines.empty()) {
      check(worksheet_write_string(ws, row++, 0, none, f.subtitle), "none");
      return;
    }
    // Added up from the lines, while the four figures above are written as the report gives them;
    // nothing here compares the two.
    double sum = 0;
    for (const auto& line : lines) {
      check(worksheet_write_string(ws, row, 0, category_label(line.category).c_str(), nullptr), "category");
      check(worksheet_write_number(ws, row++, 1, line.total, f.money), "total");
      sum += line.total;
    }
    check(worksheet_write_string(ws, row, 0, "Jumlah", f.bold), "sum");
    check(worksheet_write_number(ws, row++, 1, sum, f.money_bold), "sum");
  };
  breakdown("Rincian Pemasukan", r.pemasukan, "Tidak ada pemasukan");
  breakdown("Rincian Pengeluaran", r.pengeluaran, "Tidak ada pengeluaran");
}

void write_entries(lxw_worksheet* ws, const Formats& f, const MonthReport& r) {
  const std::array<std::pair<const char*, double>, 6> columns{{
      {"Tanggal", 12},
      {"Jenis", 12},
      {"Kategori", 18},
      {"Metode", 14},
      {"Keterangan", 44},
      {"Nominal", 18},
  }};
  // The position in columns is the sheet column, so the order must match the fixed indexes 0 to 5
  // used for the entries below.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto c = static_cast<lxw_col_t>(i);
    check(worksheet_set_column(ws, c, c, columns[i].second, nullptr), "column");
    check(worksheet_write_string(ws, 0, c, columns[i].first, f.header), "header");
  }
  lxw_row_t row = 1;
  for (const auto& e : r.entries) {
    const char* method = payment_label(e.payment_method);
    // Written as text, so the sheet holds the date string itself and not an Excel date value.
    check(worksheet_write_string(ws, row, 0, e.date.c_str(), nullptr), "date");
    // Any type other than "in" counts as an expense, here and in the sign of the amount.
    check(worksheet_write_string(ws, row, 1, e.type == "in" ? "Pemasukan" : "Pengeluaran", nullptr), "type");
    check(worksheet_write_string(ws, row, 2, category_label(e.category).c_str(), nullptr), "category");
    check(worksheet_write_string(ws, row, 3, method ? method : e.payment_method.c_str(), nullptr), "method");
    check(worksheet_write_string(ws, row, 4, e.notes.c_str(), nullptr), "notes");
    // Expenses are negated so that the column adds up to the net: 500000 in and 200000 out give
    // 300000. The row advances here, after the entry's last cell.
    check(worksheet_write_number(ws, row++, 5, e.type == "in" ? e.amount : -e.amount, f.money), "amount");
  }
  if (r.entries.empty()) {
    check(worksheet_write_string(ws, row, 0, "Belum ada transaksi pada bulan ini", f.subtitle), "none");
  }
}

}  // namespace

// An out-of-range month gives an empty string, so a title built from it lacks the name but nothing
// reads past the table.
const char* month_name(int month) {
  if (month < 1 || month > 12) return "";
  return kMonths[static_cast<std::size_t>(month - 1)];
}

// The table is tried first, then an empty category becomes "-", and other text has its underscores
// turned to spaces and its words capitalised: "dana_yatim" becomes "Dana Yatim".
std::string category_label(const std::string& category) {
  for (const auto& [key, label] : kCategoryLabels) {
    if (key == category) return label;
  }
  if (category.empty()) return "-";
  std::string label = category;
  bool word_start = true;
  for (char& c : label) {
    if (c == '_') {
      c = ' ';
      word_start = true;
    } else if (word_start) {
      // The cast is needed because toupper is undefined for negative char values, which bytes of
      // non-ASCII text can be.
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      word_start = false;
    }
  }
  return label;
}

std::string report_workbook(const MonthReport& report) {
  // Declared before the workbook so that, on an error, the workbook is closed while its folder
  // still exists.
  TempFolder folder;
  std::string file = (folder.path() / "laporan.xlsx").string();
  std::string period = std::string(month_name(report.month)) + " " + std::to_string(report.year);
  {
    Workbook wb(workbook_new(file.c_str()));
    if (!wb) throw std::runtime_error("cannot start the workbook");
    Formats formats = add_formats(wb.get());

    std::string title = "Laporan Keuangan " + period;
    // Zeroed so that the properties not set below are null.
    lxw_doc_properties properties{};
    properties.title = title.data();
    properties.author = const_cast<char*>("Sorvek");
    check(workbook_set_properties(wb.get(), &properties), "properties");

    lxw_worksheet* summary = workbook_add_worksheet(wb.get(), "Ringkasan");
    lxw_worksheet* entries = workbook_add_worksheet(wb.get(), "Transaksi");
    if (!summary || !entries) throw std::runtime_error("cannot add a worksheet");
    write_summary(summary, formats, report, period);
    write_entries(entries, formats, report);
    // release() gives up ownership before the call, because workbook_close frees the workbook even
    // when it fails and the deleter would otherwise close it again.
    check(workbook_close(wb.release()), "workbook");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("the workbook was not written");
  // The string is built before the locals are destroyed, so the bytes are in memory when the
  // folder is removed.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sorvek::devserver
