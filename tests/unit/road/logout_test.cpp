#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "net/net_state.h"
#include "road/logout.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

using namespace std::chrono_literals;

const json kCredentials = {{"email", "ahmad@example.com"}, {"password", "rahasia"}};

class LogoutTest : public HostTest {
 protected:
  Result<json> api(const std::string& method, const std::string& path, std::optional<json> body = std::nullopt) {
    json request = {{"method", method}, {"path", path}};
    if (body) request["body"] = *body;
    return call("api_request", {{"request", request}});
  }

  // The page's sign-out: its logout request, then the session cleared whatever the answer.
  void sign_out_from_the_page() {
    (void)api("POST", "/auth/logout");
    ASSERT_TRUE(call("clear_auth_data").ok());
  }

  // The window's close: the logout of the token, as the close handler sends it.
  void logout_on_close(const std::string& token) {
    std::promise<void> done;
    auto ended = done.get_future();
    host->app().spawn_task([](ShellHandle app, std::string token, std::promise<void>* done) -> Task<void> {
      auto net = app.managed_state<net::NetState>();
      (void)co_await road::send_logout(app, *net->client, net->base_url, token);
      done->set_value();
    }(host->app(), token, &done));
    ASSERT_EQ(ended.wait_for(10s), std::future_status::ready);
  }

  // The server is back, answering everything; on another port, so the program starts again (with
  // a clock of its own: the old one ended with the old host).
  void server_back() {
    server = std::make_unique<FakeServer>();
    server->otherwise(FakeReply{200, "{}"});
    host.reset();
    clock = std::make_shared<ManualClock>();
    start_host();
  }

  // A logout the server could not be told of, kept; then the server is back.
  void keep_a_logout(const std::string& token) {
    sign_in(token);
    server->stop();
    sign_out_from_the_page();
    server_back();
  }

  // "METHOD path bearer" of every request the server has had.
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& r : server->requests()) out.push_back(r.method + " " + r.path + " " + r.header("authorization"));
    return out;
  }
};

TEST_F(LogoutTest, ALogoutThatCouldNotBeSentGoesBeforeTheNextSignInAndOnlyOnce) {
  sign_in("tok-old");
  server->stop();
  sign_out_from_the_page();
  EXPECT_EQ(read_bytes(secure_bin()).find("tok-old"), std::string::npos) << "kept sealed, never in the clear";

  // A start while the server is still away: the sign-in fails, and the logout stays kept.
  restart_host();
  EXPECT_FALSE(api("POST", "/auth/login", kCredentials).ok());

  server_back();
  ASSERT_TRUE(api("POST", "/auth/login", kCredentials).ok());
  EXPECT_EQ(sent(), (std::vector<std::string>{"POST /api/auth/logout Bearer tok-old", "POST /api/auth/login "}));
  ASSERT_TRUE(api("POST", "/auth/login", kCredentials).ok());
  restart_host();
  ASSERT_TRUE(api("GET", "/profile").ok());
  EXPECT_EQ(server->count("/api/auth/logout"), 1u) << "sent once, then dropped";
}

TEST_F(LogoutTest, TheClosingWindowsLogoutIsSentByThePulseOnceTheServerAnswers) {
  sign_in("tok-close");
  server->stop();
  logout_on_close("tok-close");
  ASSERT_TRUE(call("clear_auth_data").ok());

  server_back();
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /api ", "POST /api/auth/logout Bearer tok-close"}));
  clock->advance(15s);
  ASSERT_TRUE(server->wait_for("/api", 2));
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(server->count("/api/auth/logout"), 1u);
}

// A server that takes the kept logout and never answers holds up one request, not each: the next
// try is the pulse's, and once a try is answered requests send the kept ones again.
TEST_F(LogoutTest, AKeptLogoutTheServerDoesNotAnswerHoldsUpOnlyTheFirstRequest) {
  keep_a_logout("tok-old");
  server->hang("POST", "/api/auth/logout");
  sign_in("tok-new");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(api("GET", "/profile").ok()) << i;
  EXPECT_EQ(server->count("/api/auth/logout"), 1u);
  EXPECT_EQ(server->count("/api/profile"), 3u);

  // Answered, though not settled: kept, and the next request waits for it again.
  server->on("POST", "/api/auth/logout", FakeReply{503, "{}"});
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(server->count("/api/auth/logout"), 2u);
  ASSERT_TRUE(api("GET", "/profile").ok());
  EXPECT_EQ(server->count("/api/auth/logout"), 3u);
}

