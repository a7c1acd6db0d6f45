#include "auth/session.h"

#include "lib/kv_store.h"
#include "net/net_state.h"

namespace sorvek::auth {

std::optional<std::string> read_auth_token(const ShellHandle& app) {
  auto store = app.kv().open(kSessionStore);
  if (!store) return std::nullopt;
  auto stored = (*store)->get("auth_token");
  if (!stored) return std::nullopt;
  return unseal_token(app.paths(), *stored);
}

Result<void> set_auth_data(const ShellHandle& app, const std::string& token, const users::User& user) {
  SORVEK_TRY(store, app.kv().open(kSessionStore));
  // The token is never kept in the clear: when it cannot be sealed, nothing is stored.
  SORVEK_TRY(sealed, seal_token(app.paths(), token));
  store->set("auth_token", std::move(sealed));
  store->set("user", users::user_to_json_value(user));
  return store->save();
}

Result<std::optional<std::string>> get_auth_token(const ShellHandle& app) {
  SORVEK_TRY(store, app.kv().open(kSessionStore));
  auto stored = store->get("auth_token");
  if (!stored) return std::optional<std::string>{};
  return unseal_token(app.paths(), *stored);
}

Result<void> clear_auth_data(const ShellHandle& app) {
  SORVEK_TRY(store, app.kv().open(kSessionStore));
  store->remove("auth_token");
  store->remove("user");
  return store->save();
}

namespace {

json signed_out() { return json{{"is_authenticated", false}, {"user", nullptr}}; }

// The user sits at data.user, else at data, else is the whole reply. A member counts as present
// whatever its value, so a null there is chosen and then fails as a user.
const json& choose_user(const json& reply) {
  if (reply.is_object()) {
    auto data = reply.find("data");
    if (data != reply.end()) {
      if (data->is_object()) {
        auto user = data->find("user");
        if (user != data->end()) return *user;
      }
      return *data;
    }
  }
  return reply;
}

}  // namespace

Task<Result<json>> get_auth_status(ShellHandle app) {
  auto store = app.kv().open(kSessionStore);
  if (!store) co_return std::move(store).error();
  auto stored = (*store)->get("auth_token");
  std::optional<std::string> token;
  if (stored) token = unseal_token(app.paths(), *stored);
  if (!token || token->empty()) co_return signed_out();

  auto net = app.managed_state<net::NetState>();
  if (!net) co_return error("network state is not available");
  auto request = net::rest_request(net::Method::Get, net->base_url + "/profile");
  net::rest_bearer(request, *token);
  auto reply = co_await net::rest_send(*net->client, std::move(request));
  if (!reply) co_return std::move(reply).error();

  if (reply->status == 401) {
    (void)clear_auth_data(app);
    co_return signed_out();
  }
  if (!net::rest_success(reply->status)) co_return signed_out();
  auto body = net::rest_read_json(*reply);
  if (!body) co_return signed_out();
  const json& chosen = choose_user(*body);
  auto user = users::read_user(chosen);
  if (!user) co_return signed_out();

  (*store)->set("user", chosen);
  (void)(*store)->save();
  co_return json{{"is_authenticated", true}, {"user", users::user_to_json_value(*user)}};
}

void register_commands(CommandRegistry& registry) {
  registry.add("set_auth_data", [](ShellHandle app, json args) -> Task<Result<json>> {
    Args a("set_auth_data", args);
    SORVEK_CO_TRY(token, a.text("token"));
    SORVEK_CO_TRY(user, a.record<users::User>("user", &users::read_user));
    auto r = set_auth_data(app, token, user);
    if (!r) co_return r.error();
    co_return json(nullptr);
  });
  registry.add("get_auth_token", [](ShellHandle app, json) -> Task<Result<json>> {
    SORVEK_CO_TRY(token, get_auth_token(app));
    co_return token ? json(*token) : json(nullptr);
  });
  registry.add("clear_auth_data", [](ShellHandle app, json) -> Task<Result<json>> {
    auto r = clear_auth_data(app);
    if (!r) co_return r.error();
    co_return json(nullptr);
  });
  registry.add("get_auth_status", [](ShellHandle app, json) -> Task<Result<json>> {
    co_return co_await get_auth_status(app);
  });
}

}  // namespace sorvek::auth
