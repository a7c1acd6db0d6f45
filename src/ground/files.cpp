#include "ground/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <type_traits>
#include <utility>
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

// The user's mask, once keep_new_files_private has replaced the process's; -1 before.
std::atomic<int> kept_users_umask{-1};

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

// The journal's records, each a kind, its text and a NUL: '+' and a path (listed, before the file
// is made), '=' and "{device} {inode} {path}" (the file made under that path), '-' and a path
// (struck). A path never holds a NUL, so the records need no escapes.
constexpr std::uintmax_t kCompactAt = std::uintmax_t{64} * 1024;
constexpr std::size_t kSuffixLength = 6;

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

// A listed file, and what was made under its name (nothing when the run ended before it was told).
using Listed = std::map<std::string, std::optional<Identity>>;

void append_record(int journal, char kind, const std::string& text) {
  std::string record(1, kind);
  record += text;
  record += '\0';
  (void)write_all(journal, record);
}

void append_identity(int journal, const Identity& id, const std::string& path) {
  append_record(journal, '=', std::to_string(id.device) + ' ' + std::to_string(id.inode) + ' ' + path);
}

// "{device} {inode} {path}" read back; nothing unless all three are there in that form.
std::optional<std::pair<Identity, std::string>> read_identity(std::string_view text) {
  const auto number = [&](auto& out) {
    const auto space = text.find(' ');
    if (space == 0 || space == std::string_view::npos || space > 20) return false;
    std::uintmax_t value = 0;
    for (char c : text.substr(0, space)) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uintmax_t>(c - '0');
    }
    out = static_cast<std::remove_reference_t<decltype(out)>>(value);
    text.remove_prefix(space + 1);
    return true;
  };
  Identity id;
  if (!number(id.device) || !number(id.inode)) return std::nullopt;
  return std::pair{id, std::string(text)};
}

// What the journal's bytes still list. A record that is not whole (no NUL at its end, as a write
// cut short leaves), of an unknown kind, or naming no absolute path is passed over.
Listed read_records(const std::string& records) {
  Listed listed;
  for (std::size_t at = 0; at < records.size();) {
    const std::size_t end = records.find('\0', at);
    if (end == std::string::npos) break;
    const std::size_t begin = at;
    at = end + 1;
    if (end == begin) continue;
    const char kind = records[begin];
    const std::string_view text = std::string_view(records).substr(begin + 1, end - begin - 1);
    if (kind == '=') {
      auto made = read_identity(text);
      if (!made) continue;
      auto it = listed.find(made->second);
      if (it != listed.end()) it->second = made->first;  // only for a listed name
      continue;
    }
    if (text.empty() || text.front() != '/') continue;
    if (kind == '+') {
      listed[std::string(text)] = std::nullopt;
    } else if (kind == '-') {
      listed.erase(std::string(text));
    }
  }
  return listed;
}

// The whole journal from its start; nothing when it cannot be read.
std::optional<std::string> read_journal(int fd) {
  std::string records;
  char buf[1 << 14];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    records.append(buf, static_cast<std::size_t>(n));
    at += n;
  }
  return records;
}

// The journal rewritten to hold only what is listed (under its lock).
void rewrite_journal(int fd, const Listed& listed) {
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return;
  for (const auto& [path, made] : listed) {
    append_record(fd, '+', path);
    if (made) append_identity(fd, *made, path);
  }
  ::fdatasync(fd);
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
  if (!make_private_folder(file.parent_path())) return -1;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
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
  unsigned char bytes[kSuffixLength] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string out;
  for (unsigned char b : bytes) out += kAlphabet[b % (sizeof kAlphabet - 1)];
  return out;
}

bool is_suffix_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The temporary files' shape: ".{name}.XXXXXX", a name of at least one byte.
bool has_temporary_shape(const std::string& name) {
  if (name.size() < 1 + 1 + 1 + kSuffixLength || name.front() != '.') return false;
  if (name[name.size() - kSuffixLength - 1] != '.') return false;
  return std::all_of(name.end() - static_cast<std::ptrdiff_t>(kSuffixLength), name.end(), is_suffix_char);
}

