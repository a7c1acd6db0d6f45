// The rules of a report download around the request: which month and year may be asked for, and
// what counts as a workbook.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sorvek::laporan {

inline constexpr std::string_view kBadMonthText = "Bulan laporan harus angka 1 sampai 12";
inline constexpr std::string_view kBadYearText = "Tahun laporan harus empat angka";
inline constexpr std::string_view kNotWorkbookText = "Gagal fetch laporan: balasan server bukan berkas Excel (.xlsx)";

// Nothing for a month of one or two digits in 1..12 and a year of exactly four digits; else the
// text that refuses it. The values themselves are sent as given ("3" stays "3").
std::optional<std::string> period_refusal(std::string_view month, std::string_view year);

// An .xlsx workbook is a ZIP package: it begins with a local file header, "PK\x03\x04". An empty
// body, an HTML page or a JSON reply is none.
bool is_workbook(std::string_view body);

}  // namespace sorvek::laporan
