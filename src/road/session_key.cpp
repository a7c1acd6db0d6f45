// The session key in the user's keyring (libsecret) or in the key file beside the store.
//
// The keyring is asked without ever unlocking anything: an unlock would show a password prompt in
// the middle of a request, so a locked keyring is simply not used for that call.

#include "road/session_key.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ground/files.h"

namespace sorvek::road {

namespace {

std::mutex key_mutex;

// ---- GLib owners ----------------------------------------------------------------------------

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct HashTableUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

struct SecretValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

struct ItemListFree {
  void operator()(GList* l) const { g_list_free_full(l, g_object_unref); }
};
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};

// One line of text from a GLib error, for the start-up note.
std::string error_text(const ErrorPtr& e) {
  std::string text = e && e->message ? e->message : "unknown error";
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// ---- the keyring ----------------------------------------------------------------------------

const SecretSchema* key_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = kSessionKeySchema;
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {kSessionKeyFolderAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

AttributesPtr key_attributes(const AppPaths& paths) {
  AttributesPtr attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free));
  g_hash_table_insert(attributes.get(), g_strdup(kSessionKeyFolderAttribute), g_strdup(paths.data_dir.c_str()));
  return attributes;
}

struct Keyring {
  GObjectPtr<SecretService> service;
};

// Whether a session bus is there to be used: named in the environment, or the socket in the user's
// runtime folder, where a desktop session keeps it. Without either GLib would try to start one
// through dbus-launch for the X display: a process forked from this large one in the middle of a
// sign-in (some 40 ms here), for a bus whose keyring nobody has unlocked. The key file serves then.
bool session_bus_at_hand() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named != nullptr && *named != '\0') return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return false;
  struct stat st {};
  return ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The keyring, when a Secret Service answers on the session bus and its default collection is
// unlocked; otherwise why not.
std::variant<Keyring, std::string> open_keyring() {
  if (!session_bus_at_hand()) return "no session bus";
  GError* raw = nullptr;
  // The address is looked up first, so that without a bus libsecret is not asked at all.
  std::unique_ptr<gchar, GFree> address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  ErrorPtr err(raw);
  if (!address) return "no session bus: " + error_text(err);

  raw = nullptr;
  GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
  err.reset(raw);
  if (!service) return "no Secret Service: " + error_text(err);

  raw = nullptr;
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                           SECRET_COLLECTION_NONE, nullptr, &raw));
  err.reset(raw);
  if (err) return "the keyring did not answer: " + error_text(err);
  if (!collection) return "the keyring has no default collection";
  if (secret_collection_get_locked(collection.get())) return "the keyring is locked";
  return Keyring{std::move(service)};
}

enum class Lookup { found, none, locked, failed };

Lookup find_key(const Keyring& keyring, const AppPaths& paths, SessionKey& key) {
  auto attributes = key_attributes(paths);
  GError* raw = nullptr;
  ItemListPtr items(secret_service_search_sync(
      keyring.service.get(), key_schema(), attributes.get(),
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS), nullptr, &raw));
  ErrorPtr err(raw);
  if (err) return Lookup::failed;
  bool locked = false;
  for (GList* l = items.get(); l; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    if (secret_item_get_locked(item)) {
      locked = true;
      continue;
    }
    SecretValuePtr value(secret_item_get_secret(item));
    if (!value) continue;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (length != key.size()) continue;  // not a key of ours
    std::memcpy(key.data(), bytes, key.size());
    return Lookup::found;
  }
  return locked ? Lookup::locked : Lookup::none;
}

Result<void> store_key(const Keyring& keyring, const AppPaths& paths, const SessionKey& key) {
  auto attributes = key_attributes(paths);
  SecretValuePtr value(secret_value_new(reinterpret_cast<const gchar*>(key.data()), static_cast<gssize>(key.size()),
                                        "application/octet-stream"));
  GError* raw = nullptr;
  gboolean stored =
      secret_service_store_sync(keyring.service.get(), key_schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                "Sorvek session key", value.get(), nullptr, &raw);
  ErrorPtr err(raw);
  if (!stored) return error("the keyring refused the key: " + error_text(err));
  return {};
}

// ---- the key file ---------------------------------------------------------------------------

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

enum class FileKey { found, missing, damaged };

FileKey read_key_file(const AppPaths& paths, SessionKey& key) {
  const auto file = paths.data_dir / kSessionKeyFile;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileKey::missing : FileKey::damaged;
  // A key is exactly its bytes: a shorter or longer file is damaged, not a key.
  struct stat st {};
  bool ok =
      ::fstat(fd, &st) == 0 && st.st_size == static_cast<off_t>(key.size()) && read_exact(fd, key.data(), key.size());
  ::close(fd);
  return ok ? FileKey::found : FileKey::damaged;
}

