// The staff user record, as the server sends it and as the session store keeps it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lib/result.h"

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

}  // namespace sorvek::users
