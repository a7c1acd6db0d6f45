// The stand-in's staff and own-account routes, against an in-process server
// with its own clock.
#include "stand_in.hpp"

namespace {

using namespace sorvek::devserver::testing;

// Exercises the staff list and the signed-in user's own profile, password and account over HTTP.
// Tests take a token by signing in, send a change, and then confirm it from outside: through the
// list, the heartbeat that tells whether a session still lives, or a new sign-in with the old or
// new password. The accounts come from the seed, so user ids and the count of four are fixed
// starting points that an added or removed account shifts.
class StaffRoutesTest : public StandInTest {
 protected:
  // A valid body for a new account, with the given fields replaced. Its e-mail address belongs to
  // no seeded user.
  static json new_staff(json overrides = json::object()) {
    json body{{"name", "Umar Faruq"},    {"email", "umar@sorvek.test"},
              {"password", "rahasia99"}, {"password_confirmation", "rahasia99"},
              {"role", "sekretaris"},    {"seckey", kAdminKey}};
    // Replaces or adds keys but does not remove them: an override of nullptr sends the field as
    // null.
    for (const auto& [k, v] : overrides.items()) body[k] = v;
    return body;
  }
};

TEST_F(StaffRoutesTest, OnlyTheSuperAdminListsTheStaff) {
  Reply list = send("GET", "/users", nullptr, token_for("admin@sorvek.test"));
  ASSERT_EQ(list.status, 200);
  ASSERT_TRUE(list.body["data"].is_array());
  EXPECT_EQ(list.body["data"].size(), 4u);
  // The whole object is compared, so any extra field in the reply, such as a password hash, would
  // fail here.
  EXPECT_EQ(list.body["data"][0],
            (json{{"id", "1"}, {"name", "Ahmad Fauzi"}, {"email", "admin@sorvek.test"}, {"role", "super_admin"}}));
  EXPECT_EQ(send("GET", "/users", nullptr, token_for("bendahara@sorvek.test")).status, 403);
  // Without a token argument the request goes out unsigned.
  EXPECT_EQ(send("GET", "/users", nullptr).status, 401);
}

TEST_F(StaffRoutesTest, AStaffAccountIsAddedOnlyWithTheAdminKeyAndValidFields) {
  std::string admin = token_for("admin@sorvek.test");
  struct Case {
    const char* what;
    json overrides;
    const char* field;
  };
  // One fault per case. The short password is repeated in its confirmation, so that the length is
  // what fails and not the match; the used address differs only in case, so the comparison must
  // ignore case.
  const Case refused[] = {
      {"wrong admin key", {{"seckey", "salah"}}, "seckey"},
      {"no admin key", {{"seckey", nullptr}}, "seckey"},
      {"super admin role", {{"role", "super_admin"}}, "role"},
      {"unknown role", {{"role", "imam"}}, "role"},
      {"confirmation differs", {{"password_confirmation", "rahasia98"}}, "password"},
      {"short password", {{"password", "pendek"}, {"password_confirmation", "pendek"}}, "password"},
      {"malformed e-mail", {{"email", "umar.sorvek.test"}}, "email"},
      {"e-mail in use, other case", {{"email", "Bendahara@Sorvek.test"}}, "email"},
      {"empty name", {{"name", "  "}}, "name"},
  };
  for (const auto& c : refused) {
    Reply r = send("POST", "/users", new_staff(c.overrides), admin);
    EXPECT_EQ(r.status, 422) << c.what << ": " << r.body;
    EXPECT_TRUE(r.body["errors"].contains(c.field)) << c.what << ": " << r.body;
  }
  // The body is valid and carries the right key, yet the treasurer is refused: the key does not
  // replace the role.
  EXPECT_EQ(send("POST", "/users", new_staff(), token_for("bendahara@sorvek.test")).status, 403);
  EXPECT_EQ(send("GET", "/users", nullptr, admin).body["data"].size(), 4u) << "nothing was added";

  // The address is sent in mixed case and kept in lower case, which is how the sign-in below finds
  // it.
  Reply added = send("POST", "/users", new_staff({{"email", "Umar@Sorvek.test"}}), admin);
  ASSERT_EQ(added.status, 201) << added.body;
  EXPECT_EQ(added.body["data"]["email"], "umar@sorvek.test");
  EXPECT_EQ(added.body["data"]["role"], "sekretaris");
  EXPECT_FALSE(token_for("umar@sorvek.test", "rahasia99").empty()) << "the new account signs in";
}

TEST_F(StaffRoutesTest, WithoutAConfiguredKeyNoStaffCanBeAdded) {
  restart("");
  // The token is taken after the restart, from the server that will answer the request.
  Reply r = send("POST", "/users", new_staff({{"seckey", ""}}), token_for("admin@sorvek.test"));
  EXPECT_EQ(r.status, 422);
  EXPECT_TRUE(r.body["errors"].contains("seckey"));
}

TEST_F(StaffRoutesTest, RemovingAnAccountEndsItsSessionsButOwnAndSuperAdminRowsStay) {
  std::string admin = token_for("admin@sorvek.test");
  // Taken before the removal, to show later that a session already open stops working.
  std::string treasurer = token_for("bendahara@sorvek.test");

  EXPECT_EQ(send("DELETE", "/users/1", nullptr, admin).status, 403) << "own account";
  EXPECT_EQ(send("DELETE", "/users/nope", nullptr, admin).status, 404);
  EXPECT_EQ(send("DELETE", "/users/3", nullptr, treasurer).status, 403) << "not a super admin";

  EXPECT_EQ(send("DELETE", "/users/2", nullptr, admin).status, 200);
  EXPECT_EQ(send("GET", "/session-heartbeat", nullptr, treasurer).status, 401)
      << "the removed user's window is signed out at its next heartbeat";
  // The right password no longer helps once the account is gone.
  EXPECT_EQ(send("POST", "/auth/login", json{{"email", "bendahara@sorvek.test"}, {"password", kPassword}}).status, 401);
  // Four seeded accounts less the one removed; the refused deletions above took none away.
  EXPECT_EQ(send("GET", "/users", nullptr, admin).body["data"].size(), 3u);
}

TEST_F(StaffRoutesTest, TheOwnProfileChangesWithValidFieldsOnly) {
  std::string token = token_for("zakat@sorvek.test");
  // The address belongs to another account, so the profile change is refused.
  Reply taken = send("PUT", "/profile", json{{"name", "Dewi"}, {"email", "admin@sorvek.test"}}, token);
  EXPECT_EQ(taken.status, 422);
  EXPECT_TRUE(taken.body["errors"].contains("email"));
  EXPECT_EQ(send("PUT", "/profile", json{{"name", ""}, {"email", "x@y.z"}}, token).status, 422);

  // The user's own address in another case is accepted, so the check for used addresses must leave
  // out the user's own row.
  Reply ok = send("PUT", "/profile", json{{"name", "Dewi Lestari S."}, {"email", "Zakat@Sorvek.test"}}, token);
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(
      ok.body["data"]["user"],
      (json{{"id", "4"}, {"name", "Dewi Lestari S."}, {"email", "zakat@sorvek.test"}, {"role", "petugas_zakat"}}));
  // This reply has the user directly under data, while the update nests it under data.user.
  EXPECT_EQ(send("GET", "/profile", nullptr, token).body["data"]["name"], "Dewi Lestari S.");
}

TEST_F(StaffRoutesTest, APasswordChangeNeedsTheCurrentPassword) {
  std::string token = token_for("sekretaris@sorvek.test");
  Reply wrong = send(
      "PUT", "/password",
      json{{"current_password", "salah"}, {"password", "baru12345"}, {"password_confirmation", "baru12345"}}, token);
  EXPECT_EQ(wrong.status, 422);
  // Each field's errors are a list of texts, and this one is compared word for word.
  EXPECT_EQ(wrong.body["errors"]["current_password"][0], "Kata sandi saat ini salah.");
  // The new password and its confirmation are fine here, so only the current password may be
  // named.
  EXPECT_FALSE(wrong.body["errors"].contains("password"));

  Reply mismatch = send(
      "PUT", "/password",
      json{{"current_password", kPassword}, {"password", "baru12345"}, {"password_confirmation", "baru54321"}}, token);
  EXPECT_EQ(mismatch.status, 422);
  EXPECT_TRUE(mismatch.body["errors"].contains("password"));

  EXPECT_EQ(
      send("PUT", "/password",
           json{{"current_password", kPassword}, {"password", "baru12345"}, {"password_confirmation", "baru12345"}},
           token)
          .status,
      200);
  // The token still works after the change: a new password does not end the session that made it.
  EXPECT_EQ(send("POST", "/auth/logout", nullptr, token).status, 200);
  // The old password must fail and the new one succeed; either check alone could pass with both
  // passwords valid.
  EXPECT_EQ(send("POST", "/auth/login", json{{"email", "sekretaris@sorvek.test"}, {"password", kPassword}}).status,
            401);
  EXPECT_FALSE(token_for("sekretaris@sorvek.test", "baru12345").empty());
}

TEST_F(StaffRoutesTest, AnAccountIsDeletedOnlyWithItsPasswordAndNeverTheLastSuperAdmin) {
  std::string token = token_for("bendahara@sorvek.test");
  Reply wrong = send("DELETE", "/profile", json{{"password", "salah"}}, token);
  EXPECT_EQ(wrong.status, 422);
  EXPECT_EQ(wrong.body["errors"]["password"][0], "Kata sandi salah.");
  // A wrong password leaves the account and its session as they were.
  EXPECT_EQ(send("GET", "/session-heartbeat", nullptr, token).status, 200);

  EXPECT_EQ(send("DELETE", "/profile", json{{"password", kPassword}}, token).status, 200);
  // Deleting the account ends its session as well, as removal by the administrator does.
  EXPECT_EQ(send("GET", "/session-heartbeat", nullptr, token).status, 401);

  std::string admin = token_for("admin@sorvek.test");
  // The password is right, so the refusal comes from this being the last super admin.
  Reply last = send("DELETE", "/profile", json{{"password", kPassword}}, admin);
  EXPECT_EQ(last.status, 422);
  EXPECT_EQ(send("GET", "/session-heartbeat", nullptr, admin).status, 200);
}

}  // namespace
