// The session commands: signing in and out as the page does it (set_auth_data, clear_auth_data),
// the token for the page (get_auth_token) and the check of a stored session against the server
// (get_auth_status). The session itself (memory and the sealed store) is road/session.h.
//
// get_auth_token and, when signed out, get_auth_status answer from memory once the session has been
// read (SessionState::held), on the calling thread (the main thread in the program), with no trip
// to the workers.
#pragma once

#include <optional>
#include <string>

#include "ground/app.h"
#include "ground/registry.h"
#include "road/user.h"

namespace sorvek::auth {

std::optional<std::string> read_auth_token(const ShellHandle& app);
Result<void> set_auth_data(const ShellHandle& app, const std::string& token, const users::User& user);
Result<void> clear_auth_data(const ShellHandle& app);

// Whether the stored token is still accepted by the server, and by whom.
Task<Result<json>> get_auth_status(ShellHandle app);

void register_commands(CommandRegistry& registry);

}  // namespace sorvek::auth
