#include "net/rest.h"
#include "road/collection.h"
#include "road/feature_road.h"
#include "road/session.h"
#include "road/user.h"
#include "users/users.h"

namespace sorvek::users {
namespace {

using road::text;

const std::string& user_insert() {
  static const std::string sql = road::insert_or_replace_sql("users", user_record());
  return sql;
}

constexpr const char* kUpdateProfile = "update_profile";

Task<Result<json>> update_profile(ShellHandle app, json args) {
  Args a(kUpdateProfile, args);
  SORVEK_CO_TRY(name, a.text("name"));
  SORVEK_CO_TRY(email, a.text("email"));
  SORVEK_CO_TRY(net, road::net_state(app, kUpdateProfile));

  auto request = net::rest_request(net::Method::Put, net->base_url + "/profile");
  net::rest_json_body(request, json{{"name", name}, {"email", email}});
  SORVEK_CO_TRY(response, co_await road::send(app, *net, std::move(request)));

  // The body is read before the status: a reply that is not JSON fails whatever its status.
  auto reply = net::rest_read_json(response);
  if (!reply) co_return error("error decoding response body for url (" + net->base_url + "/profile)");
  auto refused = [&] { return error("Gagal update profil: " + net::to_json_text(*reply)); };
  if (!net::rest_success(response.status)) co_return refused();

  const json& chosen = choose_user(*reply);
  auto user = user_record().read(chosen);
  if (!user) co_return refused();

  // The session store keeps the server's object as it came; neither it nor the cache can change
  // the answer. A user without an id is not cached: under the empty key it would stand for every
  // other id-less account, as the list leaves such rows out too.
  road::report_session_write(road::store_session_user(app, chosen));
  const auto& id = user->at("id").get_ref<const std::string&>();
  if (auto registry = app.managed_state<db::DatabaseRegistry>(); registry && !id.empty()) {
    road::write_cache(registry.get(), user_insert(), {user_record().row(*user)});
  }
  co_return *user;
}

}  // namespace

const road::RecordTable& user_record() {
  static const road::RecordTable table("struct User", {text("id").required(), text("name").required(),
                                                       text("email").required(), text("role").required()});
  return table;
}

void register_commands(CommandRegistry& registry) {
  road::add_collection(registry, {.path = "/users",
                                  .record = &user_record(),
                                  .shape = road::array_shape(),
                                  .table = "users",
                                  // Compared byte by byte, so "Zaid" comes before "ahmad".
                                  .list_order = "ORDER BY name ASC",
                                  .insert_sql = user_insert(),
                                  .list_takes_params = false,
                                  .offline_empty_text = "Gagal memuat daftar pengguna (Offline & No Cache)",
                                  .list_command = "list_users"});
  registry.add(kUpdateProfile, update_profile);
}

}  // namespace sorvek::users