Result<void> write_key_file(const AppPaths& paths, const SessionKey& key) {
  if (auto made = files::make_private_folder(paths.data_dir); !made) {
    return error("failed to create folder " + paths.data_dir.string() + ": " + made.error_text());
  }
  auto written = files::write_file_atomic(paths.data_dir / kSessionKeyFile,
                                          std::string_view(reinterpret_cast<const char*>(key.data()), key.size()),
                                          files::WriteJournal(paths.data_dir), files::FileFor::program);
  if (!written) return error("failed to write the session key: " + written.error_text());
  return {};
}

// Earlier versions wrote the key file through "secure.key.tmp", which a run killed before its rename
// left behind, a key or part of one. It goes at the first use of the key (one look at a name that is
// missing after that).
void remove_old_key_temporary(const AppPaths& paths) {
  (void)files::remove_old_temporary(paths.data_dir / (std::string(kSessionKeyFile) + ".tmp"), kSessionKeyBytes);
}

Result<SessionKey> file_key(const AppPaths& paths, bool create) {
  SessionKey key{};
  switch (read_key_file(paths, key)) {
    case FileKey::found:
      return key;
    case FileKey::damaged:
      // It opens no token; the next sign-in replaces it with a new key.
      if (!create) return error("the session key file is damaged");
      break;
    case FileKey::missing:
      break;
  }
  if (!create) return error("no session key");
  randombytes_buf(key.data(), key.size());
  if (auto written = write_key_file(paths, key); !written) return written.error();
  return key;
}

// ---- the note on standard error -------------------------------------------------------------

void announce(const AppPaths& paths, const std::string& line) {
  static std::map<std::string, std::string> told;  // under key_mutex
  auto& last = told[paths.data_dir.string()];
  if (last == line) return;
  last = line;
  std::string out = "session key: " + line + "\n";
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void announce_keyring(const AppPaths& paths) { announce(paths, "kept in the user's keyring"); }

void announce_file(const AppPaths& paths, const std::string& why) {
  announce(paths, "kept in the file " + (paths.data_dir / kSessionKeyFile).string() + " (" + why + ")");
}

// The key from the keyring, moving a key file into it first. Nothing when the keyring cannot be
// used for this call (`why` then says why), so that the caller falls back to the key file.
std::optional<Result<SessionKey>> keyring_key(const Keyring& keyring, const AppPaths& paths, bool create,
                                              std::string& why) {
  SessionKey key{};
  // A key file exists only when the last sealing ran without the keyring, so it is the key of the
  // stored token and wins over an older one in the keyring. It is removed only once the keyring
  // gives it back.
  if (read_key_file(paths, key) == FileKey::found) {
    auto stored = store_key(keyring, paths, key);
    SessionKey back{};
    if (!stored) {
      why = stored.error_text();
    } else if (find_key(keyring, paths, back) != Lookup::found || back != key) {
      why = "the keyring did not keep the key";
    } else {
      std::error_code ec;
      std::filesystem::remove(paths.data_dir / kSessionKeyFile, ec);  // tried again next time when it fails
      sodium_memzero(back.data(), back.size());
      return key;
    }
    sodium_memzero(key.data(), key.size());
    sodium_memzero(back.data(), back.size());
    return std::nullopt;
  }

  switch (find_key(keyring, paths, key)) {
    case Lookup::found:
      return key;
    case Lookup::locked:
      why = "the keyring is locked";
      return std::nullopt;
    case Lookup::failed:
      why = "the keyring did not answer";
      return std::nullopt;
    case Lookup::none:
      break;
  }
  if (!create) return Result<SessionKey>(error("no session key"));
  randombytes_buf(key.data(), key.size());
  auto stored = store_key(keyring, paths, key);
  if (!stored) {
    sodium_memzero(key.data(), key.size());
    why = stored.error_text();
    return std::nullopt;
  }
  return key;
}

}  // namespace

Result<SessionKey> load_session_key(const AppPaths& paths, bool create) {
  std::lock_guard lock(key_mutex);
  if (sodium_init() < 0) return error("the protection library could not start");
  remove_old_key_temporary(paths);
  auto keyring = open_keyring();
  std::string why;
  if (auto* open = std::get_if<Keyring>(&keyring)) {
    if (auto key = keyring_key(*open, paths, create, why)) {
      announce_keyring(paths);
      return std::move(*key);
    }
  } else {
    why = std::get<std::string>(keyring);
  }
  announce_file(paths, why);
  return file_key(paths, create);
}

KeyPlace session_key_place(const AppPaths& paths) {
  std::lock_guard lock(key_mutex);
  auto keyring = open_keyring();
  auto* open = std::get_if<Keyring>(&keyring);
  if (!open) return KeyPlace::file;
  SessionKey key{};
  Lookup found = find_key(*open, paths, key);
  sodium_memzero(key.data(), key.size());
  return found == Lookup::found || found == Lookup::none ? KeyPlace::keyring : KeyPlace::file;
}

}  // namespace sorvek::road
