/*
 * Checks how named commands are matched, fed with arguments and answered. The first tests go
 * through the host fixture: `send` or `call` passes a name and JSON arguments, and a fake server
 * stands behind `api_request`. The later ones register small commands in a registry of their own
 * and pass `handle` a callback that catches the answer. An inline command has answered when
 * `handle` returns, so a local variable can hold the result; a task answers from the runtime, so
 * there a promise carries the result back and the test waits on its future.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

class RegistryTest : public HostTest {};

// The names differ from `api_request` by case, by a space at either end or by being only its
// beginning, so routing may neither fold case, trim nor match a prefix.
TEST_F(RegistryTest, OnlyTheExactNameIsRouted) {
  for (const char* name : {"Api_request", "api_request ", " api_request", "api", "API_REQUEST"}) {
    auto p = send(name, json::object());
    EXPECT_FALSE(p.handled) << name;
  }
  EXPECT_TRUE(send("get_sync_status_unknown_yet", json::object()).handled == false);
}

// One refused call. `expected` is the whole error text, compared character for character, so a
// change of wording in the argument reader shows up here.
struct ArgCase {
  std::string command;
  json args;
  std::string expected;
};

// The error names the top-level key even when the fault lies deeper: a number in `method` is
// reported under `request`. When several fields are missing the first is named, so an empty
// `request` complains of `method` and not of `path`.
TEST_F(RegistryTest, ArgumentErrorsNameTheKeyAndTheCommand) {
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
  // Three of the cases pass a good token with a bad user. Storing the token before the user has
  // been checked would leave a file behind and fail here.
  EXPECT_FALSE(read_secure_bin().is_object()) << "a refused call writes nothing";
}

TEST_F(RegistryTest, ExtraKeysAndShellValueNamesAreIgnored) {
  // The command is given `/x` and the server is set up for `/api/x`: the prefix is added on the
  // way.
  server->on("GET", "/api/x", FakeReply{200, R"({"ok":true})"});
  // One stray key sits inside `request` and three beside it; neither place may turn an unknown key
  // into an error.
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
  // The quick calls must not start before the six slow ones have reached the server, or they could
  // be answered while threads were still free and the test would show nothing.
  ASSERT_TRUE(server->wait_for("/api/slow", 6));
  // More hanging calls than runtime threads (4), yet further commands are answered.
  for (int i = 0; i < 3; ++i) {
    auto r = call("api_request", {{"request", {{"method", "GET"}, {"path", "/fast"}}}}, std::chrono::seconds(5));
    ASSERT_TRUE(r.ok()) << r.error_text();
    EXPECT_EQ(*r, json(1));
  }
  auto token = call("get_auth_token", json::object(), std::chrono::seconds(5));
  ASSERT_TRUE(token.ok());
  // A wait of zero only looks. No slow call has an answer yet, so the quick ones were answered
  // while the six were still open.
  for (auto& p : slow) EXPECT_FALSE(p.wait(std::chrono::milliseconds(0)).has_value());
}

// The callback writes to a local by reference, which is sound only because it runs before `handle`
// returns.
TEST(RegistryInline, InlineCommandsAnswerBeforeHandleReturns) {
  CommandRegistry registry;
  registry.add_inline("twice", [](const json& args) -> Result<json> {
    Args a("twice", args);
    // Takes the value out of the result, or leaves the lambda with the error. With `n` at 21 the
    // command answers 42.
    auto n = SORVEK_TRY(a.any("n"));
    return json(n.get<int>() * 2);
  });
  auto runtime = std::make_shared<Runtime>(1);
  // Only the runtime is real; the three null parts mean that a command run on this handle must not
  // reach for them.
  ShellHandle app(ShellHandle::Parts{runtime, nullptr, nullptr, nullptr, AppPaths{}});
  std::optional<Result<json>> answer;
  EXPECT_TRUE(registry.handle(app, "twice", {{"n", 21}}, [&](Result<json> r) { answer.emplace(std::move(r)); }));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->value(), json(42));
}

// A handle on a runtime of its own, stopped on the test's thread: were the last handle let go by a
// finished task, the worker would have to join itself.
struct BareApp {
  explicit BareApp(unsigned threads)
      : runtime(std::make_shared<Runtime>(threads)),
        app(ShellHandle::Parts{runtime, nullptr, nullptr, nullptr, AppPaths{}}) {}
  // The body of a destructor runs before the members go, so the runtime is stopped while both
  // `app` and `runtime` still hold it.
  ~BareApp() { runtime->stop(); }
  // Must stay declared before `app`: members are initialised in this order, and the initialiser of
  // `app` copies this pointer.
  std::shared_ptr<Runtime> runtime;
  ShellHandle app;
};

// A standard exception answers with its `what()` text, anything else, such as the thrown 7, with
// the fixed text "command failed". Neither leaves `handle`, which would end the test here.
TEST(RegistryInline, AnInlineCommandThatThrowsStillAnswers) {
  CommandRegistry registry;
  registry.add_inline("std", [](const json&) -> Result<json> { throw std::runtime_error("bad input"); });
  registry.add_inline("other", [](const json&) -> Result<json> { throw 7; });
  BareApp bare(1);
  const ShellHandle& app = bare.app;
  for (auto [name, text] : {std::pair{"std", "bad input"}, std::pair{"other", "command failed"}}) {
    std::optional<Result<json>> answer;
    registry.handle(app, name, json::object(), [&](Result<json> r) { answer.emplace(std::move(r)); });
    ASSERT_TRUE(answer.has_value()) << name;
    EXPECT_EQ(answer->error_text(), text);
  }
}

// A task command with an answer from memory: what memory gives is the answer, given before `handle`
// returns; otherwise (nothing, or a throw) the task answers as it would have alone.
TEST(RegistryMemory, TheAnswerComesFromMemoryOrElseFromTheTask) {
  // What the memory step does: gives a value, gives an error, has nothing, or throws. An error
  // counts as an answer, so `failure` does not fall back to the task; `nothing` and `throws` do.
  enum class Memory { value, failure, nothing, throws };
  struct Case {
    const char* name;
    Memory memory;
    bool at_once;
    bool ok;
    json value;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"value", Memory::value, true, true, json("from memory"), ""},
      {"failure", Memory::failure, true, false, nullptr, "memory says no"},
      {"nothing", Memory::nothing, false, true, json("from the task"), ""},
      {"throws", Memory::throws, false, true, json("from the task"), ""},
  };
  BareApp bare(2);
  const ShellHandle& app = bare.app;
  for (const auto& c : cases) {
    CommandRegistry registry;
    // Counts the starts of the task, so that the test can tell a task that never ran from one
    // whose answer was dropped.
    auto task_runs = std::make_shared<std::atomic<int>>(0);
    registry.add(
        "status",
        [task_runs](ShellHandle, json) -> Task<Result<json>> {
          ++*task_runs;
          co_return json("from the task");
        },
        [memory = c.memory](const ShellHandle&, const json&) -> std::optional<Result<json>> {
          switch (memory) {
            case Memory::value:
              return json("from memory");
            case Memory::failure:
              return error("memory says no");
            case Memory::throws:
              throw std::runtime_error("not now");
            case Memory::nothing:
              break;
          }
          return std::nullopt;
        });
    // Shared because a promise cannot be copied while the callback may have to be, and because the
    // answering thread may still be inside `set_value` when the test moves on.
    auto answered = std::make_shared<std::promise<Result<json>>>();
    auto future = answered->get_future();
    ASSERT_TRUE(registry.handle(app, "status", json::object(),
                                [answered](Result<json> r) { answered->set_value(std::move(r)); }));
    // Checked for the memory answers only. A task may or may not have finished by now, so for the
    // other two cases nothing is said about this moment.
    if (c.at_once) {
      ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << c.name;
    }
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready) << c.name;
    auto r = future.get();
    ASSERT_EQ(r.ok(), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(*r, c.value) << c.name;
    } else {
      EXPECT_EQ(r.error_text(), c.error) << c.name;
    }
    // The count rises before the task answers, so once the future has been read it is final: 0
    // when memory answered, 1 when the task had to.
    EXPECT_EQ(task_runs->load(), c.at_once ? 0 : 1) << c.name;
  }
}

TEST(RegistryTask, ATaskThatThrowsStillAnswersWithItsText) {
  CommandRegistry registry;
  registry.add("boom", [](ShellHandle, json) -> Task<Result<json>> {
    throw std::runtime_error("disk on fire");
    // Never reached, but it makes the lambda a coroutine, so the exception is thrown inside a task
    // and not by a plain function call.
    co_return json(nullptr);
  });
  BareApp bare(1);
  const ShellHandle& app = bare.app;
  auto answered = std::make_shared<std::promise<Result<json>>>();
  auto future = answered->get_future();
  registry.handle(app, "boom", json::object(), [answered](Result<json> r) { answered->set_value(std::move(r)); });
  ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(future.get().error_text(), "disk on fire");
}

TEST(RegistryTask, AFailedStepWithoutAValueEndsTheTaskWithItsText) {
  // A plain int is enough: the test writes it before `handle` and reads it after the future is
  // ready, so the two threads never touch it at once.
  auto runs = std::make_shared<int>(0);
  CommandRegistry registry;
  registry.add("steps", [runs](ShellHandle, json args) -> Task<Result<json>> {
    auto step = [runs](bool fail) -> Result<void> {
      ++*runs;
      if (fail) return error("step failed");
      return {};
    };
    // The coroutine form of the check: on an error it ends the task with that error, otherwise the
    // next line runs. A plain `return` is not allowed in a coroutine.
    SORVEK_CO_TRY(step(args.at("fail").get<bool>()));
    co_return json("after the step");
  });
  BareApp bare(1);
  for (bool fail : {false, true}) {
    *runs = 0;
    auto answered = std::make_shared<std::promise<Result<json>>>();
    auto future = answered->get_future();
    registry.handle(bare.app, "steps", {{"fail", fail}},
                    [answered](Result<json> r) { answered->set_value(std::move(r)); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    auto r = future.get();
    if (fail) {
      EXPECT_EQ(r.error_text(), "step failed");
    } else {
      EXPECT_EQ(r.value(), json("after the step"));
    }
    // Holds for both outcomes. A macro that evaluated its argument once to test it and again to
    // take the error would count 2.
    EXPECT_EQ(*runs, 1) << "the step runs once";
  }
}

}  // namespace
}  // namespace sorvek::testing
