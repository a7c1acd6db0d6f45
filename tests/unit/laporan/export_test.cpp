// export_laporan: the download, the checks before the dialog, the dialog's answer and the file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "ground/files.h"
#include "support/full_disk.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

namespace fs = std::filesystem;

// Drives export_laporan from its arguments to the saved file. serve() sets the download,
// dialogs->answer() queues the path the user would choose, and run() calls the command; the tests
// then compare the answered path or error text with the bytes on disk. The stages run in order:
// month and year, download, check that the body is a workbook, dialog, write. A failure ends the
// run, so an empty last_default_name() shows that no dialog was reached. The dialog's answer must
// be queued before run(), because without one the dialog counts as closed.
const std::string kWorkbook = std::string("PK\x03\x04", 4) + std::string(2000, 'w');
// The path as the server sees it. base_url() already ends in /api, so the error text further down
// adds only /laporan/export to it.
const char* kExportPath = "/api/laporan/export";

// A file that cannot be opened reads as an empty text, so a missing file fails the comparison with
// kWorkbook instead of throwing.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ExportTest : public HostTest {
 protected:
  // Month and year are texts, because the command puts them into the query and the file name as
  // given: "03" keeps its zero.
  Result<json> run(const std::string& month = "03", const std::string& year = "2025") {
    return call("export_laporan", {{"month", month}, {"year", year}});
  }
  // The refused bodies below, HTML and JSON among them, are also served as octet-stream, so it is
  // their bytes that get them refused and not the content type.
  void serve(int status, std::string body, std::string type = "application/octet-stream") {
    server->on("GET", kExportPath, FakeReply{status, std::move(body), std::move(type)});
  }
};

TEST_F(ExportTest, TheWorkbookIsSavedWhereTheDialogSaysAndThePathIsAnswered) {
  sign_in("tok-9");
  serve(200, kWorkbook);
  fs::path target = home.path() / "Laporan_03_2025.xlsx";
  dialogs->answer(target);
  auto r = run();
  ASSERT_TRUE(r.ok()) << r.error_text();
  // The answer is the bare path as a JSON string, not an object.
  EXPECT_EQ(*r, json(target.string()));
  EXPECT_EQ(read_file(target), kWorkbook);

  auto sent = server->requests_to(kExportPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "/api/laporan/export?month=03&year=2025");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-9");
  EXPECT_EQ(dialogs->last_default_name(), "Laporan_03_2025.xlsx");
  auto filters = dialogs->last_filters();
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].name, "Excel");
  EXPECT_EQ(filters[0].extensions, std::vector<std::string>{"xlsx"});
}

TEST_F(ExportTest, AMonthOfOneDigitIsSentAndNamedAsGiven) {
  serve(200, kWorkbook);
  // The dialog may answer with a file URI: the scheme is taken off and %20 becomes a space in the
  // saved name.
  dialogs->answer("file://" + (home.path() / "Laporan%203.xlsx").string());
  auto r = run("3", "2025");
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json((home.path() / "Laporan 3.xlsx").string()));
  // The month stays "3" and is not padded to "03", here and in the suggested file name.
  EXPECT_EQ(server->requests_to(kExportPath).at(0).target, "/api/laporan/export?month=3&year=2025");
  EXPECT_FALSE(server->requests_to(kExportPath).at(0).has_header("authorization")) << "no session, no bearer";
  EXPECT_EQ(dialogs->last_default_name(), "Laporan_3_2025.xlsx");
}

TEST_F(ExportTest, AnExistingFileIsReplacedWhole) {
  fs::path target = home.path() / "laporan.xlsx";
  // The old file has 100000 bytes against the workbook's 2004, so writing over its start without
  // cutting the rest would leave a tail that the comparison catches.
  std::ofstream(target, std::ios::binary) << std::string(100'000, 'o');
  serve(200, kWorkbook);
  dialogs->answer(target);
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(target), kWorkbook);
}