TEST_F(LogoutTest, RequestsSideBySideShareOneSendOfTheKeptLogouts) {
  keep_a_logout("tok-old");
  server->hang("POST", "/api/auth/logout");
  std::vector<Pending> calls;
  for (int i = 0; i < 3; ++i)
    calls.push_back(send("api_request", {{"request", {{"method", "GET"}, {"path", "/profile"}}}}));
  for (const auto& c : calls) {
    auto answer = c.wait(15s);
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->ok());
  }
  EXPECT_EQ(server->count("/api/auth/logout"), 1u);
}

// After a try that timed out, requests no longer wait for the kept logout, but a sign-in waits for
// the one the pulse has under way: the server ends the old session before it weighs the sign-in.
TEST_F(LogoutTest, ASignInGoesAfterTheKeptLogoutUnderWay) {
  keep_a_logout("tok-old");
  server->hang("POST", "/api/auth/logout");
  ASSERT_TRUE(api("GET", "/profile").ok());

  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  server->on("POST", "/api/auth/logout", [released](const RecordedRequest&) {
    released.wait_for(10s);
    return FakeReply{200, "{}"};
  });
  server->clear();
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(server->wait_for("/api/auth/logout"));
  auto request = send("api_request", {{"request", {{"method", "GET"}, {"path", "/profile"}}}});
  EXPECT_TRUE(server->wait_for("/api/profile")) << "a request does not wait a second time";
  auto sign_in =
      send("api_request", {{"request", {{"method", "POST"}, {"path", "/auth/login"}, {"body", kCredentials}}}});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(server->count("/api/auth/login"), 0u);
  release.set_value();
  auto signed_in = sign_in.wait(15s);
  ASSERT_TRUE(signed_in.has_value());
  EXPECT_TRUE(signed_in->ok());
  ASSERT_TRUE(request.wait(15s).has_value());
  EXPECT_EQ(sent(), (std::vector<std::string>{"GET /api ", "POST /api/auth/logout Bearer tok-old", "GET /api/profile ",
                                              "POST /api/auth/login "}));
}

// What the server answers to the page's logout, and then to the kept one, decides whether it is
// kept: a session ended, revoked or unknown to it needs no second word; a server error does.
TEST_F(LogoutTest, TheAnswerDecidesWhetherTheLogoutIsKept) {
  struct Case {
    int status;
    bool kept;
  };
  const std::vector<Case> cases = {{200, false}, {204, false}, {401, false}, {403, false}, {404, false}, {405, false},
                                   {410, false}, {408, true},  {429, true},  {500, true},  {502, true},  {503, true}};
  server->otherwise(FakeReply{200, "{}"});
  for (const auto& c : cases) {
    const std::string token = "tok-" + std::to_string(c.status);
    auto logouts = [&] {
      std::size_t n = 0;
      for (const auto& r : server->requests_to("/api/auth/logout")) n += r.header("authorization") == "Bearer " + token;
      return n;
    };
    sign_in(token);
    server->on("POST", "/api/auth/logout", FakeReply{c.status, c.status == 204 ? "" : "{}"});
    sign_out_from_the_page();
    ASSERT_TRUE(api("GET", "/x").ok());
    ASSERT_TRUE(api("GET", "/x").ok());
    EXPECT_EQ(logouts(), c.kept ? 3u : 1u) << c.status;

    server->on("POST", "/api/auth/logout", FakeReply{200, "{}"});
    ASSERT_TRUE(api("GET", "/x").ok());
    ASSERT_TRUE(api("GET", "/x").ok());
    EXPECT_EQ(logouts(), c.kept ? 4u : 1u) << c.status;
  }
}

}  // namespace
}  // namespace sorvek::testing