// The longest name the folder's file system allows.
std::size_t longest_name(const std::filesystem::path& folder) {
  const long max = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return max > 0 ? static_cast<std::size_t>(max) : 255;
}

// ".{target}.XXXXXX", the target cut short (never inside a UTF-8 character) when the whole would be
// longer than `longest`.
std::string temporary_name(const std::string& target, std::size_t longest, const std::string& suffix) {
  const std::size_t room = longest > suffix.size() + 3 ? longest - suffix.size() - 2 : 1;
  std::size_t keep = std::min(target.size(), room);
  while (keep > 1 && keep < target.size() && (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) --keep;
  // Built by appending: GCC 12 at -O3 reads `"." + name` (an insert at the front of a temporary)
  // as an overlapping copy and raises a false -Wrestrict.
  std::string name = ".";
  name.append(target, 0, keep);
  name += '.';
  name += suffix;
  return name;
}

// Whether the file at `path`, opened as `f`, is the one a safe write made there and left.
bool is_our_leftover(int f, const std::string& path, const std::optional<Identity>& made) {
  struct stat st {};
  if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return false;
  if (!has_temporary_shape(std::filesystem::path(path).filename().string())) return false;
  return made && *made == Identity{st.st_dev, st.st_ino};
}

// A uniquely named file beside the target, removed again unless it was renamed into place. It is
// listed in the journal before it is made, its device and inode recorded once it is, and struck
// once it is in place or gone, so a run killed in between leaves it listed for the next start. It
// is locked (flock) until then, through a descriptor of its own that outlives the close: a sweep
// takes only a file that nobody holds, so a write under way is never taken from it. The journal
// stays locked from the listing until the file is made, recorded and locked, so a sweep never meets
// a file listed but not yet held.
class TempFile {
 public:
  TempFile(const std::filesystem::path& folder, const std::string& target_name, const WriteJournal& journal)
      : journal_(journal.file()) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (ec) absolute = folder;
    const std::size_t longest = longest_name(absolute);
    Fd locked{open_locked_journal(journal_)};
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = (absolute / temporary_name(target_name, longest, random_suffix())).string();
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
    if (fd_ < 0) return;
    made_ = true;
    struct stat st {};
    if (locked.fd >= 0 && ::fstat(fd_, &st) == 0) {
      append_identity(locked.fd, Identity{st.st_dev, st.st_ino}, path_);
      ::fdatasync(locked.fd);
    }
    if (::flock(fd_, LOCK_EX) == 0) lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (made_) {
      if (!placed_) ::unlink(path_.c_str());
      Fd locked{open_locked_journal(journal_)};
      if (locked.fd >= 0) {
        append_record(locked.fd, '-', path_);
        compact_if_grown(locked.fd);
      }
    }
    if (lock_ >= 0) ::close(lock_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  // Why the file could not be made (when fd() is -1).
  int error() const { return error_; }
  // A failed close is a failed write: some file systems report write errors only here. The
  // descriptor is gone either way.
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
  // Every write adds its records; once they pass the bound the journal keeps only what is listed,
  // most often nothing, so a long run does not grow it for ever.
  static void compact_if_grown(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uintmax_t>(st.st_size) < kCompactAt) return;
    if (auto records = read_journal(fd)) rewrite_journal(fd, read_records(*records));
  }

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
  Fd journal{::open(file_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC)};
  if (journal.fd < 0 || !lock_journal(journal.fd)) return 0;
  struct stat st {};
  if (::fstat(journal.fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const auto records = read_journal(journal.fd);
  if (!records) return 0;  // left as it is, for the next start

  std::size_t removed = 0;
  Listed kept;
  for (const auto& [path, made] : read_records(*records)) {
    Fd f{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (f.fd < 0) {
      if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) kept.emplace(path, made);
      continue;
    }
    if (!is_our_leftover(f.fd, path, made)) continue;  // not what the write made: never touched
    // Held by a write under way in another of the program's processes.
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
      kept.emplace(path, made);
      continue;
    }
    // Still the same file under that name, and not one put in its place meanwhile.
    struct stat opened {};
    struct stat named {};
    if (::fstat(f.fd, &opened) != 0 || ::lstat(path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino) {
      continue;
    }
    if (::unlink(path.c_str()) == 0) {
      ++removed;
    } else if (errno != ENOENT) {
      kept.emplace(path, made);
    }
  }
  // What could not go yet stays listed for the next start.
  rewrite_journal(journal.fd, kept);
  return removed;
}

void keep_new_files_private() {
  const mode_t users = ::umask(077);
  int expected = -1;
  // A second call keeps the mask found by the first (077 by then).
  (void)kept_users_umask.compare_exchange_strong(expected, static_cast<int>(users));
}

mode_t users_umask() {
  const int kept = kept_users_umask.load();
  return kept >= 0 ? static_cast<mode_t>(kept) : current_umask();
}

int spawn_with_users_umask(const std::function<int()>& spawn) {
  const int kept = kept_users_umask.load();
  if (kept < 0) return spawn();
  // For this instant a file this process makes takes the user's mask; every file of the program's
  // own sets its mode itself, so nothing of it opens to others meanwhile.
  const mode_t ours = ::umask(static_cast<mode_t>(kept));
  const int rc = spawn();
  ::umask(ours);
  return rc;
}

Result<void> make_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (folder.has_parent_path() && folder.parent_path() != folder) {
    std::filesystem::create_directories(folder.parent_path(), ec);
    if (ec) return os_error(ec.value());
  }
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return os_error(errno);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return os_error(errno);
  if (!S_ISDIR(st.st_mode)) return os_error(ENOTDIR);
  if ((st.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return os_error(errno);
  return {};
}

void make_folder_private(const std::filesystem::path& folder) {
  struct stat top {};
  if (::lstat(folder.c_str(), &top) != 0 || !S_ISDIR(top.st_mode) || top.st_uid != ::geteuid()) return;
  if ((top.st_mode & 07777) == 0700) return;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    mode_t mode = 0;
    if (S_ISDIR(st.st_mode)) {
      mode = 0700;
    } else if (S_ISREG(st.st_mode)) {
      mode = (st.st_mode & S_IXUSR) != 0 ? 0700 : 0600;
    } else {
      continue;  // a link keeps its target's mode; a socket or a pipe is left as it is
    }
    if ((st.st_mode & 07777) != mode) (void)::chmod(it->path().c_str(), mode);
  }
  (void)::chmod(folder.c_str(), 0700);
}

bool remove_old_temporary(const std::filesystem::path& file, std::uintmax_t max_bytes) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) return false;
  if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid()) return false;
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return false;
  return ::unlink(file.c_str()) == 0;
}

Result<void> write_file_atomic(const std::filesystem::path& chosen, std::string_view bytes, const WriteJournal& journal,
                               FileFor owner) {
  std::error_code ec;
  std::filesystem::path path = chosen;
  // The user's link is kept, and the file it points to is replaced.
  if (owner == FileFor::user && std::filesystem::is_symlink(chosen, ec)) {
    path = std::filesystem::weakly_canonical(chosen, ec);
    if (ec) return os_error(ec.value());
  }
  if (std::filesystem::is_directory(path, ec)) return os_error(EISDIR);

  // In the same folder, so that the rename never crosses a file system.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  TempFile temp(folder, path.filename().string(), journal);
  if (temp.fd() < 0) return os_error(temp.error());

  mode_t mode = 0600;
  if (owner == FileFor::user) {
    struct stat existing {};
    mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~users_umask());
  }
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
