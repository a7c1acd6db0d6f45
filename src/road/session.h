// The signed-in session: the token and the user in the key-value file "secure.bin". The token is
// kept sealed with a per-user key that lives outside that file ("secure.key" beside it), so a copied
// "secure.bin" gives nobody the session. It never appears in a log line, an error text or an event.
//
// While the process runs, the token is held in memory (`SessionState`, managed on the app): it is
// read from the sealed file once, at the first use, and every change goes to memory and file
// together, so no command reads a file for it. Once read, the calling thread can look at it without
// waiting (`held`), which lets the session commands answer at once.
//
// The store lives in $XDG_DATA_HOME/com.sorvek.desktop/; a damaged "secure.bin" reads as an empty
// store. The token is sealed with libsodium secretbox (token_seal.cpp).
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ground/app.h"
#include "ground/result.h"

namespace sorvek::road {

using json = nlohmann::json;

inline constexpr const char* kSessionStore = "secure.bin";

class SessionState {
 public:
  // The token; loaded from the sealed store on the first call (the store and the session key may
  // take a while: only a worker thread calls this before the first load).
  std::optional<std::string> token(const ShellHandle& app);
  // What memory holds, never waiting for the store: nothing before the first load or change, else
  // the token (nothing inside when signed out).
  std::optional<std::optional<std::string>> held() const;
  void set(std::optional<std::string> token);

 private:
  mutable std::mutex mutex_;  // guards the two fields below; never held across the load
  std::mutex load_mutex_;     // one load at a time
  bool loaded_ = false;
  std::optional<std::string> token_;
};

// The session token, when a user is signed in.
std::optional<std::string> session_token(const ShellHandle& app);
// The session as memory holds it (`SessionState::held`); nothing while it has not been read yet.
std::optional<std::optional<std::string>> held_session_token(const ShellHandle& app);
// Signs in: the token (sealed) and the user value. When the token cannot be sealed nothing is
// stored; a failed save is reported, but the session holds the token at once.
Result<void> store_session(const ShellHandle& app, const std::string& token, const json& user);
// Replaces the stored user value (e.g. after a profile change); the token stays.
Result<void> store_session_user(const ShellHandle& app, const json& user);
// Signs out: removes the token and the user (other keys of the store stay).
Result<void> clear_session(const ShellHandle& app);
// For an answer about the session of `token` (nothing: no session): clears it, or stores its user,
// only while `token` is still the session's. A sign-in made while the answer was on its way is
// newer and stays as it is. `clear_session_of` answers whether it cleared.
Result<bool> clear_session_of(const ShellHandle& app, const std::optional<std::string>& token);
Result<void> store_session_user_of(const ShellHandle& app, const std::string& token, const json& user);
// For a caller whose answer a failed session write does not change (a sign-out after a refusal,
// the user kept after a profile read): a failure is reported on standard error, naming the store.
void report_session_write(const Result<void>& written);
void report_session_write(const Result<bool>& written);

// The token as the sealed store holds it, read from the store (the session state's loader).
std::optional<std::string> stored_token(const ShellHandle& app);

// The sealed form of a token, and back. `unseal` gives nothing for a value that is not a sealed
// token of this user (another key, damaged data, any other JSON); a plain text (written before
// tokens were sealed) is taken as it is.
Result<json> seal_token(const AppPaths& paths, const std::string& token);
std::optional<std::string> unseal_token(const AppPaths& paths, const json& stored);

}  // namespace sorvek::road
