// The background services: the session pulse (reachability, revoked sessions, approval challenges
// for this account), the poll of one sign-in challenge's status, and the replay of the offline queue
// with its counts. Loops are tasks on the shared runtime; every pause goes through the app's clock.
//
// - The pulse (command start_app_pulse, called by the page's auth context at mount; each call adds a
//   loop): signed out, GET base_url; signed in, GET "/session-heartbeat", then GET
//   "/auth/challenge/check" with the token read at the start of the pass. It sends "network-status"
//   ("online"/"offline"), "session-revoked" (after a 401/403 heartbeat has cleared the session store)
//   and "incoming-challenge" (data.challenge when not null). The shell keeps the last
//   "network-status" and gives it to every listener that registers later. Whenever the server
//   answers the pass's first request, the logouts it could not be told of earlier are sent
//   (road/logout.h).
//
// - The challenge poll (command start_challenge_listener {token}): GET
//   "/auth/challenge/{token}/status", bearer when a session is stored, at once and again after 2 s
//   while "waiting"; then one "challenge-status-changed" {status, token}, and it ends.
//
// - The replay (started once by the shell's setup hook): each 'pending' row of offline_queue, oldest
//   first, one at a time: method from action (POST/PUT/DELETE in any case, else GET), base_url +
//   path, bearer, the JSON payload as body. Each answered row sends "sync-status-changed": "success"
//   (row deleted) or "failed" (row marked 'failed' with "HTTP {code} {reason}"); a transport error
//   puts the row back to 'pending' with the client's text. Row states: 'pending', 'syncing' while its
//   request is under way, then deleted, 'failed' (final) or 'pending'. At its start the loop returns
//   rows left 'syncing' by an earlier run to 'pending', so a write cut off by the program ending is
//   sent again rather than lost. Nothing in the host or the page writes a row: the queue is read here
//   and counted by get_sync_status, and that is all.
//
// - get_sync_status answers {pending ('pending' + 'syncing'), failed}; zeros without a database,
//   never an error. get_events_db_pool gives the pool of "sqlite:sorvek.db" (or "sorvek.db"); "SQL
//   plugin not initialized" without the SQL service, "Database instance 'sqlite:sorvek.db' not found
//   in pool" when neither is open.
//
// - The loops write nothing on standard error (their requests are quiet, loop_request below), but
//   for the poll's own line on a transport error: "Challenge polling error: {client's text}".
//
// - A request that hangs holds only its own loop; commands and the other loops go on. At the host's
//   end (~Host) the REST client ends its transfers ("client shut down"), a clock that keeps its own
//   sleepers drops them and the runtime is drained, so parked loops unwind.
#pragma once

#include <memory>
#include <string>

#include "db/sql.h"
#include "ground/app.h"
#include "ground/registry.h"
#include "net/rest.h"

namespace sorvek::events {

// One pulse pass at once, then one every 15 s, for ever.
Task<void> app_pulse_loop(ShellHandle app, std::string base_url, std::shared_ptr<net::RestClient> client);

// Asks every 2 s for the challenge's status until it is no longer "waiting", reports that status
// once with "challenge-status-changed" and ends.
Task<void> challenge_poll_loop(ShellHandle app, std::string base_url, std::shared_ptr<net::RestClient> client,
                               std::string challenge_token);

// The replay of offline_queue: started once at start-up; a pass every 10 s, the first 10 s after
// start. Never ends.
Task<void> offline_sync_loop(ShellHandle app);

// The pool of the local database as this module finds it, with its own texts.
Result<std::shared_ptr<db::SqlPool>> get_events_db_pool(const ShellHandle& app);

// {pending, failed}; zeros when there is no database. Never fails.
json get_sync_status(const ShellHandle& app);

void register_commands(CommandRegistry& registry);

// A request of a background loop: no one waits on it, so its transport failure writes nothing on
// standard error (the loops report through their events, or by their own line).
inline net::RestRequest loop_request(net::Method method, std::string url) {
  auto request = net::rest_request(method, std::move(url));
  request.quiet = true;
  return request;
}

}  // namespace sorvek::events
