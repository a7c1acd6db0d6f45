// Sealing of the session token: libsodium's secretbox (XSalsa20-Poly1305) under a random 32-byte
// key kept in "secure.key" beside the store, readable by its user alone and made on first use.

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "road/session.h"

namespace sorvek::road {

namespace {

constexpr const char* kKeyFile = "secure.key";
constexpr const char* kScheme = "secretbox-v1";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

std::mutex key_mutex;

bool read_exact(int fd, unsigned char* buf, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, buf + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Loads the user's key, making it when `create` is set and it does not exist yet.
Result<Key> load_key(const AppPaths& paths, bool create) {
  std::lock_guard lock(key_mutex);
  if (sodium_init() < 0) return error("the protection library could not start");
  const auto file = paths.data_dir / kKeyFile;
  Key key{};
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    bool ok = read_exact(fd, key.data(), key.size());
    ::close(fd);
    if (!ok) return error("the session key file is damaged");
    return key;
  }
  if (!create) return error("no session key");
  std::error_code ec;
  std::filesystem::create_directories(paths.data_dir, ec);
  if (ec) return error("failed to create folder " + paths.data_dir.string() + ": " + ec.message());
  randombytes_buf(key.data(), key.size());
  auto tmp = file;
  tmp += ".tmp";
  fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return error("failed to write the session key: " + std::string(std::strerror(errno)));
  bool ok = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return error("failed to write the session key: " + std::string(std::strerror(errno)));
  }
  return key;
}

std::string to_base64(const std::vector<unsigned char>& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::optional<std::vector<unsigned char>> from_base64(const std::string& text) {
  std::vector<unsigned char> out(text.size());
  std::size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

}  // namespace

Result<json> seal_token(const AppPaths& paths, const std::string& token) {
  auto key = load_key(paths, true);
  if (!key) return std::move(key).error();
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + token.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(token.data()),
                        token.size(), nonce, key->data());
  sodium_memzero(key->data(), key->size());
  return json{{"scheme", kScheme}, {"sealed", to_base64(box)}};
}

std::optional<std::string> unseal_token(const AppPaths& paths, const json& stored) {
  if (stored.is_string()) return stored.get<std::string>();  // written before tokens were sealed
  if (!stored.is_object()) return std::nullopt;
  auto scheme = stored.find("scheme");
  auto sealed = stored.find("sealed");
  if (scheme == stored.end() || sealed == stored.end() || !sealed->is_string() || *scheme != kScheme) {
    return std::nullopt;
  }
  auto box = from_base64(sealed->get<std::string>());
  if (!box || box->size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  auto key = load_key(paths, false);
  if (!key) return std::nullopt;
  std::string plain(box->size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                      box->data() + crypto_secretbox_NONCEBYTES,
                                      box->size() - crypto_secretbox_NONCEBYTES, box->data(), key->data());
  sodium_memzero(key->data(), key->size());
  if (rc != 0) return std::nullopt;
  return plain;
}

}  // namespace sorvek::road