// Every name the system allows saves, the longest (255 bytes) too.
TEST_F(ExportTest, ANameOfTheLongestLengthIsSaved) {
  serve(200, kWorkbook);
  // 250 letters and the 5 of ".xlsx" make 255 bytes. A temporary name in the form .name.Ab3xYz
  // would add 8 and reach 263, past what the system allows, so the save cannot simply lengthen the
  // chosen name.
  const fs::path target = home.path() / (std::string(250, 'L') + ".xlsx");
  dialogs->answer(target);
  auto r = run();
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(read_file(target), kWorkbook);
}

// A run killed while it saves a report under a name of the user's leaves its temporary file there;
// the next start removes it, and no file it did not make.
TEST_F(ExportTest, TheNextStartRemovesWhatAKilledExportLeft) {
  const fs::path folder = home.path() / "laporan";
  fs::create_directories(folder);
  const fs::path chosen = folder / "bulan-juli.xlsx";
  // Has the form of a temporary file for the chosen name but was not made by a save, so a cleanup
  // that went by the name alone would delete it.
  const fs::path lookalike = folder / ".bulan-juli.xlsx.Ab3xYz";
  std::ofstream(lookalike, std::ios::binary) << "someone's";
  serve(200, kWorkbook);
  dialogs->answer(chosen);
  // A complete save first, so that the killed one has an earlier report it could damage.
  ASSERT_TRUE(run().ok());

  // The save once more, from a process the system kills in the middle of its write.
  ASSERT_TRUE(killed_writing_past(
      1000, [&] { (void)files::write_file_atomic(chosen, kWorkbook, files::WriteJournal(paths.data_dir)); }));
  // Counts the names that start with a dot; each comparison adds 0 or 1.
  const auto hidden = [&] {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().starts_with(".");
    return n;
  };
  // The lookalike and the killed save's leftover. Without this check the test could pass even if
  // the kill had left nothing to remove.
  ASSERT_EQ(hidden(), 2u);

  // The killed write was given a journal in the host's data_dir, which is how the next start can
  // tell that leftover from the lookalike.
  restart_host();
  EXPECT_EQ(hidden(), 1u);
  EXPECT_EQ(read_file(lookalike), "someone's");
  EXPECT_EQ(read_file(chosen), kWorkbook);
}

struct RefusedCase {
  const char* name;
  int status;
  std::string body;
  std::string text;
};

// The status is judged before the body, so the 403 text ignores the server's own message and the
// 404 does not complain about HTML. A 200 still needs a body that looks like a workbook; the two
// bytes "PK" are too few.
TEST_F(ExportTest, WhatTheServerAnswersDecidesAndNoDialogOpensOnAFailure) {
  const std::string not_workbook = "Gagal fetch laporan: balasan server bukan berkas Excel (.xlsx)";
  const RefusedCase cases[] = {
      {"forbidden", 403, R"({"message":"Akses ditolak."})", "Gagal fetch laporan: 403 Forbidden"},
      {"signed out", 401, "", "Gagal fetch laporan: 401 Unauthorized"},
      {"not found", 404, "<html>", "Gagal fetch laporan: 404 Not Found"},
      {"refused month", 422, "{}", "Gagal fetch laporan: 422 Unprocessable Entity"},
      {"no standard phrase", 599, "", "Gagal fetch laporan: 599 <unknown status code>"},
      {"empty body", 200, "", not_workbook},
      {"an HTML page", 200, "<!doctype html><p>Login</p>", not_workbook},
      {"JSON", 200, R"({"data":null})", not_workbook},
      {"a short body", 200, "PK", not_workbook},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.status, c.body);
    auto r = run();
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error_text(), c.text);
    // The name is kept by the one dialog object across the loop, so a dialog opened in an earlier
    // case would show up here too.
    EXPECT_EQ(dialogs->last_default_name(), "") << "a dialog opened";
  }
}

TEST_F(ExportTest, AClosedDialogIsExportDibatalkanAndWritesNothing) {
  serve(200, kWorkbook);
  auto r = run();  // no answer queued: the dialog is closed
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "Export dibatalkan");
  // Unlike a refused download, a closed dialog was really opened, with its suggested name.
  EXPECT_EQ(dialogs->last_default_name(), "Laporan_03_2025.xlsx");
  for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
    EXPECT_EQ(entry.path().string().find("Laporan"), std::string::npos) << entry.path() << " was written";
  }
}

