// The stand-in server's .xlsx import reader: a ZIP package from the upload, its XML parts read with
// expat. A file is either refused with a text or read as rows that keep the reader's own bounds.
//
// An input that begins with "PK" is the upload itself. Any other input is the sheet's XML, then
// after a NUL byte the shared strings' XML, then after another the workbook's relationships,
// packed here into a workbook beside fixed other parts: mutated bytes inside a real package
// mostly break its checksums, so the XML readers would hardly be reached that way.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xlsx.hpp"

namespace {

constexpr const char* kPackageRels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/></Relationships>";
constexpr const char* kWorkbook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Data\" "
    "sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
constexpr const char* kWorkbookRels =
    "<?xml version=\"1.0\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>";

// The parts as an uncompressed ZIP package, written into memory.
std::string package(const std::vector<std::pair<const char*, std::string_view>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (buffer == nullptr) std::abort();
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
  if (archive == nullptr) std::abort();
  for (const auto& [name, content] : parts) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) std::abort();
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) std::abort();
  std::string bytes;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(zip_source_tell(buffer)));
    zip_source_seek(buffer, 0, SEEK_SET);
    if (zip_source_read(buffer, bytes.data(), bytes.size()) != static_cast<zip_int64_t>(bytes.size())) std::abort();
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  return bytes;
}

std::string workbook_of(std::string_view input) {
  std::string_view segments[3] = {};
  for (auto& segment : segments) {
    const auto cut = input.find('\0');
    segment = input.substr(0, cut);
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }
  return package({{"_rels/.rels", kPackageRels},
                  {"xl/workbook.xml", kWorkbook},
                  {"xl/_rels/workbook.xml.rels", segments[2].empty() ? std::string_view(kWorkbookRels) : segments[2]},
                  {"xl/sharedStrings.xml", segments[1]},
                  {"xl/worksheets/sheet1.xml", segments[0]}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string bytes = input.substr(0, 2) == "PK" ? std::string(input) : workbook_of(input);
  const auto table = sorvek::devserver::parse_xlsx(bytes);
  if (!table.error.empty() && !table.rows.empty()) std::abort();  // a refusal hands back no rows
  for (const auto& row : table.rows) {
    if (row.line == 0 || row.cells.empty() || row.cells.size() > 1024) std::abort();
    bool blank = true;
    for (const auto& cell : row.cells) blank = blank && cell.find_first_not_of(" \t\r\n") == std::string_view::npos;
    if (blank) std::abort();  // blank rows are left out
  }
  return 0;
}
