// The rules around a saved report: the period check, the workbook test and the file that is
// replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "export/report_file.h"

namespace {

namespace fs = std::filesystem;
using sorvek::laporan::is_workbook;
using sorvek::laporan::period_refusal;
using sorvek::laporan::replace_file;

// A file that cannot be opened reads as an empty string, so compare against contents that are not
// empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the bytes
// are on file when this returns.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Gives each test a folder of its own, so that counting its entries reveals a temporary file left
// behind.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, hence a mutable string that is read back
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "sorvek-export-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    // One test takes away the write permission; without it back, remove_all could not delete what
    // the folder holds.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
  }
  std::size_t entries() const {
    // The {} is the end iterator. Hidden names count too; "." and ".." do not.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
  }
  fs::path folder;
};

// The month may have one or two digits and the year needs exactly four, so "3" and "0001" pass
// while "003" and "25" do not. In "2O25" the second character is a letter O.
TEST(ReportPeriod, OnlyAMonthOneToTwelveAndAFourDigitYearPass) {
  struct Case {
    const char* month;
    const char* year;
    bool passes;
  };
  const Case cases[] = {
      {"03", "2025", true},  {"3", "2025", true},    {"12", "0001", true}, {"0", "2025", false},
      {"13", "2025", false}, {"003", "2025", false}, {"", "2025", false},  {"1&x=1", "2025", false},
      {"03", "25", false},   {"03", "20255", false}, {"03", "", false},    {"03", "2O25", false},
  };
  for (const auto& c : cases) {
    // A refusal is a text and a pass is an empty optional, hence the negation.
    EXPECT_EQ(!period_refusal(c.month, c.year).has_value(), c.passes) << c.month << " " << c.year;
  }
  EXPECT_EQ(period_refusal("13", "2025"), std::string(sorvek::laporan::kBadMonthText));
  EXPECT_EQ(period_refusal("1", "x"), std::string(sorvek::laporan::kBadYearText));
}

TEST(ReportBody, OnlyAZipPackageCountsAsAWorkbook) {
  // The explicit length counts the bytes: 2 + 2 + 4 = 8.
  EXPECT_TRUE(is_workbook(std::string("PK\x03\x04rest", 8)));
  // The last body shares "PK" with a workbook and is refused, so those two letters alone do not
  // decide.
  for (const std::string& body : {std::string(), std::string("PK"), std::string("<html>"),
                                 std::string("{\"data\":null}"), std::string("PK\x05\x06", 4)}) {
    EXPECT_FALSE(is_workbook(body)) << body;
  }
}

TEST_F(ReplaceFileTest, ANewFileGetsEveryByteAndNoTemporaryFileStaysBehind) {
  fs::path target = folder / "Laporan_03_2025.xlsx";
  std::string bytes(300'000, '\0');
  // As 7 is odd, i * 7 runs through all 256 byte values, zero and line ends included, so a
  // text-mode write or a stop at a NUL would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  EXPECT_EQ(replace_file(target, bytes), std::nullopt);
  EXPECT_EQ(read_file(target), bytes);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, AnExistingFileIsReplacedWholeAndKeepsItsMode) {
  fs::path target = folder / "laporan.xlsx";
  // Longer than the 7 new bytes: writing over it without truncating would leave a tail of x's.
  write_file(target, std::string(5000, 'x'));
  // Mode 0640, which differs from both 0600 and the 0644 of a common umask, so a mode that was not
  // carried over is noticed.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(replace_file(target, "PK\x03\x04new"), std::nullopt);
  EXPECT_EQ(read_file(target), "PK\x03\x04new");
  EXPECT_EQ(fs::status(target).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Renaming the new file over the link itself would turn the link into a regular file and leave
// real.xlsx with "old".
TEST_F(ReplaceFileTest, ALinkReplacesTheFileItPointsTo) {
  fs::path real = folder / "real.xlsx";
  fs::path link = folder / "link.xlsx";
  write_file(real, "old");
  fs::create_symlink(real, link);
  EXPECT_EQ(replace_file(link, "new"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

TEST_F(ReplaceFileTest, AFailedWriteLeavesTheOldFileAsItWasAndNoTemporaryFile) {
  fs::path target = folder / "laporan.xlsx";
  write_file(target, "the old report");
  // A file size limit below the download makes the write itself fail, as a full disk would.
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write return an error instead.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Lowering the soft limit alone allows it to be raised again without privileges. The 4096 bytes
  // below pass 1024, so the write cannot complete.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto failure = replace_file(target, std::string(4096, 'n'));
  // Limit and handler belong to the whole process, so they are restored before any ASSERT can
  // leave the test.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "File too large (os error 27)");
  EXPECT_EQ(read_file(target), "the old report");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, AFolderThatCannotBeWrittenAnswersTheSystemTextAndChangesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
  fs::path target = folder / "laporan.xlsx";
  write_file(target, "old");
  // The file itself stays writable, but no new file can be created beside it. Read and search
  // permission remain, so the old content can still be checked.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  auto failure = replace_file(target, "new");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "Permission denied (os error 13)");
  EXPECT_EQ(read_file(target), "old");
}

TEST_F(ReplaceFileTest, AFolderAsTheChoiceIsRefused) {
  auto failure = replace_file(folder, "new");
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(*failure, "Is a directory (os error 21)");
  // A missing parent folder is reported, not created.
  EXPECT_EQ(replace_file(folder / "missing" / "x.xlsx", "new"),
            std::optional<std::string>("No such file or directory (os error 2)"));
}

}  // namespace
