/*
 * Binds the page's commands to the background loops and the queue counts. A starter checks what
 * its loop needs before spawning it, so a missing state is answered as an error and no task
 * starts.
 */
#include "events/events.h"
#include "net/net_state.h"

namespace sorvek::events {

void register_commands(CommandRegistry& registry) {
  // Both starters answer at once; the loop they start runs detached. Every call starts one more.
  registry.add("start_app_pulse", [](ShellHandle app, json) -> Task<Result<json>> {
    auto net = app.managed_state<net::NetState>();
    if (!net) co_return error("network state is not available");
    app.spawn_task(app_pulse_loop(app, net->base_url, net->client));
    co_return json(nullptr);
  });
  registry.add("start_challenge_listener", [](ShellHandle app, json args) -> Task<Result<json>> {
    Args a("start_challenge_listener", args);
    SORVEK_CO_TRY(token, a.text("token"));
    auto net = app.managed_state<net::NetState>();
    if (!net) co_return error("network state is not available");
    // The loop gets its own copy of the URL and its own share of the client, since `net` ends with
    // this coroutine.
    app.spawn_task(challenge_poll_loop(app, net->base_url, net->client, std::move(token)));
    co_return json(nullptr);
  });
  registry.add("get_sync_status", [](ShellHandle app, json) -> Task<Result<json>> { co_return get_sync_status(app); });
}

}  // namespace sorvek::events
