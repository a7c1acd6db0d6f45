#include "ground/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "ground/text.h"

namespace sorvek::files {

namespace {
struct Fd {
  explicit Fd(int descriptor) : fd(descriptor) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};
}  // namespace

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

CommandError os_error(int code) { return error(os_error_text(code)); }

Result<std::string> read_regular_file(const std::filesystem::path& path, const ReadBound& bound) {
  const auto check = [&](const struct stat& st) -> Result<void> {
    if (S_ISDIR(st.st_mode)) return os_error(EISDIR);
    if (!S_ISREG(st.st_mode)) return error(bound.not_regular_text);
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > bound.max_bytes) {
      return error(bound.too_large_text);
    }
    return {};
  };
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0) return os_error(errno);
  SORVEK_TRY(check(named));
  // Non-blocking, so that a pipe put in the file's place meanwhile cannot hold the open.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  if (f.fd < 0) return os_error(errno);
  struct stat opened {};
  if (::fstat(f.fd, &opened) != 0) return os_error(errno);
  SORVEK_TRY(check(opened));

  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(opened.st_size));
  char buf[1 << 16];
  for (;;) {
    // One byte past the bound is enough to know the file is larger than it said.
    const std::size_t room = bound.max_bytes + 1 - bytes.size();
    const ssize_t n = ::read(f.fd, buf, std::min(sizeof buf, room));
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > bound.max_bytes) return error(bound.too_large_text);
  }
  return bytes;
}

namespace {

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) != 0) continue;
    const auto digits = line.find_first_of("01234567", 6);
    if (digits == std::string::npos) break;
    return static_cast<mode_t>(std::strtoul(line.c_str() + digits, nullptr, 8));
  }
  return 022;
}

// Writes all of `bytes`; 0, or the errno of the write that failed (EIO for one that made no progress,
// so that it never spins).
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// One record of the journal: '+' (listed) or '-' (struck), the path, a NUL. A path never holds a
// NUL, so the records need no escapes. A journal that cannot be written does not stop the write.
void append_record(int journal, char kind, const std::string& path) {
  std::string record(1, kind);
  record += path;
  record += '\0';
  (void)write_all(journal, record);
}

// Takes the journal's lock, waiting for the program's other writers and sweeps.
bool lock_journal(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// The journal opened for appending and locked; -1 when there is none (no data folder, or one that
// cannot be written).
int open_locked_journal(const std::filesystem::path& file) {
  if (file.empty()) return -1;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!lock_journal(fd)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Six letters or digits from the system's random source.
std::string random_suffix() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string out;
  for (unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
  return out;
}

// A uniquely named file beside the target (".{target}.XXXXXX"), removed again unless it was renamed
// into place. It is listed in the journal before it is made and struck once it is in place or gone,
// so a run killed in between leaves it listed for the next start. It is locked (flock) until then,
// through a descriptor of its own that outlives the close: a sweep takes only a file that nobody
// holds, so a write under way is never taken from it. The journal stays locked from the listing
// until the file is made and locked, so a sweep never meets a file listed but not yet held.
class TempFile {
 public:
  TempFile(const std::filesystem::path& folder, const std::string& target_name, const WriteJournal& journal)
      : journal_(journal.file()) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) absolute = folder;
    Fd locked{open_locked_journal(journal_)};
    for (int attempt = 0; attempt < 100; ++attempt) {
      // Built by appending: GCC 12 at -O3 reads `"." + name` (an insert at the front of a
      // temporary) as an overlapping copy and raises a false -Wrestrict.
      std::string name = ".";
      name += target_name;
      name += '.';
      name += random_suffix();
      path_ = (absolute / name).string();
      if (locked.fd >= 0) {
        append_record(locked.fd, '+', path_);
        ::fdatasync(locked.fd);
      }
      fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd_ >= 0) break;
      error_ = errno;
      if (locked.fd >= 0) append_record(locked.fd, '-', path_);
      if (error_ != EEXIST) break;
    }
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0) lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    made_ = fd_ >= 0;
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (made_) {
      if (!placed_) ::unlink(path_.c_str());
      Fd locked{open_locked_journal(journal_)};
      if (locked.fd >= 0) append_record(locked.fd, '-', path_);
    }
    if (lock_ >= 0) ::close(lock_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  // Why the file could not be made (when fd() is -1).
  int error() const { return error_; }
  // A failed close is a failed write: some file systems report write errors only here.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  int place_at(const std::filesystem::path& target) {
    const int rc = ::rename(path_.c_str(), target.c_str());
    placed_ = rc == 0;
    return rc;
  }

 private:
  std::filesystem::path journal_;
  std::string path_;
  int fd_ = -1;
  int lock_ = -1;
  int error_ = 0;
  bool made_ = false;
  bool placed_ = false;
};

}  // namespace

