#include <chrono>

#include "events/events.h"
#include "road/feature_road.h"
#include "road/logout.h"
#include "road/session.h"

namespace sorvek::events {

namespace {

using namespace std::chrono_literals;

// The challenge the server holds for this account sits at data.challenge; anything else (no JSON,
// another shape, an explicit null) means there is none.
void report_challenge(const ShellHandle& app, const net::RestResponse& reply) {
  auto body = net::rest_read_json(reply);
  if (!body || !body->is_object()) return;
  auto data = body->find("data");
  if (data == body->end() || !data->is_object()) return;
  auto challenge = data->find("challenge");
  if (challenge == data->end() || challenge->is_null()) return;
  app.emit_event("incoming-challenge", *challenge);
}

Task<void> pulse_pass(const ShellHandle& app, const std::string& base_url, net::RestClient& client) {
  auto token = road::session_token(app);
  if (!token) {
    // Signed out: any HTTP answer at all proves the server can be reached.
    auto reply = co_await net::rest_send(client, loop_request(net::Method::Get, base_url));
    app.emit_event("network-status", reply ? "online" : "offline");
    if (reply) co_await road::send_pending_logouts(app, client, base_url, road::KeptLogoutsFor::Pulse);
    co_return;
  }

  auto beat = co_await road::send_as(client, loop_request(net::Method::Get, base_url + "/session-heartbeat"), token);
  if (beat) co_await road::send_pending_logouts(app, client, base_url, road::KeptLogoutsFor::Pulse);
  if (!beat) {
    app.emit_event("network-status", "offline");
  } else if (beat->status == 401 || beat->status == 403) {
    // Only the session the beat was about is revoked: one signed in meanwhile goes on.
    auto cleared = road::clear_session_of(app, token);
    road::report_session_write(cleared);
    if (!cleared || *cleared) app.emit_event("session-revoked", nullptr);
  } else if (net::rest_success(beat->status)) {
    app.emit_event("network-status", "online");
  }

  // Asked with the token read at the start of the pass, also right after a revocation.
  auto found =
      co_await road::send_as(client, loop_request(net::Method::Get, base_url + "/auth/challenge/check"), token);
  if (found) report_challenge(app, *found);
}

}  // namespace

Task<void> app_pulse_loop(ShellHandle app, std::string base_url, std::shared_ptr<net::RestClient> client) {
  for (;;) {
    co_await pulse_pass(app, base_url, *client);
    co_await app.clock().sleep_for(15s);
  }
}

}  // namespace sorvek::events
