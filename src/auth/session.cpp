/*
 * Serves the page's sign-in state on top of the road session and keeps no state of its own.
 * Signing in and out go straight to that session, while the status check sends the stored token to
 * the server with a profile request and turns the reply into a signed-in or signed-out answer. Two
 * commands are registered with a second function that answers from memory; when it gives nothing,
 * the answer is left to the task.
 */
#include "auth/session.h"

#include "road/feature_road.h"
#include "road/session.h"

namespace sorvek::auth {

std::optional<std::string> read_auth_token(const ShellHandle& app) { return road::session_token(app); }

Result<void> set_auth_data(const ShellHandle& app, const std::string& token, const users::User& user) {
  return road::store_session(app, token, users::user_to_json_value(user));
}

Result<void> clear_auth_data(const ShellHandle& app) { return road::clear_session(app); }

namespace {
json signed_out() { return json{{"is_authenticated", false}, {"user", nullptr}}; }
}  // namespace

// Fails only when the network state is missing or the request itself fails. A 500, an unreadable
// body or a reply without a valid user answers signed out but leaves the stored session alone, so
// a later check can still succeed.
Task<Result<json>> get_auth_status(ShellHandle app) {
  auto token = road::session_token(app);
  if (!token || token->empty()) co_return signed_out();

  auto net = app.managed_state<net::NetState>();
  if (!net) co_return error("network state is not available");
  auto request = net::rest_request(net::Method::Get, net->base_url + "/profile");
  SORVEK_CO_TRY(reply, co_await road::send_as(*net->client, std::move(request), token));

  // The answer is about the session of `token`; a sign-in made meanwhile is left as it is.
  if (reply.status == 401) {
    road::report_session_write(road::clear_session_of(app, token));
    co_return signed_out();
  }
  if (!net::rest_success(reply.status)) co_return signed_out();
  auto body = net::rest_read_json(reply);
  if (!body) co_return signed_out();
  const json& chosen = users::choose_user(*body);
  auto user = users::read_user(chosen);
  if (!user) co_return signed_out();

  // Stores the record as the server sent it, while the page gets the parsed user written back to
  // JSON.
  road::report_session_write(road::store_session_user_of(app, *token, chosen));
  co_return json{{"is_authenticated", true}, {"user", users::user_to_json_value(*user)}};
}

void register_commands(CommandRegistry& registry) {
  registry.add("set_auth_data", [](ShellHandle app, json args) -> Task<Result<json>> {
    Args a("set_auth_data", args);
    SORVEK_CO_TRY(token, a.text("token"));
    SORVEK_CO_TRY(user, a.record<users::User>("user", &users::read_user));
    SORVEK_CO_TRY(set_auth_data(app, token, user));
    co_return json(nullptr);
  });
  registry.add(
      "get_auth_token",
      [](ShellHandle app, json) -> Task<Result<json>> {
        auto token = road::session_token(app);
        co_return token ? json(*token) : json(nullptr);
      },
      [](const ShellHandle& app, const json&) -> std::optional<Result<json>> {
        // The outer optional tells whether the session has been read, the inner one whether it has
        // a token; a known absence answers null at once.
        auto held = road::held_session_token(app);
        if (!held) return std::nullopt;
        return *held ? json(**held) : json(nullptr);
      });
  registry.add("clear_auth_data", [](ShellHandle app, json) -> Task<Result<json>> {
    SORVEK_CO_TRY(clear_auth_data(app));
    co_return json(nullptr);
  });
  // Signed out, the status needs no server: the page's start-up check is answered at once.
  registry.add(
      "get_auth_status", [](ShellHandle app, json) -> Task<Result<json>> { co_return co_await get_auth_status(app); },
      [](const ShellHandle& app, const json&) -> std::optional<Result<json>> {
        auto held = road::held_session_token(app);
        // A token that is not empty has to be checked by the server, so that case goes to the
        // task.
        if (!held || (*held && !(*held)->empty())) return std::nullopt;
        return signed_out();
      });
}

}  // namespace sorvek::auth