WriteJournal::WriteJournal(const std::filesystem::path& data_dir)
    : file_(data_dir.empty() ? std::filesystem::path() : data_dir / "unfinished-writes") {}

std::size_t WriteJournal::remove_leftovers() const {
  if (file_.empty()) return 0;
  Fd journal{::open(file_.c_str(), O_RDWR | O_CLOEXEC)};
  if (journal.fd < 0 || !lock_journal(journal.fd)) return 0;
  std::string records;
  char buf[1 << 14];
  for (;;) {
    const ssize_t n = ::read(journal.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return 0;  // left as it is, for the next start
    if (n == 0) break;
    records.append(buf, static_cast<std::size_t>(n));
  }
  std::set<std::string> listed;
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t end = std::min(records.find('\0', at), records.size());
    if (end > at + 1) {
      std::string path = records.substr(at + 1, end - at - 1);
      if (records[at] == '+') {
        listed.insert(std::move(path));
      } else if (records[at] == '-') {
        listed.erase(path);
      }
    }
    at = end + 1;
  }

  std::size_t removed = 0;
  std::vector<std::string> kept;
  for (const auto& path : listed) {
    // Only the file the write made: a link, or anything but a regular file, in its place is not it.
    Fd f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (f.fd < 0) {
      if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) kept.push_back(path);
      continue;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Held by a write under way in another of the program's processes.
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
      kept.push_back(path);
      continue;
    }
    if (::unlink(path.c_str()) == 0) {
      ++removed;
    } else if (errno != ENOENT) {
      kept.push_back(path);
    }
  }
  // What could not go yet stays listed for the next start.
  if (::ftruncate(journal.fd, 0) == 0 && ::lseek(journal.fd, 0, SEEK_SET) == 0) {
    for (const auto& path : kept) append_record(journal.fd, '+', path);
    ::fdatasync(journal.fd);
  }
  return removed;
}

Result<void> write_file_atomic(const std::filesystem::path& chosen, std::string_view bytes,
                               const WriteJournal& journal) {
  std::error_code ec;
  std::filesystem::path path = chosen;
  // A link is kept, and the file it points to is replaced.
  if (std::filesystem::is_symlink(chosen, ec)) {
    path = std::filesystem::weakly_canonical(chosen, ec);
    if (ec) return os_error(ec.value());
  }
  if (std::filesystem::is_directory(path, ec)) return os_error(EISDIR);

  // In the same folder, so that the rename never crosses a file system.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  TempFile temp(folder, path.filename().string(), journal);
  if (temp.fd() < 0) return os_error(temp.error());

  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~current_umask());
  if (::fchmod(temp.fd(), mode) != 0) return os_error(errno);

  if (const int failed = write_all(temp.fd(), bytes); failed != 0) return os_error(failed);
  if (::fsync(temp.fd()) != 0) return os_error(errno);
  if (temp.close() != 0) return os_error(errno);
  if (temp.place_at(path) != 0) return os_error(errno);
  return {};
}

std::optional<std::filesystem::path> local_path_of(const std::filesystem::path& chosen) {
  const std::string text = chosen.string();
  const auto scheme_end = text.find("://");
  const bool is_url =
      scheme_end != std::string::npos && scheme_end > 0 && std::isalpha(static_cast<unsigned char>(text[0])) &&
      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == scheme_end;
  // A NUL would end the path early wherever the system reads it: such a path names no file.
  if (!is_url) {
    if (text.empty() || text.find('\0') != std::string::npos) return std::nullopt;
    return chosen;
  }
  std::string scheme = text.substr(0, scheme_end);
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "file") return std::nullopt;
  const std::string rest = text.substr(scheme_end + 3);
  const auto slash = rest.find('/');
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  std::string encoded = rest.substr(slash);
  if (auto cut = encoded.find_first_of("?#"); cut != std::string::npos) encoded.resize(cut);
  std::string decoded = text::percent_decode(encoded);
  if (decoded.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(std::move(decoded));
}

}  // namespace sorvek::files
