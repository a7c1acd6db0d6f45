/*
 * Turns the bytes of a workbook into rows of text. parse_xlsx calls read_first_sheet, which opens
 * the ZIP in memory, follows the relationships from the package to the workbook and on to its
 * first sheet, and feeds each part through walk_xml to a small reader class. The shared strings
 * are read before the sheet, because SheetReader looks cells up in them while it parses. One
 * Budget serves both of those readers, so strings and rows count against a single limit. Failures
 * travel as BadFile exceptions and become the table's error text in parse_xlsx.
 */
#include "xlsx.hpp"

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvek::devserver {

namespace {

// An import sheet is a few columns and at most some thousand rows; these bound what a crafted file
// (a ZIP bomb, a cell in column XFD on every row) can make the server hold.
constexpr zip_uint64_t kMaxPartBytes = 64ull << 20;
constexpr std::size_t kMaxColumns = 1024;
// What the read rows and shared strings may hold in all. A few bytes of XML can stand for much
// more: a cell far to the right pads its row with empty cells, and every cell may repeat one long
// shared string.
constexpr std::size_t kMaxHeldBytes = 64u << 20;

const char* const kNotWorkbook = "Berkas bukan buku kerja Excel (.xlsx) yang dapat dibaca.";
const char* const kTooLarge = "Berkas Excel terlalu besar untuk diimport.";

// Carries the text the user will read; parse_xlsx catches it and copies the message into the
// table.
struct BadFile {
  std::string message;
};

BadFile broken_part(const std::string& part) {
  return BadFile{"Berkas Excel rusak: bagian " + part + " tidak dapat dibaca."};
}

// The bytes the reader holds for the caller, charged as they are taken and given back when a
// blank row is dropped.
class Budget {
 public:
  // held_ stays at or below kMaxHeldBytes, so this subtraction cannot wrap, whereas held_ + bytes
  // could overflow for a huge request. A refused charge leaves held_ unchanged.
  void charge(std::size_t bytes) {
    if (bytes > kMaxHeldBytes - held_) throw BadFile{kTooLarge};
    held_ += bytes;
  }
  // The min keeps held_ from wrapping below zero.
  void refund(std::size_t bytes) { held_ -= std::min(bytes, held_); }

 private:
  std::size_t held_ = 0;
};

// zip_discard closes the archive without writing anything back, which fits one opened read-only.
struct ArchiveDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryClose {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
struct ParserFree {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;

Archive open_archive(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It keeps reading from the caller's memory, so bytes
  // must outlive the returned archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (archive == nullptr) {
    // An opened archive owns its source and frees it; only when opening fails is the source still
    // ours to free.
    if (source) zip_source_free(source);
    throw BadFile{kNotWorkbook};
  }
  return Archive(archive);
}

// The part's unpacked bytes, or nothing when the package has no such part.
std::optional<std::string> read_part(zip_t* archive, const std::string& name) {
  // Part names match without regard to case, so a relationship that says "Workbook.xml" still
  // finds "workbook.xml".
  zip_int64_t index = zip_name_locate(archive, name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return std::nullopt;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
    throw broken_part(name);
  }
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxPartBytes) {
    throw BadFile{kTooLarge};
  }
  // An entry under a password is reported as an unreadable workbook, not as a damaged part.
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    throw BadFile{kNotWorkbook};
  }
  std::unique_ptr<zip_file_t, EntryClose> entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
  if (!entry) throw broken_part(name);
  std::string out;
  char buffer[1 << 16];
  zip_int64_t n = 0;
  // Each pass takes up to 64 KiB, so out can exceed the limit by at most one buffer before it is
  // refused. A count of 0 is the end of the entry, a negative one an error.
  while ((n = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<std::size_t>(n));
    // The size in the directory may lie; the bytes that come out decide.
    if (out.size() > kMaxPartBytes) throw BadFile{kTooLarge};
  }
  if (n < 0) throw broken_part(name);  // also a failed checksum at the end of the entry
  return out;
}

// ---- XML ------------------------------------------------------------------------------------

// Element and attribute names arrive as "namespace\x01local"; the readers go by the local name,
// since producers differ in the prefixes they write.
constexpr char kNsSeparator = '\x01';

// "ns\x01sheet" gives "sheet"; a name without a namespace, as unprefixed attributes have, comes
// back whole. The view points into expat's memory.
std::string_view local_name(const XML_Char* name) {
  std::string_view s(name);
  auto cut = s.rfind(kNsSeparator);
  return cut == std::string_view::npos ? s : s.substr(cut + 1);
}

// attrs is expat's flat list of name, value, name, value, ended by a null pointer, hence the step
// of two. The result is null when the attribute is absent, and otherwise valid only during the
// callback.
const char* attribute(const XML_Char** attrs, std::string_view local) {
  for (std::size_t i = 0; attrs[i] != nullptr; i += 2) {
    if (local_name(attrs[i]) == local) return attrs[i + 1];
  }
  return nullptr;
}

// walk_xml calls these with local names, in document order. The views and attrs belong to expat,
// so a reader copies what must last. One stretch of text may arrive in several text calls, so
// readers append rather than assign.
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void open(std::string_view name, const XML_Char** attrs) = 0;
  virtual void close(std::string_view name) = 0;
  virtual void text(std::string_view) {}
};

