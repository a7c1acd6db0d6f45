// The rules of a saved report around the download: which month and year may be asked for, what
// counts as a workbook, and how the chosen file is replaced without ever leaving half a file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sorvek::laporan {

inline constexpr std::string_view kBadMonthText = "Bulan laporan harus angka 1 sampai 12";
inline constexpr std::string_view kBadYearText = "Tahun laporan harus empat angka";
inline constexpr std::string_view kNotWorkbookText =
    "Gagal fetch laporan: balasan server bukan berkas Excel (.xlsx)";

// Nothing for a month of one or two digits in 1..12 and a year of exactly four digits; else the
// text that refuses it. The values themselves are kept as given ("3" stays "3").
std::optional<std::string> period_refusal(std::string_view month, std::string_view year);

// An .xlsx workbook is a ZIP package: it begins with a local file header, "PK\x03\x04".
bool is_workbook(std::string_view body);

// Writes `bytes` into a new file beside `path` and renames it over `path` once everything is on
// disk, so a failure leaves whatever `path` held untouched and no temporary file behind. A path
// that is a symbolic link replaces the file it points to. The new file gets the mode of the file
// it replaces, or the process's default for a new file. Answers the system's error text
// ("No space left on device (os error 28)") on failure.
std::optional<std::string> replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace sorvek::laporan
