// The staff users module: the list of staff accounts with its cache table `users`, and the change
// of the signed-in user's own name and e-mail address, which also replaces the user kept in the
// session store. The `User` record itself lives on the road (road/user.h): the session keeps it.
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::users {

// "struct User": id, name, email and role, four required texts; an array must hold exactly four.
const road::RecordTable& user_record();

// Adds `list_users` and `update_profile`.
void register_commands(CommandRegistry& registry);

}  // namespace sorvek::users
