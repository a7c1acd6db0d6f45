// The sign-out's message to the server: POST "/auth/logout" with the session's token. A logout the
// server could not be told of (no answer, a time-out, a server error) is not forgotten, or the
// server would hold a session that nobody here can end or approve a sign-in for: the token is
// kept in "secure.bin" under "pending_logouts", sealed as the session's token is (never in the
// clear; when it cannot be sealed it is not kept), and sent again once the server answers: by the
// pulse, and before every api_request (so before the next sign-in). An answer that settles it
// (2xx, or a refusal such as a revoked or unknown token) drops it; a transport failure keeps it,
// and the others with it, for the next time. At most kMaxPendingLogouts are kept, the oldest
// dropped first.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "ground/app.h"
#include "ground/result.h"
#include "net/rest.h"

namespace sorvek::road {

inline constexpr const char* kPendingLogoutsKey = "pending_logouts";
inline constexpr std::size_t kMaxPendingLogouts = 8;
// A server that never answers a logout must hold neither the closing window nor the next sign-in.
inline constexpr std::chrono::seconds kLogoutWait{3};

// The logout request of `token` (bounded to kLogoutWait).
net::RestRequest logout_request(const std::string& base_url, const std::string& token);

// Whether an answer to a logout settles it: anything but a server error (5xx), 408 and 429.
bool logout_settled(long status);

// After a logout of `token` was sent: one that `outcome` does not settle is kept for later.
void after_logout(const ShellHandle& app, const std::string& token, const Result<net::RestResponse>& outcome);

// Sends the logout of `token` and keeps it when it is not settled (the close of the window).
Task<Result<net::RestResponse>> send_logout(const ShellHandle& app, net::RestClient& client,
                                            const std::string& base_url, const std::string& token);

// Sends the kept logouts, oldest first, dropping each one that is settled; stops at the first
// transport failure. Does nothing when none is kept. Its requests are quiet.
Task<void> send_pending_logouts(const ShellHandle& app, net::RestClient& client, const std::string& base_url);

}  // namespace sorvek::road
