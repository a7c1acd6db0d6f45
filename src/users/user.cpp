/*
 * Moves a staff user between JSON and the User struct: read_user fills the four strings through
 * serde::read_record, and user_to_json_value writes the same four keys back.
 */
#include "users/user.h"

#include "lib/serde.h"

namespace sorvek::users {

Result<User> read_user(const json& value) {
  User u;
  // The setter it returns refers to a field of u, so it must run while u lives.
  auto text_into = [](std::string& out) {
    return [&out](const json& v) -> Result<void> {
      auto r = serde::read_string(v);
      if (!r) return std::move(r).error();
      out = std::move(r).value();
      return {};
    };
  };
  auto r = serde::read_record(value, "struct User",
                              {{"id", text_into(u.id)},
                               {"name", text_into(u.name)},
                               {"email", text_into(u.email)},
                               {"role", text_into(u.role)}});
  if (!r) return r.error();
  return u;
}

json user_to_json_value(const User& user) {
  return json{{"id", user.id}, {"name", user.name}, {"email", user.email}, {"role", user.role}};
}

}  // namespace sorvek::users
