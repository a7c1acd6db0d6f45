// A small reader for the CSV files that spreadsheet programs save: comma, semicolon or tab as the
// separator (taken from the header line), double-quoted cells with "" for a quote, CRLF or LF line
// ends, an optional UTF-8 byte-order mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sorvek::devserver {

struct CsvRow {
  std::size_t line;  // 1-based record number in the file, the header being 1
  std::vector<std::string> cells;
};

struct CsvTable {
  std::vector<CsvRow> rows;  // blank records left out
  std::string error;         // set when the text cannot be read as CSV
};

CsvTable parse_csv(std::string_view text);

}  // namespace sorvek::devserver
