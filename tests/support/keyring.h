// The user's keyring as the tests see it: a look at the session key's item, its removal, the
// session bus hidden, and a second, unrelated keyring to run a test case in.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ground/app.h"

namespace sorvek::testing {

// Whether an unlocked keyring answers on the session bus (scripts/with-keyring gives one).
bool keyring_answers(const AppPaths& paths);

// The bytes of the session key the keyring holds for this data folder, if any.
std::optional<std::string> keyring_key(const AppPaths& paths);
// Whether the keyring holds an item for that key, locked or not (it is not unlocked to look).
bool keyring_holds_key_item(const AppPaths& paths);
// Removes that key from the keyring, as a wiped keyring would have it.
void forget_keyring_key(const AppPaths& paths);
// Locks the default keyring collection (only inside a keyring of a test's own).
bool lock_keyring();

// While it lives, the process finds no session bus: no address, no runtime folder, no display.
class NoSessionBus {
 public:
  NoSessionBus();
  ~NoSessionBus();
  NoSessionBus(const NoSessionBus&) = delete;
  NoSessionBus& operator=(const NoSessionBus&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
  std::filesystem::path runtime_dir_;
};

// Runs the test case `filter` of this test program in a new process on a private session bus with
// a keyring of its own, with `env` added to its environment. The case reports success by writing
// "ok" to the file named by SORVEK_CHILD_RESULT; true when it did.
bool run_with_second_keyring(const std::string& filter, const std::map<std::string, std::string>& env);
// In that child: marks the case as passed (call at its end, when nothing failed).
void report_child_result();

}  // namespace sorvek::testing