// No exception may cross expat's C frames: a handler's failure is kept here, the parse stopped,
// and the failure thrown again once XML_Parse has returned.
struct WalkState {
  XML_Parser parser;
  XmlHandler* handler;
  const std::string* part;
  std::optional<BadFile> failure;
  bool doctype = false;

  template <class F>
  void guarded(F&& f) {
    // expat may still make a few callbacks after it was told to stop; skipping them keeps the
    // first failure as the one reported.
    if (failure) return;
    try {
      f();
    } catch (const BadFile& bad) {
      failure = bad;
    } catch (const std::bad_alloc&) {
      failure = BadFile{kTooLarge};
    } catch (...) {
      failure = broken_part(*part);
    }
    // XML_FALSE ends the parse for good instead of suspending it, and XML_Parse then returns an
    // error status.
    if (failure) XML_StopParser(parser, XML_FALSE);
  }
};

void walk_xml(const std::string& part, const std::string& document, XmlHandler& handler) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreateNS("UTF-8", kNsSeparator));
  if (!parser) throw broken_part(part);
  // The callbacks receive only a void pointer, so what they need sits in this struct, which stays
  // alive on the stack until XML_Parse has returned.
  WalkState state{parser.get(), &handler, &part, std::nullopt};
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(
      parser.get(),
      [](void* data, const XML_Char* name, const XML_Char** attrs) {
        auto* s = static_cast<WalkState*>(data);
        s->guarded([&] { s->handler->open(local_name(name), attrs); });
      },
      [](void* data, const XML_Char* name) {
        auto* s = static_cast<WalkState*>(data);
        s->guarded([&] { s->handler->close(local_name(name)); });
      });
  XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* chars, int length) {
    auto* s = static_cast<WalkState*>(data);
    s->guarded([&] { s->handler->text(std::string_view(chars, static_cast<std::size_t>(length))); });
  });
  // Workbook parts never carry a document type; one that does may declare entities, so it is
  // refused rather than expanded.
  XML_SetStartDoctypeDeclHandler(parser.get(), [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* s = static_cast<WalkState*>(data);
    s->doctype = true;
    XML_StopParser(s->parser, XML_FALSE);
  });
  if (document.size() > static_cast<std::size_t>(INT32_MAX)) throw broken_part(part);
  XML_Status status = XML_Parse(parser.get(), document.data(), static_cast<int>(document.size()), XML_TRUE);
  // Checked before the status: a stopped parse also reports an error, which would hide the
  // handler's own message behind the general one.
  if (state.failure) throw *state.failure;
  if (status != XML_STATUS_OK || state.doctype) throw broken_part(part);
}

// ---- package structure ----------------------------------------------------------------------

