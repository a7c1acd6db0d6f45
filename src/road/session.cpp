/*
 * Keeps the session in two places, the memory of SessionState and the sealed store. Lookups try
 * memory first and remember what the store gave. Changes run one at a time under change_mutex(),
 * and a changed token reaches memory before the store. Locks are taken in one order: change mutex,
 * load_mutex_, mutex_.
 */
#include "road/session.h"

#include "ground/kv_store.h"
#include "ground/write_failure.h"

namespace sorvek::road {

std::optional<std::string> SessionState::token(const ShellHandle& app) {
  if (auto held = this->held()) return std::move(*held);
  std::lock_guard load(load_mutex_);
  // Another thread may have finished the load while this one waited for load_mutex_.
  if (auto held = this->held()) return std::move(*held);
  auto stored = stored_token(app);
  std::lock_guard lock(mutex_);
  // A sign-in or sign-out during the load is newer than what the store held.
  if (!loaded_) {
    token_ = std::move(stored);
    loaded_ = true;
  }
  return token_;
}

std::optional<std::optional<std::string>> SessionState::held() const {
  std::lock_guard lock(mutex_);
  if (!loaded_) return std::nullopt;
  // Wrapped even when empty: the outer optional says loaded, the inner one signed in.
  return token_;
}

void SessionState::set(std::optional<std::string> token) {
  std::lock_guard lock(mutex_);
  token_ = std::move(token);
  loaded_ = true;
}

// A store that cannot be opened, a missing key and a token that cannot be unsealed all read as
// signed out.
std::optional<std::string> stored_token(const ShellHandle& app) {
  auto store = app.kv().open(kSessionStore);
  if (!store) return std::nullopt;
  auto stored = (*store)->get("auth_token");
  if (!stored) return std::nullopt;
  return unseal_token(app.paths(), *stored);
}

std::optional<std::string> session_token(const ShellHandle& app) {
  auto state = app.managed_state<SessionState>();
  if (!state) return stored_token(app);
  return state->token(app);
}

std::optional<std::optional<std::string>> held_session_token(const ShellHandle& app) {
  auto state = app.managed_state<SessionState>();
  if (!state) return std::nullopt;
  return state->held();
}

namespace {
void remember(const ShellHandle& app, std::optional<std::string> token) {
  if (auto state = app.managed_state<SessionState>()) state->set(std::move(token));
}

// One change of the session at a time, so a change made only while the token is still the one an
// answer was about cannot fall between the look and the change.
std::mutex& change_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The caller holds change_mutex(), which is not recursive: calling clear_session from under it
// would deadlock.
Result<void> clear_session_unlocked(const ShellHandle& app) {
  // Memory goes first, so a managed state is signed out even when the store then fails to open or
  // save.
  remember(app, std::nullopt);
  auto store = SORVEK_TRY(app.kv().open(kSessionStore));
  store->remove("auth_token");
  store->remove("user");
  return store->save();
}

Result<void> store_session_user_unlocked(const ShellHandle& app, const json& user) {
  auto store = SORVEK_TRY(app.kv().open(kSessionStore));
  store->set("user", user);
  return store->save();
}
}  // namespace

Result<void> store_session(const ShellHandle& app, const std::string& token, const json& user) {
  std::lock_guard lock(change_mutex());
  auto store = SORVEK_TRY(app.kv().open(kSessionStore));
  // The token is never kept in the clear: when it cannot be sealed, nothing is stored.
  auto sealed = SORVEK_TRY(seal_token(app.paths(), token));
  // Opening and sealing come before this, so a failure of either leaves the old session in memory
  // and store.
  remember(app, token);
  store->set("auth_token", std::move(sealed));
  store->set("user", user);
  return store->save();
}

Result<void> store_session_user(const ShellHandle& app, const json& user) {
  std::lock_guard lock(change_mutex());
  return store_session_user_unlocked(app, user);
}

Result<void> clear_session(const ShellHandle& app) {
  std::lock_guard lock(change_mutex());
  return clear_session_unlocked(app);
}

Result<bool> clear_session_of(const ShellHandle& app, const std::optional<std::string>& token) {
  std::lock_guard lock(change_mutex());
  // Two empty values are equal, so an answer about no session clears only while no token is held.
  if (session_token(app) != token) return false;
  SORVEK_TRY(clear_session_unlocked(app));
  return true;
}

Result<void> store_session_user_of(const ShellHandle& app, const std::string& token, const json& user) {
  std::lock_guard lock(change_mutex());
  // A late answer counts as success: nothing is written and the caller is not told.
  if (session_token(app) != token) return {};
  return store_session_user_unlocked(app, user);
}

void report_session_write(const Result<void>& written) {
  report_if_failed(std::string("store ") + kSessionStore, written);
}

void report_session_write(const Result<bool>& written) {
  report_if_failed(std::string("store ") + kSessionStore, written);
}

}  // namespace sorvek::road
