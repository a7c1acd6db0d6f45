// A reader for the first worksheet of an Excel workbook (.xlsx, Office Open XML): the package is
// opened with libzip and its parts read with expat. Cells come out as text: shared strings, inline
// strings and formula results as written, numbers in their shortest plain spelling (3, 1.5,
// 81234567890), booleans as TRUE or FALSE. Rows carry their sheet row number, the header row
// usually being 1, so messages name the row the user sees in Excel.
#pragma once

#include <string_view>

#include "csv.hpp"

namespace sorvek::devserver {

// True for the bytes of a ZIP package (what an .xlsx file is).
bool looks_like_xlsx(std::string_view bytes);

// The first sheet of the workbook, in the shape the CSV reader gives; `error` is set, in
// Indonesian, when the file is not a readable workbook.
CsvTable parse_xlsx(std::string_view bytes);

}  // namespace sorvek::devserver
