// The monthly report as an Excel workbook (.xlsx), written with libxlsxwriter.
#pragma once

#include <string>
#include <vector>

namespace sorvek::devserver {

struct ReportLine {
  std::string category;
  double total = 0;
};

struct ReportEntry {
  std::string date;  // "YYYY-MM-DD"
  std::string type;  // "in" or "out"
  std::string category;
  std::string payment_method;
  std::string notes;
  double amount = 0;
};

struct MonthReport {
  int month = 1;
  int year = 2000;
  std::string masjid_name;
  std::string masjid_address;
  double pemasukan_bulan_ini = 0;
  double pengeluaran_bulan_ini = 0;
  double saldo_akhir_bulan = 0;
  double saldo_total_kas = 0;
  std::vector<ReportLine> pemasukan;
  std::vector<ReportLine> pengeluaran;
  std::vector<ReportEntry> entries;  // the month's cash entries, oldest first
};

// The long Indonesian name of a month 1..12 ("Januari" ... "Desember").
const char* month_name(int month);
// "zakat_fitrah" -> "Zakat Fitrah".
std::string category_label(const std::string& category);

// The whole workbook file: a sheet "Ringkasan" (the four figures and the two breakdowns) and a
// sheet "Transaksi" (every entry of the month). Throws std::runtime_error when the library fails.
std::string report_workbook(const MonthReport& report);

}  // namespace sorvek::devserver
