// The session store: the token and the signed-in user in the key-value file "secure.bin". The
// token is kept sealed with a per-user key that lives outside that file, so a copied "secure.bin"
// gives nobody the session. It never appears in a log line, an error text or an event.
#pragma once

#include <optional>
#include <string>

#include "lib/app.h"
#include "lib/registry.h"
#include "users/user.h"

namespace sorvek::auth {

inline constexpr const char* kSessionStore = "secure.bin";

std::optional<std::string> read_auth_token(const ShellHandle& app);
Result<void> set_auth_data(const ShellHandle& app, const std::string& token, const users::User& user);
Result<std::optional<std::string>> get_auth_token(const ShellHandle& app);
Result<void> clear_auth_data(const ShellHandle& app);

// Whether the stored token is still accepted by the server, and by whom.
Task<Result<json>> get_auth_status(ShellHandle app);

// The sealed form of a token, and back. `unseal` gives nothing for a value that is not a sealed
// token of this user (another key, damaged data, any other JSON).
Result<json> seal_token(const AppPaths& paths, const std::string& token);
std::optional<std::string> unseal_token(const AppPaths& paths, const json& stored);

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::auth
