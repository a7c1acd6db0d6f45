// Files replaced whole or not at all: the new bytes arrive complete or the old file stays as it was.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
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

namespace {

namespace fs = std::filesystem;
using sorvek::files::write_file_atomic;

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
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})); }
  std::string failure(const fs::path& path, const std::string& bytes) {
    auto r = write_file_atomic(path, bytes);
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
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string text = failure(target, std::string(4096, 'n'));
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);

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

}  // namespace
