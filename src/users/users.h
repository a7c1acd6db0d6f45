// The staff users module: the list of staff accounts with its cache table `users`, and the change
// of the signed-in user's own name and e-mail address, which also replaces the user kept in the
// session store. The `User` record itself lives on the road (road/user.h): the session keeps it.
//
// - list_users is a collection on the road (array_shape: the list at data, else the reply; no
//   params): a 2xx list replaces its users in the cache table users in one transaction (an id-less
//   account is answered, not cached) and is answered in server order with exactly the four keys; any
//   failure answers the cache by name in byte order ("Z..." before "a..."), an empty cache fails with
//   "Gagal memuat daftar pengguna (Offline & No Cache)". Nothing deletes cached rows, so an account
//   removed on the server still shows offline.
//
// - update_profile {name, email}: PUT "/profile" with exactly those two keys. The body is read as
//   JSON before the status: a body that is not JSON (an empty 2xx too) fails with "error decoding
//   response body for url (...)"; another status, or a user value (data.user, else data, else the
//   reply) that is no User, fails with "Gagal update profil: {compact reply}". On success the
//   server's object is kept as it came as the session store's "user" (store_session_user) and the
//   user is cached (not one with the empty id); a failing store or cache does not change the answer,
//   which carries the server's values.
#pragma once

#include "ground/registry.h"
#include "road/record_table.h"

namespace sorvek::users {

// "struct User": id, name, email and role, four required texts; an array must hold exactly four.
const road::RecordTable& user_record();

// Adds `list_users` and `update_profile`.
void register_commands(CommandRegistry& registry);

}  // namespace sorvek::users
