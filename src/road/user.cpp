/*
 * Converts the staff user record from and to JSON, and finds the part of a server reply that
 * should hold it. That part may be no user at all; read_user is what checks it.
 */
#include "road/user.h"

#include "ground/serde.h"

namespace sorvek::users {

Result<User> read_user(const json& value) {
  User u;
  SORVEK_TRY(serde::read_record(value, "struct User",
                                {{"id", serde::text_into(u.id)},
                                 {"name", serde::text_into(u.name)},
                                 {"email", serde::text_into(u.email)},
                                 {"role", serde::text_into(u.role)}}));
  return u;
}

json user_to_json_value(const User& user) {
  return json{{"id", user.id}, {"name", user.name}, {"email", user.email}, {"role", user.role}};
}

// The result refers into reply, which must outlive it. For {"data":{"id":"7"}} it is the inner
// object.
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

}  // namespace sorvek::users
