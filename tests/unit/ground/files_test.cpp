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

// The journal is in the data folder; what it lists may be damaged, or planted there. The sweep
// removes a leftover only when it is provably the file a safe write made: of the temporary shape,
// a regular file with no other name, the device and inode recorded for it. Everything else stays.
TEST_F(AtomicWrite, APlantedOrDamagedJournalRemovesNothingButWhatAWriteLeft) {
  const fs::path precious = folder / "Precious.xlsx";
  put_file(precious, "the user's workbook");
  const fs::path hard_link = folder / ".Precious.xlsx.Ab3xYz";  // the temporary shape, a second name
  fs::create_hard_link(precious, hard_link);
  const fs::path symlink = folder / ".Precious.xlsx.Cd4wXy";
  fs::create_symlink(precious, symlink);
  fs::create_directories(data_dir());
  const fs::path secure = data_dir() / "secure.bin";
  put_file(secure, R"({"auth_token":"sealed"})");
  const fs::path unrecorded = folder / ".laporan.xlsx.Ef5vWz";  // the shape, listed without its inode
  put_file(unrecorded, "part of a report");
  const fs::path truncated = folder / ".kas.xlsx.Gh6uVa";  // its last record cut short
  put_file(truncated, "");
  const fs::path empty = folder / ".agenda.xlsx.Mn9rSd";  // listed, empty, its inode never recorded
  put_file(empty, "");
  const fs::path wrong_inode = folder / ".zakat.xlsx.Ij7tUb";
  put_file(wrong_inode, "");

  const fs::path target = folder / "bulan-juli.xlsx";
  ASSERT_TRUE(killed_writing_past(
      100'000, [&] { (void)sorvek::files::write_file_atomic(target, std::string(300'000, 'j'), journal()); }));

  const auto identity = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " + p.string();
  };
  std::string planted;
  const auto record = [&](char kind, const std::string& text) { planted += kind + text + '\0'; };
  for (const auto& p : {precious, hard_link, symlink, secure, unrecorded, wrong_inode, empty, truncated}) {
    record('+', p.string());
  }
  for (const auto& p : {precious, hard_link, symlink, secure}) record('=', identity(p));
  record('=', identity(precious).replace(identity(precious).rfind(' ') + 1, std::string::npos, wrong_inode.string()));
  record('+', "relative/.x.xlsx.Kl8sTc");
  planted += std::string("\x01\xff+\x00=1 2 /\x00-\x00\x00\x7f", 13);
  planted += '=' + identity(truncated);  // no NUL: the journal ends in the middle of a record
  std::ofstream(journal().file(), std::ios::binary | std::ios::app) << planted;

  EXPECT_EQ(journal().remove_leftovers(), 1u) << "the killed write's leftover";
  for (const auto& e : fs::directory_iterator(folder)) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".bulan-juli.xlsx.")) << e.path();
  }
  EXPECT_EQ(read_file(precious), "the user's workbook");
  EXPECT_EQ(read_file(hard_link), "the user's workbook");
  EXPECT_TRUE(fs::is_symlink(symlink));
  EXPECT_EQ(read_file(secure), R"({"auth_token":"sealed"})");
  EXPECT_EQ(read_file(unrecorded), "part of a report");
  EXPECT_TRUE(fs::exists(truncated));
  EXPECT_TRUE(fs::exists(wrong_inode));
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(journal().remove_leftovers(), 0u);
  EXPECT_EQ(fs::file_size(journal().file()), 0u) << "nothing of ours is listed any more";

  // Wholly garbage: nothing listed, nothing removed.
  std::string garbage(4096, '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 251);
  put_file(journal().file(), garbage + '+' + hard_link.string() + '\0' + '=' + identity(hard_link) + '\0');
  EXPECT_EQ(journal().remove_leftovers(), 0u);
  EXPECT_EQ(read_file(hard_link), "the user's workbook");
}

// Every name the system allows saves: the temporary name is cut to the folder's longest name (never
// inside a character), and a killed write's leftover under such a name is still known and removed.
TEST_F(AtomicWrite, EveryNameTheSystemAllowsIsSavedAndItsLeftoverSwept) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  ASSERT_GE(longest, 255);
  std::string accented;
  while (accented.size() + 2 <= 250) accented += "\xc3\xa9";  // é, two bytes
  const std::string names[] = {
      std::string(240, 'a') + ".xlsx",
      std::string(250, 'b') + ".xlsx",
      accented + ".xlsx",
      "x",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name.size());
    ASSERT_LE(name.size(), 255u);
    EXPECT_EQ(failure(folder / name, "PK" + name), "");
    EXPECT_EQ(read_file(folder / name), "PK" + name);
  }
  EXPECT_EQ(entries(), std::size(names));

  const fs::path target = folder / (std::string(250, 'k') + ".xlsx");
  ASSERT_TRUE(killed_writing_past(
      10'000, [&] { (void)sorvek::files::write_file_atomic(target, std::string(30'000, 'j'), journal()); }));
  ASSERT_EQ(entries(), std::size(names) + 1);
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_LE(e.path().filename().string().size(), 255u);
  EXPECT_EQ(journal().remove_leftovers(), 1u);
  EXPECT_EQ(entries(), std::size(names));
}

