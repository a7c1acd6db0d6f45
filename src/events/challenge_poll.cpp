/*
 * Follows one challenge until the local `status` leaves "waiting". A transport error, a reply
 * without a text status and a repeated "waiting" all leave it unchanged, so each leads to another
 * request after the pause. The HTTP code is not consulted: a text status in an error reply counts
 * too.
 */
#include <chrono>
#include <cstdio>

#include "events/events.h"
#include "road/feature_road.h"
#include "road/session.h"

namespace sorvek::events {

namespace {

using namespace std::chrono_literals;

// The status the server reports, when the reply carries one as a JSON text.
std::optional<std::string> reported_status(const net::RestResponse& reply) {
  auto body = net::rest_read_json(reply);
  if (!body || !body->is_object()) return std::nullopt;
  auto status = body->find("status");
  if (status == body->end() || !status->is_string()) return std::nullopt;
  return status->get<std::string>();
}

void write_polling_error(const std::string& text) {
  // One write per line, so lines of polls running side by side never interleave.
  std::string line = "Challenge polling error: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

Task<void> challenge_poll_loop(ShellHandle app, std::string base_url, std::shared_ptr<net::RestClient> client,
                               std::string challenge_token) {
  std::string status = "waiting";
  while (status == "waiting") {
    std::string url = base_url;
    url += "/auth/challenge/";
    url += challenge_token;
    url += "/status";
    auto request = loop_request(net::Method::Get, std::move(url));
    // The session is looked up again for every request, so a sign-in during the pause is used by
    // the next one.
    auto reply = co_await road::send_as(*client, std::move(request), road::session_token(app));
    if (!reply) {
      write_polling_error(reply.error_text());
    } else if (auto reported = reported_status(*reply); reported && *reported != status) {
      status = *reported;
      app.emit_event("challenge-status-changed", json{{"status", status}, {"token", challenge_token}});
    }

    // Tested again so that the task ends right after the event, without a last pause.
    if (status == "waiting") co_await app.clock().sleep_for(2s);
  }
}

}  // namespace sorvek::events
