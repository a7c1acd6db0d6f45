/*
 * Tests the session: the token and user kept in "secure.bin", their copy in memory, and the status
 * check that asks the server for the profile. A sign-in writes both places, the first read after a
 * start takes the session from the store, and later reads are answered from memory. Tests that
 * plant a stored value must therefore restart the host before it counts. The status check can
 * change what is stored, so its cases compare the command's answer and the store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "auth/session.h"
#include "support/host_fixture.h"
#include "support/keyring.h"

namespace sorvek::testing {
namespace {

class SessionTest : public HostTest {
 protected:
  // Writes the store as an earlier run left it; the session reads it at the next start.
  void put_raw_token(const json& value) {
    // The value goes in through the running host's own store. The restart has to follow the save,
    // because a session already held in memory would hide the planted value.
    auto store = host->app().kv().open("secure.bin");
    (*store)->set("auth_token", value);
    ASSERT_TRUE((*store)->save().ok());
    restart_host();
  }
  const json kUser = {{"id", "u7"}, {"name", "Siti"}, {"email", "siti@example.com"}, {"role", "bendahara"}};
};

TEST_F(SessionTest, TheTokenIsStoredSealedAndReadBack) {
  auto r = call("set_auth_data", {{"token", "tok-abc"}, {"user", kUser}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json(nullptr));
  auto file = read_secure_bin();
  // A sealed token is an object, while a plain one would be a string. The search below covers the
  // whole file, so a readable copy under another key would be found too.
  ASSERT_TRUE(file["auth_token"].is_object());
  EXPECT_EQ(file.dump().find("tok-abc"), std::string::npos);
  EXPECT_EQ(file["user"], kUser);
  EXPECT_EQ(call("get_auth_token").value(), json("tok-abc"));
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-abc");
}

TEST_F(SessionTest, TheTokenRuleForStoredValues) {
  struct Case {
    json stored;
    json expected;
  };
  // A plain string is taken as it stands, even an empty one. Any other value, including an object
  // in the sealed form that does not open, gives null and no error, so a damaged store reads as
  // signed out.
  const std::vector<Case> cases = {
      {"plain-old", "plain-old"},
      {"", ""},
      {42, nullptr},
      {nullptr, nullptr},
      {json::array({"x"}), nullptr},
      {json{{"scheme", "secretbox-v1"}, {"sealed", "bm50MPImTPpboD=="}}, nullptr},
      {json{{"token", "x"}}, nullptr},
  };
  for (const auto& c : cases) {
    put_raw_token(c.stored);
    EXPECT_EQ(call("get_auth_token").value(), c.expected) << c.stored.dump();
  }
}

TEST_F(SessionTest, ASealedTokenFromAnotherKeyGivesNoToken) {
  sign_in("mine");
  // The sealed value is copied before the key is removed from both places it may be kept. Writing
  // it back unchanged is done for the restart that comes with it, since memory would still answer
  // "mine".
  auto sealed = read_secure_bin()["auth_token"];
  std::filesystem::remove(paths.data_dir / "secure.key");  // wherever the key was kept
  forget_keyring_key(paths);
  put_raw_token(sealed);
  EXPECT_FALSE(auth::read_auth_token(host->app()).has_value());
  EXPECT_EQ(call("get_auth_token").value(), json(nullptr));
}

TEST_F(SessionTest, TheTokenIsHeldInMemoryOnceRead) {
  sign_in("tok-mem");
  std::filesystem::remove(paths.data_dir / "secure.key");
  EXPECT_EQ(auth::read_auth_token(host->app()), "tok-mem") << "no command reads the files for it";
  EXPECT_EQ(call("clear_auth_data").value(), json(nullptr));
  // Clearing has to empty the copy in memory as well as the store, or the token would go on being
  // used.
  EXPECT_FALSE(auth::read_auth_token(host->app()).has_value());
}

// The session commands answer from memory once the session has been read: before `invoke` returns,
// in the order they are called, and always with what the last change left.
TEST_F(SessionTest, OnceReadTheSessionAnswersAtOnce) {
  const json no = {{"is_authenticated", false}, {"user", nullptr}};
  // A wait of zero succeeds only if the answer was there when `send` returned. A late answer fails
  // the check but is still awaited for up to five seconds, so that it does not run on into the
  // steps after it.
  auto at_once = [this](const std::string& name) {
    auto p = send(name);
    auto r = p.wait(std::chrono::milliseconds(0));
    EXPECT_TRUE(r.has_value()) << name << " waited for the workers";
    if (!r) p.wait(std::chrono::seconds(5));
    return r ? *r : Result<json>(error("not at once"));
  };
  EXPECT_EQ(call("get_auth_status").value(), no);  // the first reads the store
  EXPECT_EQ(at_once("get_auth_status").value(), no);
  EXPECT_EQ(at_once("get_auth_token").value(), json(nullptr));

  ASSERT_TRUE(call("set_auth_data", {{"token", "tok-new"}, {"user", kUser}}).ok());
  EXPECT_EQ(at_once("get_auth_token").value(), json("tok-new"));
  server->on("GET", "/api/profile", FakeReply{200, kUser.dump()});
  // With a token the status needs the server, so this goes through `call`, which waits, and not
  // through `at_once`.
  EXPECT_EQ(call("get_auth_status").value(), json({{"is_authenticated", true}, {"user", kUser}}))
      << "signed in, the server is asked";
  EXPECT_EQ(server->requests_to("/api/profile").size(), 1u);

  ASSERT_TRUE(call("clear_auth_data").ok());
  EXPECT_EQ(at_once("get_auth_status").value(), no);
  EXPECT_EQ(at_once("get_auth_token").value(), json(nullptr));
  // The count is still one: signed out, the status is answered without a request.
  EXPECT_EQ(server->requests_to("/api/profile").size(), 1u);
}

TEST_F(SessionTest, BeforeTheFirstReadTheStoreDecides) {
  sign_in("tok-kept");
  restart_host();  // a new run: memory holds nothing yet
  server->on("GET", "/api/profile", FakeReply{200, kUser.dump()});
  EXPECT_EQ(call("get_auth_status").value(), json({{"is_authenticated", true}, {"user", kUser}}));
  EXPECT_EQ(server->requests_to("/api/profile").back().header("authorization"), "Bearer tok-kept");
  // The second restart lets the token command be the first to read the store, as the status
  // command was in the run before.
  restart_host();
  EXPECT_EQ(call("get_auth_token").value(), json("tok-kept"));
}

TEST_F(SessionTest, ClearRemovesOnlyTheSessionKeys) {
  sign_in();
  auto store = host->app().kv().open("secure.bin");
  (*store)->set("keep", 1);
  EXPECT_EQ(call("clear_auth_data").value(), json(nullptr));
  auto file = read_secure_bin();
  // The whole file is compared, so this shows both that the token and the user are gone and that
  // the foreign key stayed.
  EXPECT_EQ(file, json({{"keep", 1}}));
  EXPECT_EQ(call("clear_auth_data").value(), json(nullptr)) << "clearing twice is no error";
}

TEST_F(SessionTest, ASaveFailureIsReportedButTheTokenIsUsedAtOnce) {
  std::filesystem::create_directories(paths.data_dir);
  // A folder of that name cannot be written as a file, so the save is certain to fail.
  std::filesystem::create_directory(secure_bin());  // a folder where the file should be
  auto r = call("set_auth_data", {{"token", "t1"}, {"user", kUser}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text().find("t1"), std::string::npos) << "the token never appears in an error text";
  // The token is in memory although the command reported an error, so a failed save costs the
  // session only at the next start.
  EXPECT_EQ(auth::read_auth_token(host->app()), "t1");
}

// `expected` is the command's whole answer. When `token_kept` is false the store is not compared,
// so `stored_user` has no effect in that row.
struct StatusCase {
  std::string name;
  int status;
  std::string body;
  json expected;
  bool token_kept;
  json stored_user;  // null: unchanged from the sign-in
};

TEST_F(SessionTest, StatusCheckAgainstTheServer) {
  const json u = {{"id", "u1"}, {"name", "Ahmad"}, {"email", "a@x"}, {"role", "super_admin"}};
  json u_extra = u;
  u_extra["avatar"] = "p.png";
  const json yes = {{"is_authenticated", true}, {"user", u}};
  const json no = {{"is_authenticated", false}, {"user", nullptr}};
  // The user is accepted under `data.user`, under `data` or as the body itself. The answer is cut
  // to the four known fields, while the store keeps extra ones such as `avatar`. Only the 401 ends
  // the session. A 403, a 500 or a profile that does not read answers "not authenticated", yet
  // token and stored user stay, so a passing server fault signs nobody out.
  const std::vector<StatusCase> cases = {
      {"data.user", 200, json{{"data", {{"user", u}}}}.dump(), yes, true, u},
      {"data", 200, json{{"data", u}}.dump(), yes, true, u},
      {"bare", 200, u.dump(), yes, true, u},
      {"extra members kept in store", 200, json{{"data", u_extra}}.dump(), yes, true, u_extra},
      {"null user chosen", 200, json{{"data", {{"user", nullptr}, {"id", "u1"}}}}.dump(), no, true, nullptr},
      {"numeric id", 200, json{{"data", {{"id", 1}, {"name", "a"}, {"email", "e"}, {"role", "r"}}}}.dump(), no, true,
       nullptr},
      {"not json", 200, "<html>", no, true, nullptr},
      {"empty", 204, "", no, true, nullptr},
      {"forbidden keeps token", 403, "{}", no, true, nullptr},
      {"server error keeps token", 500, "{}", no, true, nullptr},
      {"401 ends the session", 401, "", no, false, nullptr},
  };
  for (const auto& c : cases) {
    // Each case signs in afresh, because the one before may have replaced the stored user or ended
    // the session.
    sign_in("tok");
    const json signed_in_user = read_secure_bin()["user"];
    server->on("GET", "/api/profile", FakeReply{c.status, c.body});
    auto r = call("get_auth_status");
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error_text();
    EXPECT_EQ(*r, c.expected) << c.name;
    EXPECT_EQ(auth::read_auth_token(host->app()).has_value(), c.token_kept) << c.name;
    if (c.token_kept) {
      EXPECT_EQ(host->app().kv().open("secure.bin").value()->get("user").value_or(nullptr),
                c.stored_user.is_null() ? signed_in_user : c.stored_user)
          << c.name;
    }
    // Requests pile up over the cases, so the last one is this case's.
    EXPECT_EQ(server->requests_to("/api/profile").back().header("authorization"), "Bearer tok");
  }
}

// The start-up check is about the session stored when it began. A sign-in made while the server was
// slow to answer it is newer: neither a 401 nor the old user's profile may touch it.
TEST_F(SessionTest, AStatusAnswerAboutAnEarlierSessionLeavesASignInMadeMeanwhile) {
  const json old_user = {{"id", "u1"}, {"name", "Ahmad"}, {"email", "a@x"}, {"role", "super_admin"}};
  for (const int status : {401, 200}) {
    sign_in("old");
    // The handler holds its reply back until the promise is set, which puts the new sign-in
    // between the check's request and its answer without relying on timing. The shared future can
    // be copied, so the handler keeps its own.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    server->on("GET", "/api/profile", [status, released, old_user](const RecordedRequest&) {
      released.wait();
      return FakeReply{status, json{{"data", old_user}}.dump()};
    });
    auto check = send("get_auth_status");
    // The check has to have sent the old token before the sign-in. Without this wait it might
    // start later, read "new" and test nothing.
    ASSERT_TRUE(server->wait_for("/api/profile"));
    ASSERT_TRUE(call("set_auth_data", {{"token", "new"}, {"user", kUser}}).ok());
    release.set_value();
    // Once the check has answered, whatever it does to the session is done, and the comparisons
    // below are final.
    ASSERT_TRUE(check.wait(std::chrono::seconds(10)).has_value()) << status;

    EXPECT_EQ(call("get_auth_token").value(), json("new")) << status;
    EXPECT_EQ(read_secure_bin()["user"], kUser) << status;
    // The next round's `wait_for` must not be met by this round's request.
    server->clear();
  }
}

TEST_F(SessionTest, NoTokenMeansNoRequest) {
  EXPECT_EQ(call("get_auth_status").value(), json({{"is_authenticated", false}, {"user", nullptr}}));
  // An empty token is read back as "" by the token command, but for the status check it counts as
  // no token: no request is sent, and the stored value is left as it is.
  put_raw_token("");
  EXPECT_EQ(call("get_auth_status").value(), json({{"is_authenticated", false}, {"user", nullptr}}));
  EXPECT_TRUE(server->requests().empty());
  EXPECT_EQ(host->app().kv().open("secure.bin").value()->get("auth_token"), json(""));
}

TEST_F(SessionTest, StatusCheckTransportFailureIsAnError) {
  sign_in();
  // No reply at all is an error, unlike a 500, which answers "not authenticated". The token
  // survives both.
  server->stop();
  auto r = call("get_auth_status");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(auth::read_auth_token(host->app()).has_value());
}

}  // namespace
}  // namespace sorvek::testing
