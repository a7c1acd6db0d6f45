// The sign-out's message to the server: POST "/auth/logout" with the session's token. A logout the
// server could not be told of (no answer, a time-out, a server error) is not forgotten, or the
// server would hold a session that nobody here can end or approve a sign-in for: the token is
// kept in "secure.bin" under "pending_logouts", sealed as the session's token is (never in the
// clear; when it cannot be sealed it is not kept), and sent again once the server answers: by the
// pulse, and before an api_request. An answer that settles it (2xx, or a refusal such as a revoked
// or unknown token) drops it; a transport failure keeps it, and the others with it, for the next
// time. At most kMaxPendingLogouts are kept, the oldest dropped first.
//
// One send of the kept logouts at a time: whoever comes while one is under way waits for it
// rather than sending the same logouts again. A user's request waits at most once in a row: after
// a send the server did not answer (a time-out of kLogoutWait), requests go on at once and the
// pulse tries next, in the background, until a send is answered. A sign-in also waits for a send
// already under way, so a logout the server answers has ended the old session before the server
// weighs the sign-in for an approval by it.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "ground/app.h"
#include "ground/result.h"
#include "ground/runtime.h"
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

// Who asks for the kept logouts to be sent.
enum class KeptLogoutsFor {
  Pulse,    // the pulse, in the background: always tries
  Request,  // a user's request: waits for them, but not again after a send failed in transport
  SignIn,   // a sign-in ("/auth/login"): as a request, and also waits for a send already under way
};

// The kept logouts' one send at a time, managed on the app (Host::start).
struct KeptLogoutSends {
  std::mutex mutex;
  bool sending = false;                // guarded by mutex, as are the two below
  bool requests_wait = true;           // false after a send the server did not answer
  std::vector<OneShot<bool>> waiters;  // told whether the send under way was answered
};

// Sends the kept logouts, oldest first, dropping each one that is settled; stops at the first
// transport failure. Does nothing when none is kept. A caller that comes while a send is under way
// waits for that one instead of sending them again (or goes on, as `caller` says). Its requests
// are quiet.
Task<void> send_pending_logouts(const ShellHandle& app, net::RestClient& client, const std::string& base_url,
                                KeptLogoutsFor caller);

}  // namespace sorvek::road
