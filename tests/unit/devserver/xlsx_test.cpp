// The .xlsx reader of the stand-in's imports: what a workbook's first sheet reads as, and the
// clear refusals of files that are not readable workbooks.
#include "xlsx.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlsx_files.h"

namespace {

using sorvek::devserver::CsvTable;
using sorvek::devserver::parse_xlsx;
using sorvek::test::kRelNs;
using sorvek::test::kSheetNs;
using sorvek::test::simple_xlsx;
using sorvek::test::zip_bytes;

// A copy of one table row that can be compared as a whole, so that a test states its expected rows
// as one literal. The line is part of the comparison, so a row with the right cells under the
// wrong sheet row number fails.
struct Row {
  std::size_t line;
  std::vector<std::string> cells;
  bool operator==(const Row&) const = default;
};

std::vector<Row> rows_of(const CsvTable& table) {
  std::vector<Row> rows;
  for (const auto& r : table.rows) rows.push_back(Row{r.line, r.cells});
  return rows;
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The brackets keep
// empty and blank cells visible, as in "6: [ ] []".
void PrintTo(const Row& row, std::ostream* os) {
  *os << row.line << ":";
  for (const auto& c : row.cells) *os << " [" << c << "]";
}

TEST(XlsxReader, TheFirstSheetInWorkbookOrderReadsAsTextRowsWithTheirSheetRowNumbers) {
  const std::string rel(kRelNs);
  const std::string rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  // The first sheet is stored as sheet2.xml; prefixed element names, as some producers write them;
  // a rich-text shared string with a phonetic guide; a cell without a reference; an empty row.
  std::string bytes = zip_bytes({
      {"_rels/.rels", "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"r1\" Type=\"" + rel +
                          "/officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<x:workbook xmlns:x=\"" + std::string(kSheetNs) + "\" xmlns:r=\"" + rel +
                              "\"><x:sheets><x:sheet name=\"Data\" sheetId=\"2\" r:id=\"rId7\"/>"
                              "<x:sheet name=\"Lain\" sheetId=\"1\" r:id=\"rId1\"/></x:sheets></x:workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + rels_ns +
                                         "\">"
                                         "<Relationship Id=\"rId1\" Type=\"" +
                                         rel +
                                         "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                         "<Relationship Id=\"rId7\" Type=\"" +
                                         rel +
                                         "/worksheet\" Target=\"./worksheets/../worksheets/sheet2.xml\"/>"
                                         "<Relationship Id=\"rId9\" Type=\"" +
                                         rel +
                                         "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                                         "</Relationships>"},
      {"xl/sharedStrings.xml",
       "<x:sst xmlns:x=\"" + std::string(kSheetNs) +
           "\">"
           "<x:si><x:t>Nama</x:t></x:si>"
           "<x:si><x:t xml:space=\"preserve\">Jenis Kelamin</x:t></x:si>"
           "<x:si><x:r><x:t xml:space=\"preserve\">Impor </x:t></x:r><x:r><x:rPr><x:b/></x:rPr>"
           "<x:t>Excel &amp; Co</x:t></x:r><x:rPh sb=\"0\" eb=\"1\"><x:t>ふりがな</x:t></x:rPh></x:si>"
           "</x:sst>"},
      {"xl/worksheets/sheet1.xml", "<x:worksheet xmlns:x=\"" + std::string(kSheetNs) +
                                       "\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>Salah"
                                       "</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"},
      {"xl/worksheets/sheet2.xml",
       "<x:worksheet xmlns:x=\"" + std::string(kSheetNs) +
           "\"><x:sheetData>"
           "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
           "<x:c r=\"D1\" t=\"inlineStr\"><x:is><x:t>No HP</x:t></x:is></x:c></x:row>"
           "<x:row r=\"2\"><x:c r=\"A2\" t=\"s\"><x:v>2</x:v></x:c>"
           "<x:c r=\"B2\" t=\"inlineStr\"><x:is><x:r><x:t>L</x:t></x:r></x:is></x:c>"
           "<x:c r=\"C2\"><x:v>3</x:v></x:c><x:c r=\"D2\" t=\"n\"><x:v>81234567890</x:v></x:c></x:row>"
           "<x:row r=\"3\"/>"
           "<x:row r=\"5\"><x:c r=\"A5\" t=\"str\"><x:f>UPPER(\"siti\")</x:f><x:v>SITI</x:v></x:c>"
           "<x:c r=\"B5\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"C5\"><x:v>1.5</x:v></x:c>"
           "<x:c><x:v>6.2812345678900001E+12</x:v></x:c></x:row>"
           "<x:row r=\"6\"><x:c r=\"A6\" t=\"inlineStr\"><x:is><x:t> </x:t></x:is></x:c>"
           "<x:c r=\"AA6\"><x:v>0.1</x:v></x:c></x:row>"
           "</x:sheetData></x:worksheet>"},
  });
  CsvTable table = parse_xlsx(bytes);
  ASSERT_EQ(table.error, "");
  // Column AA is 1 * 26 + 1 = 27, so its cell lands at index 26 and the row is 27 cells wide, with
  // empty text between the two cells it names.
  std::vector<std::string> wide(27);
  wide[0] = " ";
  wide[26] = "0.1";
  // Row 1 has no C1, so an empty cell keeps "No HP" in the fourth column. The empty row 3 and the
  // absent row 4 give no entry, yet row 5 keeps its number. The cell without a reference follows
  // C5 and so becomes D5, and its 6.2812345678900001E+12 reads as the plain digits 6281234567890.
  // The phonetic text of the third shared string is left out of "Impor Excel & Co".
  EXPECT_EQ(rows_of(table), (std::vector<Row>{
                                {1, {"Nama", "Jenis Kelamin", "", "No HP"}},
                                {2, {"Impor Excel & Co", "L", "3", "81234567890"}},
                                {5, {"SITI", "TRUE", "1.5", "6281234567890"}},
                                {6, wide},
                            }));
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Each case pairs a package with a fragment of the message it must give. Damage inside a part
// names that part, while a file that is no workbook at all or is too large gets a general message.
TEST(XlsxReader, FilesThatAreNoReadableWorkbookGetAClearMessage) {
  struct Case {
    const char* why;
    std::string bytes;
    std::string message_part;
  };
  // The cell asks for shared string 0. With an empty table that index is already past the end,
  // which is how the same cell serves the case of a bad index further down.
  const std::string cell_a1 = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
  // The package is sound except for its shared strings, where the only text comes from an entity
  // declared in the document itself. The refusal must therefore name xl/sharedStrings.xml and not
  // the sheet that uses the string.
  auto with_entities = sorvek::test::simple_xlsx_parts(cell_a1);
  for (auto& [name, content] : with_entities) {
    if (name == "xl/sharedStrings.xml") {
      content = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"Nama\">]><sst xmlns=\"" + std::string(kSheetNs) +
                "\"><si><t>&a;</t></si></sst>";
    }
  }
  auto oversized = sorvek::test::simple_xlsx_parts("");
  // 65 << 20 is 68,157,440 spaces in the worksheet, which is the last part. A run of one character
  // deflates to very little, so only the unpacked size can give this case away.
  oversized.back().second = std::string(65u << 20, ' ');
  // The last two cases stay small as XML and grow only as a table. Column AMJ is 1 * 676 + 13 * 26
  // + 10 = 1024, so 20,000 rows padded to it would make 20,480,000 cells. In the other, 1,000
  // cells repeating a string of 200,000 characters would make 200,000,000 characters of text.
  const Case cases[] = {
      {"a ZIP signature and nothing behind it", std::string("PK\x03\x04garbage", 11), "bukan buku kerja Excel"},
      {"a ZIP without a workbook", zip_bytes({{"notes.txt", "halo"}}), "bukan buku kerja Excel"},
      {"a workbook without sheets",
       zip_bytes({{"xl/workbook.xml", "<workbook xmlns=\"" + std::string(kSheetNs) + "\"><sheets/></workbook>"}}),
       "tidak berisi lembar kerja"},
      {"a sheet that is not well-formed XML", simple_xlsx("<row r=\"1\"><c r=\"A1\"><v>1</v></row>"),
       "bagian xl/worksheets/sheet1.xml tidak dapat dibaca"},
      {"a shared-string index past the table", simple_xlsx(cell_a1, ""),
       "bagian xl/worksheets/sheet1.xml tidak dapat dibaca"},
      {"a cell reference without a column", simple_xlsx("<row r=\"1\"><c r=\"7\"><v>1</v></c></row>"),
       "bagian xl/worksheets/sheet1.xml tidak dapat dibaca"},
      {"a part that declares entities", zip_bytes(with_entities), "bagian xl/sharedStrings.xml tidak dapat dibaca"},
      // A few KiB of package that would unpack into far more than any import sheet holds.
      {"a sheet part that unpacks past its cap", zip_bytes(oversized), "terlalu besar"},
      {"rows each padded out to the last column",
       simple_xlsx(repeated("<row><c r=\"AMJ1\" t=\"b\"><v>1</v></c></row>", 20000)), "terlalu besar"},
      {"cells that all repeat one long shared string",
       simple_xlsx("<row>" + repeated("<c t=\"s\"><v>0</v></c>", 1000) + "</row>",
                   "<si><t>" + std::string(200000, 'x') + "</t></si>"),
       "terlalu besar"},
  };
  for (const auto& c : cases) {
    CsvTable table = parse_xlsx(c.bytes);
    EXPECT_NE(table.error.find(c.message_part), std::string::npos) << c.why << ": " << table.error;
    // A refused file gives no rows at all, not even those read before the fault was met.
    EXPECT_TRUE(table.rows.empty()) << c.why;
  }
}

}  // namespace
