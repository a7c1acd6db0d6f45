// Files replaced whole or not at all: the new bytes arrive complete or the old file stays as it was;
// and a file the user chose, read only within its bound.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ground/files.h"
#include "support/full_disk.h"

namespace {

namespace fs = std::filesystem;
using sorvek::files::WriteJournal;
using sorvek::testing::FileSizeLimit;
using sorvek::testing::killed_writing_past;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class AtomicWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorvek-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder);
    fs::remove_all(data_dir());
  }
  // The data folder, which holds the journal, beside the folder written to.
  fs::path data_dir() const { return folder.string() + "-data"; }
  WriteJournal journal() const { return WriteJournal(data_dir()); }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }
  std::string failure(const fs::path& path, const std::string& bytes) {
    auto r = sorvek::files::write_file_atomic(path, bytes, journal());
    return r ? std::string() : r.error_text();
  }
  // As failure(), by a user whom the folder's mode binds. Root writes into any folder, so there
  // (as in CI) the folder is handed to "nobody" and the write runs in a child that has become it;
  // the child's answer comes back through a pipe.
  std::string failure_as_user(const fs::path& path, const std::string& bytes) {
    if (geteuid() != 0) return failure(path, bytes);
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) return "no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    if (chown(folder.c_str(), uid, gid) != 0) return "cannot hand the folder over";
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      std::string said = "still root";
      if (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && geteuid() == uid) {
        said = failure(path, bytes);
      }
      const auto wrote = write(out[1], said.data(), said.size());
      _exit(wrote == static_cast<ssize_t>(said.size()) ? 0 : 1);
    }
    close(out[1]);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) said.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      return "the child failed: " + said;
    }
    return said;
  }
  fs::path folder;
};

TEST_F(AtomicWrite, ANewFileGetsEveryByteAndNoTemporaryFileStaysBehind) {
  fs::path target = folder / "Laporan_03_2025.xlsx";
  std::string bytes(300'000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  EXPECT_EQ(failure(target, bytes), "");
  EXPECT_EQ(read_file(target), bytes);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWrite, AnExistingFileIsReplacedWholeAndKeepsItsMode) {
  fs::path target = folder / "laporan.xlsx";
  put_file(target, std::string(5000, 'x'));
  // A neighbour with the name an older version used for its temporary file is left alone.
  put_file(folder / "laporan.xlsx.tmp", "not ours");
  const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(target, mode);
  EXPECT_EQ(failure(target, "PK\x03\x04new"), "");
  EXPECT_EQ(read_file(target), "PK\x03\x04new");
  EXPECT_EQ(fs::status(target).permissions(), mode);
  EXPECT_EQ(read_file(folder / "laporan.xlsx.tmp"), "not ours");
}

TEST_F(AtomicWrite, ALinkStaysALinkAndTheFileItPointsToIsReplaced) {
  fs::path real = folder / "real.xlsx";
  fs::path link = folder / "link.xlsx";
  put_file(real, "old");
  fs::create_symlink(real, link);
  EXPECT_EQ(failure(link, "new"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
}

TEST_F(AtomicWrite, AFailedWriteLeavesTheOldFileAsItWasAndNoTemporaryFile) {
  fs::path target = folder / "laporan.xlsx";
  put_file(target, "the old report");
  // A file-size limit below the download makes the write itself fail, as a full disk would.
  std::string text;
  {
    FileSizeLimit full(1024);
    text = failure(target, std::string(4096, 'n'));
  }

  EXPECT_EQ(text, "File too large (os error 27)");
  EXPECT_EQ(read_file(target), "the old report");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWrite, AFolderThatCannotBeWrittenChangesNothing) {
  fs::path target = folder / "laporan.xlsx";
  put_file(target, "old");
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(failure_as_user(target, "new"), "Permission denied (os error 13)");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWrite, AFolderOrAMissingFolderIsRefusedWithTheSystemText) {
  EXPECT_EQ(failure(folder, "new"), "Is a directory (os error 21)");
  EXPECT_EQ(failure(folder / "missing" / "x.xlsx", "new"), "No such file or directory (os error 2)");
}

// A run killed while it writes leaves its temporary file, whatever the name chosen; the next start
// removes it by the journal's list, and nothing the journal did not list.
TEST_F(AtomicWrite, TheNextStartRemovesWhatAKilledWriteLeftAndNothingElse) {
  const fs::path target = folder / "bulan-juli.xlsx";
  put_file(target, "the report of June");
  const fs::path lookalike = folder / ".bulan-juli.xlsx.Ab3xYz";  // not made by a write of ours
  put_file(lookalike, "someone's");
  // Past the file-size limit the system kills the process in the middle of its write.
  const auto kill_mid_write = [&] {
    ASSERT_TRUE(killed_writing_past(
        100'000, [&] { (void)sorvek::files::write_file_atomic(target, std::string(300'000, 'j'), journal()); }));
  };
  const auto leftovers = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      const auto name = e.path().filename().string();
      if (name.starts_with(".bulan-juli.xlsx.") && e.path() != lookalike) names.push_back(name);
    }
    return names;
  };

  kill_mid_write();
  ASSERT_EQ(leftovers().size(), 1u);
  EXPECT_EQ(fs::file_size(folder / leftovers()[0]), 100'000u);
  EXPECT_EQ(journal().remove_leftovers(), 1u);
  EXPECT_TRUE(leftovers().empty());

  // One that a write still holds stays listed, and goes at a later start.
  kill_mid_write();
  ASSERT_EQ(leftovers().size(), 1u);
  const fs::path held = folder / leftovers()[0];
  const int lock = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  EXPECT_EQ(journal().remove_leftovers(), 0u);
  ::close(lock);
  EXPECT_EQ(journal().remove_leftovers(), 1u);
  EXPECT_FALSE(fs::exists(held));

  // A write that ended, well or not, leaves nothing listed.
  EXPECT_EQ(failure(target, "PK"), "");
  EXPECT_EQ(journal().remove_leftovers(), 0u);
  EXPECT_EQ(read_file(target), "PK");
  EXPECT_EQ(read_file(lookalike), "someone's");
}

// A chosen file is read only when it is a regular one within the bound, and never past the bound,
// also when it holds more than its size said (a file that grows while it is read).
TEST_F(AtomicWrite, AChosenFileIsReadWithinItsBoundOnly) {
  const sorvek::files::ReadBound bound{100, "bukan berkas", "terlalu besar"};
  put_file(folder / "pas.csv", std::string(100, 'a'));
  put_file(folder / "lebih.csv", std::string(101, 'a'));
  const struct {
    const char* name;
    fs::path path;
    std::string outcome;  // the bytes read, or the failure
    bool ok;
  } cases[] = {
      {"at the bound", folder / "pas.csv", std::string(100, 'a'), true},
      {"one byte past", folder / "lebih.csv", "terlalu besar", false},
      // Its size says 0, and it holds more than 100 bytes.
      {"more than its size said", "/proc/self/status", "terlalu besar", false},
      {"a device", "/dev/null", "bukan berkas", false},
      {"a folder", folder, "Is a directory (os error 21)", false},
      {"missing", folder / "hilang.csv", "No such file or directory (os error 2)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = sorvek::files::read_regular_file(c.path, bound);
    ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? *r : r.error_text());
    EXPECT_EQ(r.ok() ? *r : r.error_text(), c.outcome);
  }
}

}  // namespace
