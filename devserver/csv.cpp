/*
 * Turns the text of a CSV file into rows of cells in one pass over its characters. parse_csv
 * strips a byte-order mark, refuses text with NUL bytes or broken UTF-8, picks the separator from
 * the first line, then builds one cell at a time. A finished cell is moved into the current row
 * and a finished row into the table, while a running byte count limits the memory taken. A text
 * that is refused yields an error message and no rows.
 */
#include "csv.hpp"

namespace sorvek::devserver {

namespace {

// What the read rows may hold in all. An empty cell is one separator in the file but a whole text
// in memory, so a file of commas alone would otherwise take some thirty times its size.
constexpr std::size_t kMaxHeldBytes = 64u << 20;

struct TooLarge {};

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

char detect_separator(std::string_view text) {
  std::size_t counts[3] = {0, 0, 0};
  const char candidates[3] = {',', ';', '\t'};
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && (c == '\n' || c == '\r')) break;
    for (int k = 0; k < 3; ++k) {
      if (!quoted && c == candidates[k]) ++counts[k];
    }
  }
  // Only a strictly higher count wins, so a tie or a line without separators falls to the comma.
  // The header "Nama;Alamat, RT;HP" counts one comma and two semicolons and gives ';'.
  int best = 0;
  for (int k = 1; k < 3; ++k) {
    if (counts[k] > counts[best]) best = k;
  }
  return candidates[best];
}

bool blank(const std::vector<std::string>& cells) {
  for (const auto& cell : cells) {
    if (cell.find_first_not_of(" \t") != std::string::npos) return false;
  }
  return true;
}

}  // namespace

CsvTable parse_csv(std::string_view text) {
  CsvTable table;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.find('\0') != std::string_view::npos || !valid_utf8(text)) {
    table.error = "Berkas bukan teks CSV (UTF-8) yang dapat dibaca.";
    return table;
  }
  const char separator = detect_separator(text);

  std::vector<std::string> cells;
  std::string cell;
  std::size_t record = 1;
  bool quoted = false;
  bool row_has_content = false;
  std::size_t held = 0, row_bytes = 0;
  auto take_cell = [&] {
    const std::size_t bytes = sizeof(std::string) + cell.size();
    if (bytes > kMaxHeldBytes - held) throw TooLarge{};
    held += bytes;
    row_bytes += bytes;
    cells.push_back(std::move(cell));
    cell.clear();
  };
  auto end_row = [&] {
    take_cell();
    if (blank(cells)) {
      // A blank record is dropped, so the bytes of its cells are given back. Its number is still
      // used up, which keeps later record numbers in step with the file.
      held -= row_bytes;
    } else {
      if (sizeof(CsvRow) > kMaxHeldBytes - held) throw TooLarge{};
      held += sizeof(CsvRow);
      table.rows.push_back(CsvRow{record, std::move(cells)});
    }
    cells.clear();
    row_bytes = 0;
    ++record;
    row_has_content = false;
  };

  try {
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (quoted) {
        if (c == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            cell += '"';
            ++i;
          } else {
            quoted = false;
          }
        } else {
          cell += c;
        }
        continue;
      }
      row_has_content = true;
      // A quote opens a quoted cell only when nothing but spaces or tabs came before it; in ab"c
      // it is kept as text.
      if (c == '"' && cell.find_first_not_of(" \t") == std::string::npos) {
        cell.clear();
        quoted = true;
      } else if (c == separator) {
        take_cell();
      } else if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        end_row();
      } else {
        cell += c;
      }
    }
    if (quoted) {
      table.error = "Berkas CSV rusak: tanda kutip pada baris " + std::to_string(record) + " tidak ditutup.";
      table.rows.clear();
      return table;
    }
    // The last record may lack a line end. Right after a line end all three tests are false, so no
    // extra record is added.
    if (row_has_content || !cells.empty() || !cell.empty()) end_row();
  } catch (const TooLarge&) {
    table.error = "Berkas CSV terlalu besar untuk diimport.";
    table.rows.clear();
  }
  return table;
}

}  // namespace sorvek::devserver
