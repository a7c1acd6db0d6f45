// Small .xlsx packages for the import tests, written with libzip from the parts a test gives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace sorvek::test {

using XlsxParts = std::vector<std::pair<std::string, std::string>>;  // name in the ZIP, content

// The archive goes through a temporary file, because zip_open works on a path and the bytes are
// read back from there. The process id and a counter make the name, so test programs running side
// by side and repeated calls in one program do not share a file. If the archive cannot be opened,
// the test is marked failed and an empty string comes back.
inline std::string zip_bytes(const XlsxParts& parts) {
  static int counter = 0;
  std::string path =
      ::testing::TempDir() + "sorvek-xlsx-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".xlsx";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr) << "zip_open " << error;
  if (archive == nullptr) return {};
  for (const auto& [name, content] : parts) {
    // The last argument 0 leaves the buffer with the caller: libzip neither copies nor frees it.
    // It reads the content only in zip_close, so `parts` must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
  }
  // Closing is what writes the package to disk, so it has to come before the file is read back.
  EXPECT_EQ(zip_close(archive), 0);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

inline const char* const kSheetNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves both as the namespace of the r:id attribute and as the stem of the relationship types, to
// which "/worksheet" and the like are appended.
inline const char* const kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a workbook whose one sheet has `sheet_data` (the inside of <sheetData>) and whose
// shared strings are `shared` (the inside of <sst>).
inline XlsxParts simple_xlsx_parts(const std::string& sheet_data, const std::string& shared = "") {
  const std::string rel = std::string(kRelNs);
  // The worksheet stays the last part: the import tests swap its content through back().
  return {
      {"_rels/.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "</Relationships>"},
      {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + std::string(kSheetNs) + "\" xmlns:r=\"" + rel +
                              "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships "
       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" +
           rel +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
           "</Relationships>"},
      {"xl/sharedStrings.xml",
       "<?xml version=\"1.0\"?><sst xmlns=\"" + std::string(kSheetNs) + "\">" + shared + "</sst>"},
      {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + std::string(kSheetNs) +
                                       "\"><sheetData>" + sheet_data + "</sheetData></worksheet>"},
  };
}

inline std::string simple_xlsx(const std::string& sheet_data, const std::string& shared = "") {
  return zip_bytes(simple_xlsx_parts(sheet_data, shared));
}

}  // namespace sorvek::test
