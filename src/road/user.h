// The staff user record, as the server sends it and as the session store keeps it. It lives on the
// road because the session keeps it; the users feature and the session commands share it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "ground/result.h"

namespace sorvek::users {

using json = nlohmann::json;

struct User {
  std::string id;
  std::string name;
  std::string email;
  std::string role;
  bool operator==(const User&) const = default;
};

// From an object (other keys ignored) or an array of exactly the four texts.
Result<User> read_user(const json& value);
json user_to_json_value(const User& user);

// The user value of a reply: data.user, else data, else the whole reply. A member counts as present
// whatever its value, so a null there is chosen (and then fails as a user).
const json& choose_user(const json& reply);

}  // namespace sorvek::users
