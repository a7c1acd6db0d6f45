// The background services: the session pulse (reachability, revoked sessions, approval challenges
// for this account), the poll of one sign-in challenge's status, and the replay of the offline queue
// with its counts. Loops are tasks on the shared runtime; every pause goes through the app's clock.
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
