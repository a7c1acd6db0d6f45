#include "ground/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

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

// A uniquely named file beside the target; removed again unless it was renamed into place. It is
// locked (flock) until then, through a descriptor of its own that outlives the close: a sweep of
// leftovers takes only a file that nobody holds, so a write under way is never taken from it.
class TempFile {
 public:
  explicit TempFile(std::string pattern) : path_(std::move(pattern)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0) lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
    if (lock_ >= 0) ::close(lock_);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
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
  std::string path_;
  int fd_ = -1;
  int lock_ = -1;
  bool placed_ = false;
};

// ".{target}.XXXXXX", as write_file_atomic names its temporary file: the target's name, or nothing.
std::optional<std::string_view> temp_target(std::string_view name) {
  constexpr std::size_t kSuffix = 7;  // ".XXXXXX"
  if (name.size() < 1 + 1 + kSuffix || name.front() != '.' || name[name.size() - kSuffix] != '.') return std::nullopt;
  for (char c : name.substr(name.size() - kSuffix + 1)) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return name.substr(1, name.size() - 1 - kSuffix);
}

}  // namespace

Result<void> write_file_atomic(const std::filesystem::path& chosen, std::string_view bytes) {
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
  // Built by appending: GCC 12 at -O3 reads `"." + name` (an insert at the front of a temporary)
  // as an overlapping copy and raises a false -Wrestrict.
  std::string temp_name = ".";
  temp_name += path.filename().string();
  temp_name += ".XXXXXX";
  TempFile temp((folder / temp_name).string());
  if (temp.fd() < 0) return os_error(errno);

  struct stat existing {};
  const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~current_umask());
  if (::fchmod(temp.fd(), mode) != 0) return os_error(errno);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(temp.fd(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) return os_error(EIO);  // no progress: never spin
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(temp.fd()) != 0) return os_error(errno);
  if (temp.close() != 0) return os_error(errno);
  if (temp.place_at(path) != 0) return os_error(errno);
  return {};
}

std::size_t remove_leftover_temps(const std::filesystem::path& folder,
                                  const std::function<bool(std::string_view target)>& ours) {
  std::size_t removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    auto target = temp_target(name);
    if (!target || !ours(*target)) continue;
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    // Between its creation and its lock a new file is free for a moment; one just made is left.
    auto written = it->last_write_time(ec);
    if (ec || now - written < std::chrono::seconds(2)) continue;
    Fd f{::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (f.fd < 0 || ::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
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
