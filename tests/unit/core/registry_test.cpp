/*
 * Tests how a command's name and arguments lead to its code, and on which thread it answers. Most
 * tests go through a whole host: `send` tells at once whether a name was taken, and `call` waits
 * for the result. Argument errors are compared as full texts, since they name the key, the command
 * and the reason. The last test builds a registry by hand to show that an inline command answers
 * within the call itself.
 */
#include <gtest/gtest.h>

#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

class RegistryTest : public HostTest {};

TEST_F(RegistryTest, OnlyTheExactNameIsRouted) {
  // Near misses in letter case, surrounding blanks and length. None may be trimmed or folded into
  // `api_request`.
  for (const char* name : {"Api_request", "api_request ", " api_request", "api", "API_REQUEST"}) {
    auto p = send(name, json::object());
    EXPECT_FALSE(p.handled) << name;
  }
  EXPECT_TRUE(send("get_sync_status_unknown_yet", json::object()).handled == false);
}

struct ArgCase {
  std::string command;
  json args;
  std::string expected;
};

TEST_F(RegistryTest, ArgumentErrorsNameTheKeyAndTheCommand) {
  // Only the first fault is reported: an empty `request` lacks both fields but names `method`, and
  // a null token hides the missing `user`. An array is read as the struct's fields in order, so
  // two elements fail on the length, while a string fails on the type.
  const std::vector<ArgCase> cases = {
      {"api_request", json::object(),
       "invalid args `request` for command `api_request`: command api_request missing required key request"},
      {"api_request",
       {{"request", {{"path", "/x"}}}},
       "invalid args `request` for command `api_request`: missing field `method`"},
      {"api_request",
       {{"request", json::object()}},
       "invalid args `request` for command `api_request`: missing field `method`"},
      {"api_request",
       {{"request", {{"method", "GET"}}}},
       "invalid args `request` for command `api_request`: missing field `path`"},
      {"api_request",
       {{"request", {{"method", 5}, {"path", "/x"}}}},
       "invalid args `request` for command `api_request`: invalid type: integer `5`, expected a string"},
      {"api_request",
       {{"request", json::array({"GET", "/x"})}},
       "invalid args `request` for command `api_request`: invalid length 2, expected struct ApiRequest with 3 "
       "elements"},
      {"api_request",
       {{"request", "GET /x"}},
       "invalid args `request` for command `api_request`: invalid type: string \"GET /x\", expected struct ApiRequest"},
      {"set_auth_data",
       {{"user", {{"id", "1"}, {"name", "a"}, {"email", "e"}, {"role", "r"}}}},
       "invalid args `token` for command `set_auth_data`: command set_auth_data missing required key token"},
      {"set_auth_data",
       {{"token", nullptr}},
       "invalid args `token` for command `set_auth_data`: invalid type: null, expected a string"},
      {"set_auth_data",
       {{"token", 1.5}},
       "invalid args `token` for command `set_auth_data`: invalid type: floating point `1.5`, expected a string"},
      {"set_auth_data",
       {{"token", "t"}, {"user", {{"id", 7}, {"name", "a"}, {"email", "e"}, {"role", "r"}}}},
       "invalid args `user` for command `set_auth_data`: invalid type: integer `7`, expected a string"},
      {"set_auth_data",
       {{"token", "t"}, {"user", {{"id", "7"}, {"name", "a"}, {"email", "e"}}}},
       "invalid args `user` for command `set_auth_data`: missing field `role`"},
      {"set_auth_data",
       {{"token", "t"}, {"user", json::array({"1", "a", "e"})}},
       "invalid args `user` for command `set_auth_data`: invalid length 3, expected struct User with 4 elements"},
  };
  for (const auto& c : cases) {
    auto r = call(c.command, c.args);
    ASSERT_FALSE(r.ok()) << c.args.dump();
    EXPECT_EQ(r.error_text(), c.expected) << c.args.dump();
  }
  // Some rows have a good token and a bad user. All arguments must be read before the first write,
  // or the token would be stored by then.
  EXPECT_FALSE(read_secure_bin().is_object()) << "a refused call writes nothing";
}

TEST_F(RegistryTest, ExtraKeysAndShellValueNamesAreIgnored) {
  server->on("GET", "/api/x", FakeReply{200, R"({"ok":true})"});
  // Unknown keys are passed over both beside `request` and inside it, so a caller that sends more
  // than the command reads is not refused.
  auto r = call("api_request", {{"request", {{"method", "GET"}, {"path", "/x"}, {"extra", 1}}},
                                {"app", "x"},
                                {"state", 1},
                                {"dbInstances", nullptr}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ(*r, json({{"ok", true}}));
}

TEST_F(RegistryTest, AHangingRequestHoldsUpOnlyItsOwnCall) {
  server->hang("GET", "/api/slow");
  server->on("GET", "/api/fast", FakeReply{200, "1"});
  std::vector<Pending> slow;
  for (int i = 0; i < 6; ++i)
    slow.push_back(send("api_request", {{"request", {{"method", "GET"}, {"path", "/slow"}}}}));
  // All six must have reached the server first. Otherwise the quick calls might be answered before
  // the slow ones hold anything up.
  ASSERT_TRUE(server->wait_for("/api/slow", 6));
  // More hanging calls than runtime threads (4), yet further commands are answered.
  for (int i = 0; i < 3; ++i) {
    // The limit of five seconds turns a blocked runtime into a failed test.
    auto r = call("api_request", {{"request", {{"method", "GET"}, {"path", "/fast"}}}}, std::chrono::seconds(5));
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(*r, json(1));
  }
  auto token = call("get_auth_token", json::object(), std::chrono::seconds(5));
  ASSERT_TRUE(token.ok());
  // The slow calls are still open, so the answers above did come while all six were hanging.
  for (auto& p : slow) EXPECT_FALSE(p.wait(std::chrono::milliseconds(0)).has_value());
}

TEST(RegistryInline, InlineCommandsAnswerBeforeHandleReturns) {
  CommandRegistry registry;
  registry.add_inline("twice", [](const json& args) -> Result<json> {
    Args a("twice", args);
    // A missing `n` would leave the handler here with the error as its result.
    SORVEK_TRY(n, a.any("n"));
    return json(n.get<int>() * 2);
  });
  auto runtime = std::make_shared<Runtime>(1);
  // The handler uses nothing of the shell, so the other parts can be null.
  ShellHandle app(ShellHandle::Parts{runtime, nullptr, nullptr, nullptr, AppPaths{}});
  std::optional<Result<json>> answer;
  EXPECT_TRUE(registry.handle(app, "twice", {{"n", 21}}, [&](Result<json> r) { answer.emplace(std::move(r)); }));
  // The answer is looked for without any wait. It is there only because `handle` ran the command
  // on the calling thread before it returned, with 21 giving 42.
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value(), json(42));
}

}  // namespace
}  // namespace sorvek::testing