// Each write adds its records to the journal; a long run keeps it small, and what is still listed
// survives the compaction.
TEST_F(AtomicWrite, TheJournalIsCompactedAsItGrowsAndKeepsWhatIsListed) {
  const fs::path target = folder / "bulan-juli.xlsx";
  ASSERT_TRUE(killed_writing_past(
      10'000, [&] { (void)sorvek::files::write_file_atomic(target, std::string(30'000, 'j'), journal()); }));
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(failure(folder / "store.json", std::to_string(i)), "");
  EXPECT_LT(fs::file_size(journal().file()), 64u * 1024 + 1024);
  EXPECT_EQ(read_file(folder / "store.json"), "1999");
  EXPECT_EQ(journal().remove_leftovers(), 1u);
  EXPECT_EQ(entries(), 1u);
}

// The user's file takes the mode of the one it replaces, else the one the umask gives a new file;
// the program's own is 0600 whatever the umask, and a link in its place is replaced, not followed.
TEST_F(AtomicWrite, TheUsersFileTakesTheUsualModeAndTheProgramsOwnIsPrivate) {
  const mode_t saved = ::umask(022);
  const auto mode_of = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(failure(folder / "laporan.xlsx", "PK"), "");
  EXPECT_EQ(mode_of(folder / "laporan.xlsx"), 0644u);
  put_file(folder / "elsewhere", "someone's");
  fs::create_symlink(folder / "elsewhere", folder / "store.json");
  for (const mode_t mask : {022, 0, 077}) {
    ::umask(mask);
    const auto store = folder / "store.json";
    EXPECT_TRUE(sorvek::files::write_file_atomic(store, "{}", journal(), sorvek::files::FileFor::program).ok());
    EXPECT_FALSE(fs::is_symlink(store));
    EXPECT_EQ(mode_of(store), 0600u) << mask;
    EXPECT_EQ(mode_of(data_dir()), 0700u) << mask;
    EXPECT_EQ(mode_of(journal().file()), 0600u) << mask;
  }
  EXPECT_EQ(read_file(folder / "elsewhere"), "someone's");
  ::umask(saved);
}

// Once the program keeps its new files private, what it makes (and what it starts) is 0600/0700,
// while the user's new file still takes the user's mask, and so does a program started for them.
// Run in a child: the mask is the whole process's.
TEST_F(AtomicWrite, KeptPrivateTheProgramsFilesAreClosedAndTheUsersKeepTheirMask) {
  const pid_t child = fork();
  if (child == 0) {
    ::umask(022);
    sorvek::files::keep_new_files_private();
    const auto mode_of = [](const fs::path& p) {
      struct stat st {};
      return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 01;
    };
    int failed = 0;
    const auto expect = [&](bool ok) { failed = failed * 2 + (ok ? 0 : 1); };
    expect(sorvek::files::write_file_atomic(folder / "laporan.xlsx", "PK", journal()).ok());
    expect(mode_of(folder / "laporan.xlsx") == 0644);
    put_file(folder / "made-by-a-library", "x");
    expect(mode_of(folder / "made-by-a-library") == 0600);
    fs::create_directories(folder / "a-library-folder");
    expect(mode_of(folder / "a-library-folder") == 0700);
    expect(sorvek::files::users_umask() == 022);
    const mode_t seen =
        static_cast<mode_t>(sorvek::files::spawn_with_users_umask([] { return static_cast<int>(::umask(077)); }));
    expect(seen == 022);
    expect(::umask(077) == 077);
    _exit(failed);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed checks, as bits from the last";
}

// Folders an earlier version made under the umask are closed at start: folders 0700, files 0600,
// links and what is not its user's left alone.
TEST_F(AtomicWrite, APrivateFolderIsClosedWithWhatItHolds) {
  const mode_t saved = ::umask(022);
  const fs::path mine = folder / "data";
  fs::create_directories(mine / "webview" / "storage");
  put_file(mine / "secure.bin", "{}");
  put_file(mine / "webview" / "storage" / "local.db", "x");
  put_file(folder / "outside", "not the program's");
  fs::create_symlink(folder / "outside", mine / "link");
  ::umask(saved);
  sorvek::files::make_folder_private(mine);
  const auto mode_of = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
  };
  EXPECT_EQ(mode_of(mine), 0700u);
  EXPECT_EQ(mode_of(mine / "webview"), 0700u);
  EXPECT_EQ(mode_of(mine / "webview" / "storage"), 0700u);
  EXPECT_EQ(mode_of(mine / "secure.bin"), 0600u);
  EXPECT_EQ(mode_of(mine / "webview" / "storage" / "local.db"), 0600u);
  EXPECT_EQ(mode_of(folder / "outside"), 0644u) << "a link is not followed";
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
