// What counts as a report workbook in a download.
#pragma once

#include <string_view>

namespace sorvek::laporan {

inline constexpr std::string_view kNotWorkbookText = "Gagal fetch laporan: balasan server bukan berkas Excel (.xlsx)";

// An .xlsx workbook is a ZIP package: it begins with a local file header, "PK\x03\x04". An empty
// body, an HTML page or a JSON reply is none.
bool is_workbook(std::string_view body);

}  // namespace sorvek::laporan
