/*
 * Looks up, removes and locks the session key's keyring item through libsecret, using the same
 * schema name and folder attribute constants as the program. Errors are not reported: a failed
 * call reads as no key, no item or not locked. The rest changes the surroundings: one class hides
 * the session bus from this process, and a pair of functions runs a test case in a child and
 * passes its success back through a file.
 */
#include "support/keyring.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "road/session_key.h"

namespace sorvek::testing {

namespace {

const SecretSchema* key_schema() {
  // Static, so the pointer handed out stays valid. The zeroed attribute entries after the first
  // end the list for libsecret.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = road::kSessionKeySchema;
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {road::kSessionKeyFolderAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
struct HashUnref {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
struct ValueUnref {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};

std::unique_ptr<SecretService, Unref> service() {
  return std::unique_ptr<SecretService, Unref>(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr));
}

std::unique_ptr<GHashTable, HashUnref> attributes(const AppPaths& paths) {
  std::unique_ptr<GHashTable, HashUnref> a(g_hash_table_new(g_str_hash, g_str_equal));
  // The table has no destroy functions and stores the pointers as they are, so `paths` must
  // outlive it.
  g_hash_table_insert(a.get(), const_cast<char*>(road::kSessionKeyFolderAttribute),
                      const_cast<char*>(paths.data_dir.c_str()));
  return a;
}

std::string shell_quote(const std::string& text) {
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool keyring_answers(const AppPaths& paths) { return road::session_key_place(paths) == road::KeyPlace::keyring; }

std::optional<std::string> keyring_key(const AppPaths& paths) {
  auto s = service();
  if (!s) return std::nullopt;
  std::unique_ptr<SecretValue, ValueUnref> value(
      secret_service_lookup_sync(s.get(), key_schema(), attributes(paths).get(), nullptr, nullptr));
  if (!value) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  // The length is passed on, so zero bytes inside the key do not cut it short.
  return std::string(bytes, length);
}

bool keyring_holds_key_item(const AppPaths& paths) {
  auto s = service();
  if (!s) return false;
  GList* items =
      secret_service_search_sync(s.get(), key_schema(), attributes(paths).get(), SECRET_SEARCH_ALL, nullptr, nullptr);
  // An empty result is a null list, which g_list_free_full accepts.
  bool found = items != nullptr;
  g_list_free_full(items, g_object_unref);
  return found;
}

void forget_keyring_key(const AppPaths& paths) {
  if (auto s = service()) secret_service_clear_sync(s.get(), key_schema(), attributes(paths).get(), nullptr, nullptr);
}

bool lock_keyring() {
  auto s = service();
  if (!s) return false;
  std::unique_ptr<SecretCollection, Unref> collection(
      secret_collection_for_alias_sync(s.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr));
  if (!collection) return false;
  GList* objects = g_list_append(nullptr, collection.get());
  gint locked = secret_service_lock_sync(s.get(), objects, nullptr, nullptr, nullptr);
  // Frees only the list nodes; the collection still belongs to the unique_ptr, which drops the one
  // reference.
  g_list_free(objects);
  return locked == 1;
}

NoSessionBus::NoSessionBus() {
  for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "DISPLAY"}) {
    const char* value = std::getenv(name);
    // Keeps unset apart from empty, so the destructor can put back exactly what was there.
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::random_device rd;
  // An empty folder of its own, because without an address D-Bus clients may still look for a
  // socket named "bus" in the runtime folder.
  runtime_dir_ = std::filesystem::temp_directory_path() / ("sorvek-nobus-" + std::to_string(rd()));
  std::filesystem::create_directories(runtime_dir_);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("DISPLAY");
  ::setenv("XDG_RUNTIME_DIR", runtime_dir_.c_str(), 1);
}

NoSessionBus::~NoSessionBus() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(runtime_dir_, ec);
}

bool run_with_second_keyring(const std::string& filter, const std::map<std::string, std::string>& env) {
  std::random_device rd;
  auto result = std::filesystem::temp_directory_path() / ("sorvek-child-" + std::to_string(rd()));
  std::ostringstream command;
  command << "env SORVEK_CHILD_RESULT=" << shell_quote(result.string());
  // Only the values are quoted, so the names must be plain variable names.
  for (const auto& [name, value] : env) command << ' ' << name << '=' << shell_quote(value);
  command << ' ' << shell_quote(SORVEK_WITH_KEYRING) << ' '
          << shell_quote(std::filesystem::read_symlink("/proc/self/exe").string())
          << " --gtest_filter=" << shell_quote(filter);
  int status = std::system(command.str().c_str());
  std::ifstream in(result);
  std::string said;
  in >> said;
  std::error_code ec;
  std::filesystem::remove(result, ec);
  // Both are needed: gtest also exits with 0 when the filter matches no test, but then nobody
  // writes "ok".
  return status == 0 && said == "ok";
}

void report_child_result() {
  const char* file = std::getenv("SORVEK_CHILD_RESULT");
  // Does nothing outside such a child; after a failure the file stays unwritten, which the parent
  // reads as not passed.
  if (!file || ::testing::Test::HasFailure()) return;
  std::ofstream(file) << "ok";
}

}  // namespace sorvek::testing