TEST_F(ExportTest, AFileThatCannotBeWrittenAnswersTheSystemTextAndLeavesTheOldOneAsItWas) {
  serve(200, kWorkbook);
  // The parent folder does not exist, and the save reports that rather than creating it.
  dialogs->answer(home.path() / "missing" / "laporan.xlsx");
  auto r = run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "No such file or directory (os error 2)");

  // A folder already has the chosen name. The save must fail and leave the folder in place.
  fs::path folder_as_file = home.path() / "a-folder.xlsx";
  fs::create_directory(folder_as_file);
  dialogs->answer(folder_as_file);
  r = run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(folder_as_file));

  // A file URI is decoded, but another scheme has no local path, so it is refused before any
  // write.
  dialogs->answer(fs::path("https://example.com/laporan.xlsx"));
  r = run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "Invalid file path");
}

TEST_F(ExportTest, AWriteThatFailsHalfwayLeavesTheChosenFileAsItWas) {
  fs::path target = home.path() / "laporan.xlsx";
  // The stream is a temporary that closes at the end of this statement, so the old report is on
  // disk before the export runs.
  std::ofstream(target, std::ios::binary) << "the report of last month";
  // 2004 and 300000 bytes make 302004, about three times the limit set below, so the write fails
  // with part of the file already written.
  serve(200, kWorkbook + std::string(300'000, 'z'));
  dialogs->answer(target);
  // A file-size limit below the download fails the write itself, as a full disk would.
  Result<json> r = error("not run");
  {
    // The limit covers only the export; it ends with this block, before the checks.
    FileSizeLimit full(100'000);
    r = run();
  }
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "File too large (os error 27)");
  EXPECT_EQ(read_file(target), "the report of last month");
  for (const auto& entry : fs::directory_iterator(home.path())) {
    // Names that start with .laporan.xlsx. are those of a temporary file for this target; a failed
    // save has to remove its own.
    EXPECT_EQ(entry.path().filename().string().find(".laporan.xlsx."), std::string::npos) << "left behind";
  }
}

TEST_F(ExportTest, AMonthOrYearThatIsNoneIsRefusedBeforeAnythingIsSent) {
  serve(200, kWorkbook);
  struct Case {
    const char* month;
    const char* year;
    const char* text;
  };
  // Pasted into the query as they stand, "03&x=1" would add a parameter and "2025#" would start a
  // fragment, so the checks must accept digits only. A month needs 1 to 12, a year exactly four
  // digits.
  const Case cases[] = {
      {"13", "2025", "Bulan harus angka 1 sampai 12"},
      {"0", "2025", "Bulan harus angka 1 sampai 12"},
      {"03&x=1", "2025", "Bulan harus angka 1 sampai 12"},
      {"", "2025", "Bulan harus angka 1 sampai 12"},
      {"03", "25", "Tahun harus empat angka"},
      {"03", "2025#", "Tahun harus empat angka"},
  };
  for (const auto& c : cases) {
    auto r = run(c.month, c.year);
    ASSERT_FALSE(r.ok()) << c.month << "/" << c.year;
    EXPECT_EQ(r.error_text(), c.text);
  }
  EXPECT_EQ(server->count(kExportPath), 0u);
  // An absent argument is refused by name, whereas the empty month above gets the text about the
  // range 1 to 12.
  auto missing = call("export_laporan", {{"month", "03"}});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error_text().find("invalid args `year` for command `export_laporan`"), std::string::npos)
      << missing.error_text();
}

TEST_F(ExportTest, WithoutTheServerTheClientsTextIsAnswered) {
  // Read before the stop, since the expected text needs the address the server had while it ran.
  const std::string base = server->base_url();
  server->stop();
  auto r = run();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "error sending request for url (" + base + "/laporan/export?month=03&year=2025)");
  EXPECT_EQ(dialogs->last_default_name(), "");
}

}  // namespace
}  // namespace sorvek::testing
