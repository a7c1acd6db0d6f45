#include "ground/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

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

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (f.fd < 0) return os_error(errno);
  std::string bytes;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  auto tmp = path;
  tmp += ".tmp";
  int err = 0;
  {
    Fd f{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (f.fd < 0) return os_error(errno);
    std::size_t done = 0;
    while (done < bytes.size() && err == 0) {
      const ssize_t n = ::write(f.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno != EINTR) err = errno;
        continue;
      }
      done += static_cast<std::size_t>(n);
    }
    if (err == 0 && ::fsync(f.fd) != 0) err = errno;
  }
  if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return os_error(err);
  }
  return {};
}

std::optional<std::filesystem::path> local_path_of(const std::filesystem::path& chosen) {
  const std::string text = chosen.string();
  const auto scheme_end = text.find("://");
  const bool is_url =
      scheme_end != std::string::npos && scheme_end > 0 && std::isalpha(static_cast<unsigned char>(text[0])) &&
      text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+.-") == scheme_end;
  if (!is_url) {
    if (text.empty()) return std::nullopt;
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
  return std::filesystem::path(text::percent_decode(encoded));
}

}  // namespace sorvek::files