// A relationship target, relative to the folder of the part that names it (or absolute from the
// package root), as a name inside the ZIP.
std::string resolve_target(const std::string& source_part, const std::string& target) {
  // From "xl/workbook.xml", the target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"
  // and "../a.xml" gives "a.xml"; "/xl/a.xml" gives "xl/a.xml" whatever the source part is.
  std::string joined;
  if (!target.empty() && target[0] == '/') {
    joined = target.substr(1);
  } else {
    auto slash = source_part.rfind('/');
    joined = (slash == std::string::npos ? "" : source_part.substr(0, slash + 1)) + target;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    auto end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string piece = joined.substr(start, end - start);
    if (piece == "..") {
      // A ".." at the package root is dropped, so the result never begins above it.
      if (!parts.empty()) parts.pop_back();
    } else if (!piece.empty() && piece != ".") {
      parts.push_back(piece);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& piece : parts) out += (out.empty() ? "" : "/") + piece;
  return out;
}

// The relationships part of a part: "xl/workbook.xml" → "xl/_rels/workbook.xml.rels".
std::string rels_of(const std::string& part) {
  auto slash = part.rfind('/');
  // The package itself is asked for as the empty name, which gives "_rels/.rels".
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

struct Relationship {
  std::string type;
  std::string target;
};

class RelsReader : public XmlHandler {
 public:
  // The same relationships twice over: by_id answers the workbook's reference to its sheet,
  // in_order the search by type.
  std::map<std::string, Relationship> by_id;
  std::vector<Relationship> in_order;

  void open(std::string_view name, const XML_Char** attrs) override {
    if (name != "Relationship") return;
    const char* id = attribute(attrs, "Id");
    const char* type = attribute(attrs, "Type");
    const char* target = attribute(attrs, "Target");
    const char* mode = attribute(attrs, "TargetMode");
    // An external target is not a name inside the ZIP, so it could not be read as a part.
    if (!target || (mode && std::string_view(mode) == "External")) return;
    Relationship rel{type ? type : "", target};
    if (id) by_id.emplace(id, rel);
    in_order.push_back(std::move(rel));
  }
  void close(std::string_view) override {}

  // Compares only the end of the type URI, because the part before it differs between the
  // transitional and strict forms of the format. The first match in document order wins; null
  // means there is none.
  const Relationship* of_type(std::string_view suffix) const {
    for (const auto& rel : in_order) {
      if (rel.type.size() >= suffix.size() &&
          std::string_view(rel.type).substr(rel.type.size() - suffix.size()) == suffix) {
        return &rel;
      }
    }
    return nullptr;
  }
};

RelsReader read_rels(zip_t* archive, const std::string& part) {
  RelsReader rels;
  const std::string name = rels_of(part);
  // A part without a relationships file gives an empty reader, not an error; the caller decides
  // whether something it needs is missing.
  if (auto doc = read_part(archive, name)) walk_xml(name, *doc, rels);
  return rels;
}

class FirstSheetReader : public XmlHandler {
 public:
  std::optional<std::string> relationship_id;

  void open(std::string_view name, const XML_Char** attrs) override {
    // Takes the first sheet listed in the workbook part, whatever its file is called in the ZIP.
    // "id" is the local name of the relationship attribute and does not match "sheetId".
    if (name != "sheet" || relationship_id) return;
    if (const char* id = attribute(attrs, "id")) relationship_id = id;
  }
  void close(std::string_view) override {}
};

// The text of a string item (<si> or <is>): its <t> runs, leaving out the phonetic guides (<rPh>).
class StringItemText {
 public:
  void open(std::string_view name) {
    // A depth rather than a flag, so text counts again only once each open guide has closed.
    if (name == "rPh") ++phonetic_;
    if (name == "t") in_t_ = true;
  }
  void close(std::string_view name) {
    if (name == "rPh" && phonetic_ > 0) --phonetic_;
    if (name == "t") in_t_ = false;
  }
  void text(std::string_view s) {
    // Appending joins the runs of a formatted cell: "Ah" and "mad" in two <t> elements give
    // "Ahmad".
    if (in_t_ && phonetic_ == 0) value_ += s;
  }
  std::string take() {
    in_t_ = false;
    phonetic_ = 0;
    return std::exchange(value_, {});
  }

 private:
  std::string value_;
  bool in_t_ = false;
  int phonetic_ = 0;
};

class SharedStringsReader : public XmlHandler {
 public:
  explicit SharedStringsReader(Budget& budget) : budget_(budget) {}

  std::vector<std::string> strings;

  void open(std::string_view name, const XML_Char**) override {
    if (name == "si") {
      in_item_ = true;
      // Called for its reset, so nothing left over leaks into the new item.
      item_.take();
    } else if (in_item_) {
      item_.open(name);
    }
  }
  void close(std::string_view name) override {
    if (name == "si") {
      std::string item = item_.take();
      budget_.charge(sizeof(std::string) + item.size());
      // An empty item is stored as well: cells refer to strings by position, and leaving one out
      // would shift those after it.
      strings.push_back(std::move(item));
      in_item_ = false;
    } else if (in_item_) {
      item_.close(name);
    }
  }
  void text(std::string_view s) override {
    if (in_item_) item_.text(s);
  }

 private:
  Budget& budget_;
  bool in_item_ = false;
  StringItemText item_;
};

// "3", "1.5", "81234567890": a stored double in the spelling a person typed.
std::string number_text(const std::string& stored) {
  double value = 0;
  auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
  if (ec != std::errc() || end != stored.data() + stored.size() || !std::isfinite(value)) {
    return stored;
  }
  // Below 1e15 a whole double converts to long long exactly, so "8.123456789E10" becomes
  // "81234567890". Other values go through 15 significant digits, which turns a stored
  // 0.30000000000000004 into "0.3".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

bool blank(const std::vector<std::string>& cells) {
  for (const auto& cell : cells) {
    if (cell.find_first_not_of(" \t\r\n") != std::string::npos) return false;
  }
  return true;
}

class SheetReader : public XmlHandler {
 public:
  SheetReader(std::string part, const std::vector<std::string>& shared, Budget& budget)
      : part_(std::move(part)), shared_(shared), budget_(budget) {}

  std::vector<CsvRow> rows;

  void open(std::string_view name, const XML_Char** attrs) override {
    if (name == "sheetData") {
      in_data_ = true;
    } else if (!in_data_) {
      return;
    } else if (name == "row") {
      const char* r = attribute(attrs, "r");
      // The r attribute is optional; a row without it follows the one before. Blank rows move the
      // number on too, although they are dropped later.
      row_number_ = r ? parse_row_number(r) : row_number_ + 1;
      cells_.clear();
      row_bytes_ = sizeof(CsvRow);
      budget_.charge(row_bytes_);
      // One before the first column, so that a first cell without a reference lands in column 0.
      column_ = -1;
    } else if (name == "c") {
      const char* r = attribute(attrs, "r");
      const char* t = attribute(attrs, "t");
      column_ = r ? parse_column(r) : column_ + 1;
      type_ = t ? t : "n";
      value_.clear();
      in_cell_ = true;
    } else if (in_cell_ && name == "v") {
      // Only <v> and <is> open a way for text into the cell, so a formula's own source in <f> is
      // passed over and its stored result is taken.
      in_v_ = true;
    } else if (in_cell_ && name == "is") {
      in_inline_ = true;
      inline_.take();
    } else if (in_inline_) {
      inline_.open(name);
    }
  }

  void close(std::string_view name) override {
    if (!in_data_) return;
    if (name == "sheetData") {
      in_data_ = false;
    } else if (name == "row") {
      if (blank(cells_)) {
        // row_bytes_ holds what this row has charged so far, its cells included, so a long tail of
        // blank formatted rows costs nothing in the end.
        budget_.refund(row_bytes_);
      } else {
        rows.push_back(CsvRow{row_number_, std::move(cells_)});
      }
      // After the move above cells_ is in an unspecified state; clearing makes it usable again.
      cells_.clear();
      row_bytes_ = 0;
    } else if (name == "c") {
      store_cell();
      in_cell_ = false;
    } else if (name == "v") {
      in_v_ = false;
    } else if (name == "is") {
      value_ = inline_.take();
      in_inline_ = false;
    } else if (in_inline_) {
      inline_.close(name);
    }
  }

  void text(std::string_view s) override {
    if (in_v_) value_ += s;
    if (in_inline_) inline_.text(s);
  }

 private:
  std::size_t parse_row_number(const char* text) {
    std::size_t n = 0;
    std::string_view s(text);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || n == 0) throw broken_part(part_);
    return n;
  }

  // "C7" → 2; the letters are the column, the digits repeat the row.
  long parse_column(const char* ref) {
    // Letters are digits in base 26 counting from 1: "AB3" gives 1, then 1 * 26 + 2 = 28, so index
    // 27. Checking the limit inside the loop keeps a long run of letters from overflowing.
    long column = 0;
    std::size_t letters = 0;
    for (const char* p = ref; *p >= 'A' && *p <= 'Z'; ++p, ++letters) {
      column = column * 26 + (*p - 'A' + 1);
      if (column > 16384) throw broken_part(part_);  // past XFD, Excel's last column
    }
    if (letters == 0) throw broken_part(part_);
    return column - 1;
  }

  void store_cell() {
    std::string text;
    if (type_ == "s") {
      std::size_t index = 0;
      auto [end, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
      // The index must be a whole number inside the table; anything else refuses the file rather
      // than importing a wrong text.
      if (ec != std::errc() || end != value_.data() + value_.size() || index >= shared_.size()) {
        throw broken_part(part_);
      }
      text = shared_[index];
    } else if (type_ == "inlineStr" || type_ == "str" || type_ == "e" || type_ == "d") {
      text = value_;
    } else if (type_ == "b") {
      text = value_ == "1" ? "TRUE" : "FALSE";
    } else {
      // Dates usually arrive here as well: cell styles are not read, so a date stored as a number
      // comes out as its serial, such as "45366".
      text = value_.empty() ? "" : number_text(value_);
    }
    // A cell past the limit is left out without an error, and the rest of its row is kept.
    if (column_ < 0 || static_cast<std::size_t>(column_) >= kMaxColumns) return;
    auto column = static_cast<std::size_t>(column_);
    std::size_t bytes = text.size();
    // Counts the padding as well as the text. With one cell held, "abc" at index 4 costs 3 bytes
    // plus four strings. The charge comes before the resize, so a refusal happens before the
    // memory is taken.
    if (cells_.size() <= column) bytes += (column + 1 - cells_.size()) * sizeof(std::string);
    budget_.charge(bytes);
    row_bytes_ += bytes;
    if (cells_.size() <= column) cells_.resize(column + 1);
    cells_[column] = std::move(text);
  }

  std::string part_;
  const std::vector<std::string>& shared_;
  Budget& budget_;
  std::size_t row_bytes_ = 0;
  bool in_data_ = false, in_cell_ = false, in_v_ = false, in_inline_ = false;
  std::size_t row_number_ = 0;
  long column_ = -1;
  std::string type_, value_;
  std::vector<std::string> cells_;
  StringItemText inline_;
};

std::vector<CsvRow> read_first_sheet(std::string_view bytes) {
  Archive archive = open_archive(bytes);

  RelsReader package_rels = read_rels(archive.get(), "");
  std::string workbook = "xl/workbook.xml";
  // The package names its workbook part; the usual path above is used only when it does not.
  if (const auto* office = package_rels.of_type("/officeDocument")) {
    workbook = resolve_target("", office->target);
  }
  auto workbook_xml = read_part(archive.get(), workbook);
  if (!workbook_xml) throw BadFile{kNotWorkbook};
  FirstSheetReader first;
  walk_xml(workbook, *workbook_xml, first);
  RelsReader workbook_rels = read_rels(archive.get(), workbook);
  auto sheet_rel = first.relationship_id ? workbook_rels.by_id.find(*first.relationship_id) : workbook_rels.by_id.end();
  if (sheet_rel == workbook_rels.by_id.end()) {
    throw BadFile{"Buku kerja Excel tidak berisi lembar kerja."};
  }

  // Declared before the two readers because both keep a reference to it.
  Budget budget;
  SharedStringsReader shared(budget);
  // A workbook with only numbers or inline strings may have no shared strings; the list then stays
  // empty.
  if (const auto* strings = workbook_rels.of_type("/sharedStrings")) {
    std::string name = resolve_target(workbook, strings->target);
    if (auto doc = read_part(archive.get(), name)) walk_xml(name, *doc, shared);
  }

  std::string sheet = resolve_target(workbook, sheet_rel->second.target);
  auto sheet_xml = read_part(archive.get(), sheet);
  if (!sheet_xml) throw broken_part(sheet);
  SheetReader reader(sheet, shared.strings, budget);
  walk_xml(sheet, *sheet_xml, reader);
  return std::move(reader.rows);
}

}  // namespace

// Looks only at the signature, so other ZIP files pass too; parse_xlsx decides whether a workbook
// is inside. A shorter input simply compares unequal.
bool looks_like_xlsx(std::string_view bytes) { return bytes.substr(0, 4) == "PK\x03\x04"; }

CsvTable parse_xlsx(std::string_view bytes) {
  CsvTable table;
  try {
    // Assigned only after the whole sheet was read, so a table with an error has no rows.
    table.rows = read_first_sheet(bytes);
  } catch (const BadFile& bad) {
    table.error = bad.message;
  } catch (const std::bad_alloc&) {
    table.error = kTooLarge;
  }
  return table;
}

}  // namespace sorvek::devserver
