// The staff list with its cache, and the own profile change with the session store's user.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

// Adds a direct look into the users table to the host fixture, so a test can compare what a
// command answered with what it left in the cache.
class UsersTest : public HostTest {
 protected:
  // Gives each cached account as id|name|email|role in the order of the ids, so a whole table
  // compares as a list of strings. A failed query marks the test as failed and gives an empty
  // list.
  std::vector<std::string> cached() {
    std::vector<std::string> out;
    auto r = pool().fetch_all("SELECT id, name, email, role FROM users ORDER BY id");
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
    if (!r) return out;
    for (const auto& row : *r) {
      out.push_back(*row.get_text("id") + "|" + *row.get_text("name") + "|" + *row.get_text("email") + "|" +
                    *row.get_text("role"));
    }
    return out;
  }
};

// The same kind of account in two shapes, an object with an extra phone and an array of id, name,
// email and role. Both must be read from one list.
const char* kTwo =
    R"([{"id":"2","name":"Siti","email":"siti@m.id","role":"bendahara","phone":"0812"},["3","Budi","budi@m.id","sekretaris"]])";

// A readable list with status 200 is answered and added to the cache; any other reply falls back
// to the cache without an error. One unreadable account is enough to reject the entire list.
TEST_F(UsersTest, TheListReplyDecidesBetweenTheServerAndTheCache) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    // Shows who answered: no reply contains an account with the id 1, so 1 means the cache.
    std::vector<std::string> answered;  // ids
    std::vector<std::string> cached_after;
  };
  const std::string two = kTwo;
  const std::string old = "1|Ahmad|ahmad@m.id|super_admin";
  // Account 1 stays in the cache even after a good reply without it, so the list is merged and not
  // swapped in. An empty list is answered as empty while the cache keeps its row.
  const Case cases[] = {
      {"data is the list",
       200,
       R"({"data":)" + two + "}",
       {"2", "3"},
       {old, "2|Siti|siti@m.id|bendahara", "3|Budi|budi@m.id|sekretaris"}},
      {"the reply is the list",
       200,
       two,
       {"2", "3"},
       {old, "2|Siti|siti@m.id|bendahara", "3|Budi|budi@m.id|sekretaris"}},
      {"an empty list is an answer", 200, R"({"data":[]})", {}, {old}},
      {"an account without id is answered, not cached",
       200,
       R"([{"id":"","name":"X","email":"x","role":"r"}])",
       {""},
       {old}},
      {"data holds an object", 200, R"({"data":{"users":)" + two + "}}", {"1"}, {old}},
      {"data is null", 200, R"({"data":null})", {"1"}, {old}},
      {"one numeric id fails the list", 200, R"([{"id":2,"name":"A","email":"a","role":"r"}])", {"1"}, {old}},
      {"one without role fails the list", 200, R"([{"id":"2","name":"A","email":"a"}])", {"1"}, {old}},
      {"an array of three", 200, R"([["2","A","a"]])", {"1"}, {old}},
      {"not JSON", 200, "<html>", {"1"}, {old}},
      {"401 leaves the session", 401, two, {"1"}, {old}},
      {"500", 500, two, {"1"}, {old}},
  };
  sign_in();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts with account 1 alone, so accounts cached by an earlier row cannot pass for
    // the work of this one.
    exec("DELETE FROM users");
    exec("INSERT INTO users (id, name, email, role) VALUES ('1', 'Ahmad', 'ahmad@m.id', 'super_admin')");
    server->on("GET", "/api/users", FakeReply{c.status, c.body});
    auto r = call("list_users");
    ASSERT_TRUE(r.ok()) << r.error_text();
    ASSERT_TRUE(r->is_array()) << *r;
    std::vector<std::string> ids;
    for (const auto& u : *r) {
      // Exactly four keys are answered, so the phone sent by the server does not get through.
      EXPECT_EQ(u.size(), 4u) << u;
      ids.push_back(u.at("id").get<std::string>());
    }
    EXPECT_EQ(ids, c.answered);
    EXPECT_EQ(cached(), c.cached_after);
  }
  EXPECT_EQ(server->requests_to("/api/users").back().header("authorization"), "Bearer tok-123");
  EXPECT_EQ(server->requests_to("/api/users").back().target, "/api/users");
  // The only sign-in was before the loop, so the user found here has outlived the row with the
  // 401.
  EXPECT_EQ(read_secure_bin()["user"]["id"], "u1") << "a 401 does not touch the session";
}

