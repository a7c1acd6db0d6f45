#include "export/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace sorvek::laporan {

namespace {

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The process's file-creation mask, read without changing it (umask() would, for every thread).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      try {
        return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
      } catch (...) {
        break;
      }
    }
  }
  return 022;
}

class TempFile {
 public:
  explicit TempFile(std::string pattern) : path_(std::move(pattern)) {
    fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor; a failed close is a failed write (NFS reports errors here).
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
};

}  // namespace

std::optional<std::string> period_refusal(std::string_view month, std::string_view year) {
  bool month_ok = !month.empty() && month.size() <= 2 && all_digits(month);
  if (month_ok) {
    int m = std::stoi(std::string(month));
    month_ok = m >= 1 && m <= 12;
  }
  if (!month_ok) return std::string(kBadMonthText);
  if (year.size() != 4 || !all_digits(year)) return std::string(kBadYearText);
  return std::nullopt;
}

bool is_workbook(std::string_view body) { return body.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

std::optional<std::string> replace_file(const std::filesystem::path& chosen, std::string_view bytes) {
  std::filesystem::path path = chosen;
  std::error_code ec;
  if (std::filesystem::is_symlink(chosen, ec)) {
    path = std::filesystem::weakly_canonical(chosen, ec);
    if (ec) return os_error_text(ec.value());
  }
  if (std::filesystem::is_directory(path, ec)) return os_error_text(EISDIR);

  // The temporary file stands in the same folder, so the rename never crosses a file system.
  std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  TempFile temp((folder / ("." + path.filename().string() + ".XXXXXX")).string());
  if (temp.fd() < 0) return os_error_text(errno);

  struct stat existing {};
  mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777)
                                                      : (0666 & ~current_umask());
  if (::fchmod(temp.fd(), mode) != 0) return os_error_text(errno);

  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(temp.fd(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error_text(errno);
    }
    if (n == 0) return os_error_text(EIO);
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(temp.fd()) != 0) return os_error_text(errno);
  if (temp.close() != 0) return os_error_text(errno);
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return os_error_text(errno);
  temp.keep();
  return std::nullopt;
}

}  // namespace sorvek::laporan