TEST_F(UsersTest, OfflineTheCacheAnswersByNameInByteOrderAndAnEmptyCacheFails) {
  // The server is stopped first, so both calls depend on the cache alone: the first finds it empty
  // and fails, the second finds three accounts.
  server->stop();
  auto empty = call("list_users");
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error_text(), "Gagal memuat daftar pengguna (Offline & No Cache)");

  exec(
      "INSERT INTO users (id, name, email, role) VALUES ('1', 'ahmad', 'a@m.id', 'super_admin'), "
      "('2', 'Zaid', 'z@m.id', 'bendahara'), ('3', 'Budi', 'b@m.id', 'sekretaris')");
  auto r = call("list_users");
  ASSERT_TRUE(r.ok()) << r.error_text();
  std::vector<std::string> names;
  for (const auto& u : *r) names.push_back(u.at("name").get<std::string>());
  // Capitals sort before small letters by byte value, so Zaid comes before ahmad, which a
  // comparison without regard to case would turn round.
  EXPECT_EQ(names, (std::vector<std::string>{"Budi", "Zaid", "ahmad"}));
}

// The user may sit in data.user, in data or be the reply itself. The answer and the cache take
// four fields of it, but the session store keeps the server's object whole, including the phone.
TEST_F(UsersTest, AProfileChangeAnswersTheServersUserAndKeepsItsObjectInTheSessionStore) {
  struct Case {
    const char* name;
    std::string body;
    json stored;  // the session store's user afterwards
  };
  const json full{{"id", "u1"}, {"name", "Ahmad S."}, {"email", "a@m.id"}, {"role", "super_admin"}, {"phone", "08"}};
  const Case cases[] = {
      {"data.user", json{{"data", {{"user", full}}}, {"message", "ok"}}.dump(), full},
      {"data without user", json{{"data", full}}.dump(), full},
      {"the whole reply", full.dump(), full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows expect the same user, so each signs in again and empties the table; otherwise the
    // result of the row before could satisfy this one.
    sign_in();
    exec("DELETE FROM users");
    server->on("PUT", "/api/profile", FakeReply{200, c.body});
    auto r = call("update_profile", {{"name", "Ahmad"}, {"email", "ahmad@m.id"}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(*r, (json{{"id", "u1"}, {"name", "Ahmad S."}, {"email", "a@m.id"}, {"role", "super_admin"}}))
        << "the server's values, exactly four keys";
    EXPECT_EQ(cached(), (std::vector<std::string>{"u1|Ahmad S.|a@m.id|super_admin"}));
    EXPECT_EQ(read_secure_bin()["user"], c.stored);
  }
  auto sent = server->requests_to("/api/profile").back();
  // The body holds just the two arguments; no id is sent along.
  EXPECT_EQ(json::parse(sent.body), (json{{"name", "Ahmad"}, {"email", "ahmad@m.id"}}));
  EXPECT_EQ(sent.header("authorization"), "Bearer tok-123");
}

// The server has accepted the change by the time the local copies are written, so a copy that
// cannot be kept must not turn the answer into a failure.
TEST_F(UsersTest, AProfileChangeNeedsNeitherTheSessionStoreNorAnIdToBeAnswered) {
  sign_in();
  // A folder where the session file was: the store can no longer be saved.
  std::filesystem::remove(secure_bin());
  // The entry inside keeps the folder from being empty, so it cannot simply be replaced by a file
  // of the same name.
  std::filesystem::create_directories(secure_bin() / "taken");
  const json user{{"id", "u1"}, {"name", "Ahmad S."}, {"email", "a@m.id"}, {"role", "super_admin"}};
  server->on("PUT", "/api/profile", FakeReply{200, json{{"data", {{"user", user}}}}.dump()});
  auto r = call("update_profile", {{"name", "Ahmad S."}, {"email", "a@m.id"}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, user);
  EXPECT_EQ(cached(), (std::vector<std::string>{"u1|Ahmad S.|a@m.id|super_admin"}));
  std::filesystem::remove_all(secure_bin());

  // A user without an id is answered, but not kept under the empty key.
  const json idless{{"id", ""}, {"name", "Tanpa Id"}, {"email", "x@m.id"}, {"role", "sekretaris"}};
  server->on("PUT", "/api/profile", FakeReply{200, json{{"data", idless}}.dump()});
  auto unkeyed = call("update_profile", {{"name", "Tanpa Id"}, {"email", "x@m.id"}});
  ASSERT_TRUE(unkeyed.ok()) << unkeyed.error_text();
  EXPECT_EQ(*unkeyed, idless);
  // Still only the account of the first call: the user without an id has neither been added nor
  // replaced anything.
  EXPECT_EQ(cached(), (std::vector<std::string>{"u1|Ahmad S.|a@m.id|super_admin"}));
}

// A status of 200 is not enough: the reply must also hold a readable user. If not, the JSON of the
// reply becomes part of the error text, and neither cache nor session changes.
TEST_F(UsersTest, ARefusedOrUnreadableProfileReplyFailsAndTouchesNothing) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string text;  // the failure; "" = the client's decoding text
  };
  // The reply is parsed and written out again, so its keys come back sorted: the 422 row sends
  // message first, yet errors leads in the expected text. Bodies that are not JSON, the empty 204
  // included, give the decoding error instead.
  const Case cases[] = {
      {"422 with field errors", 422, R"({"message":"Email dipakai","errors":{"email":["Email dipakai"]}})",
       R"(Gagal update profil: {"errors":{"email":["Email dipakai"]},"message":"Email dipakai"})"},
      {"2xx with data.user null", 200, R"({"data":{"user":null}})", R"(Gagal update profil: {"data":{"user":null}})"},
      {"2xx with an unreadable user", 200, R"({"data":{"id":1}})", R"(Gagal update profil: {"data":{"id":1}})"},
      {"a JSON text", 400, R"("nope")", R"(Gagal update profil: "nope")"},
      {"500 with an HTML page", 500, "<html>oops</html>", ""},
      {"2xx with an empty body", 204, "", ""},
  };
  sign_in();
  // Taken once before the loop, so a change made by any row would show in that row or a later one.
  const json before = read_secure_bin()["user"];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->on("PUT", "/api/profile", FakeReply{c.status, c.body});
    auto r = call("update_profile", {{"name", "A"}, {"email", "a@m.id"}});
    ASSERT_FALSE(r.ok());
    if (c.text.empty()) {
      // Only the start is compared, as the text may go on with detail about the failure.
      EXPECT_EQ(r.error_text().rfind("error decoding response body", 0), 0u) << r.error_text();
    } else {
      EXPECT_EQ(r.error_text(), c.text);
    }
    EXPECT_TRUE(cached().empty());
    EXPECT_EQ(read_secure_bin()["user"], before);
  }

  // A number is not turned into text for the name; the command refuses its arguments.
  auto bad = call("update_profile", {{"name", 5}, {"email", "a@m.id"}});
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error_text().find("invalid args `name` for command `update_profile`"), std::string::npos)
      << bad.error_text();
  // Read before the server stops, because the expected text names the address. The base already
  // includes /api, so adding /profile gives the address of the profile request.
  const std::string base = server->base_url();
  server->stop();
  auto offline = call("update_profile", {{"name", "A"}, {"email", "a@m.id"}});
  ASSERT_FALSE(offline.ok());
  EXPECT_EQ(offline.error_text(), "error sending request for url (" + base + "/profile)");
}

}  // namespace
}  // namespace sorvek::testing
