/*
 * Runs the loop behind start_app_pulse against a scripted server, a clock the tests move by hand
 * and a sink that records events. A test sets the server's answers first, because the opening pass
 * needs no clock advance, then starts the pulse and waits until a loop sleeps on the clock. That
 * sleep marks the end of a pass, so the events and the request log can be compared from then on. A
 * pass with no stored token asks for the base URL; with one it sends the heartbeat, then the
 * challenge check.
 */
#include <gtest/gtest.h>

#include <future>

#include "auth/session.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kHeartbeat = "/api/session-heartbeat";
constexpr const char* kCheck = "/api/auth/challenge/check";

const json kChallenge = {{"token", "ch-9"}, {"expires_at", 1700000000}};

// Puts the challenge where the pulse looks for it. A null challenge still leaves the key in place:
// challenge_body(nullptr) gives {"data":{"challenge":null}}.
std::string challenge_body(const json& challenge) { return json{{"data", {{"challenge", challenge}}}}.dump(); }

// One row is a session state, the server's answers and the outcome of a single pass. An answer the
// pass never asks for is left at 0 or {}.
struct PulseCase {
  std::string name;
  bool signed_in;
  int root_status;  // the bare base URL, signed out
  int heartbeat_status;
  // A whole reply and not a bare status, since the rows vary its body and content type too.
  FakeReply check;
  // In the order sent: the test compares index by index.
  std::vector<Event> expected;
  // Looked at in signed-in rows alone; a signed-out pass has no token to lose.
  bool store_cleared;
};

class PulsePass : public HostTest, public ::testing::WithParamInterface<PulseCase> {};

// One pass, straight after the start: no clock advance is needed for the first one.
TEST_P(PulsePass, SendsTheEventsTheServerAnswersCallFor) {
  const auto& c = GetParam();
  if (c.signed_in) sign_in("tok-123");
  // All three routes are set whatever the row, so a request down the wrong branch is answered and
  // then shows in the counts below.
  server->on("GET", "/api", FakeReply{c.root_status, "{}"});
  server->on("GET", kHeartbeat, FakeReply{c.heartbeat_status, "{}"});
  server->on("GET", kCheck, c.check);

  auto started = call("start_app_pulse");
  ASSERT_TRUE(started.ok()) << started.error_text();
  EXPECT_EQ(started.value(), json(nullptr));
  // The loop sleeps after its pass, so reading the sink before this point could miss events.
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  // Exactly one sleep of 15 s: the first pass is over and no second one has begun.
  EXPECT_EQ(clock->requested(), std::vector<std::chrono::milliseconds>{15s});

  auto events = sink->events();
  // ASSERT and not EXPECT: a length mismatch must stop here, or the loop would index past the
  // shorter vector.
  ASSERT_EQ(events.size(), c.expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].name, c.expected[i].name) << i;
    EXPECT_EQ(events[i].payload, c.expected[i].payload) << i;
  }

  if (c.signed_in) {
    EXPECT_EQ(server->count("/api"), 0u);
    // These two counts guard the [0] accesses below.
    ASSERT_EQ(server->count(kHeartbeat), 1u);
    ASSERT_EQ(server->count(kCheck), 1u);
    // The check carries the token read at the start of the pass, also after a revocation.
    EXPECT_EQ(server->requests_to(kHeartbeat)[0].header("authorization"), "Bearer tok-123");
    EXPECT_EQ(server->requests_to(kCheck)[0].header("authorization"), "Bearer tok-123");
    // The stored token goes when the heartbeat is refused with 401 or 403. A 401 on the check
    // leaves it, as the ChallengeUnder401 row shows.
    EXPECT_EQ(auth::read_auth_token(host->app()).has_value(), !c.store_cleared);
  } else {
    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/api");
    EXPECT_FALSE(requests[0].has_header("authorization"));
  }
}

const FakeReply kNoChallenge{200, challenge_body(nullptr)};

// The heartbeat status picks the first event: 200 and 202 give online, 401 and 403 give
// session-revoked, 404 and 500 give none. The check is sent in all of these cases, and its body
// decides the second event whatever its status: a 403 heartbeat with a challenge under a 500
// yields session-revoked, then incoming-challenge. The challenge must sit in an object "data"
// inside a top-level object; null or absent sends nothing, while text and numbers pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Answers, PulsePass,
    ::testing::Values(
        PulseCase{"SignedOutReachable", false, 200, 0, {}, {{"network-status", "online"}}, false},
        PulseCase{"SignedOutServerError", false, 500, 0, {}, {{"network-status", "online"}}, false},
        PulseCase{"SignedOutNotFound", false, 404, 0, {}, {{"network-status", "online"}}, false},
        PulseCase{"HeartbeatOkNoChallenge", true, 0, 200, kNoChallenge, {{"network-status", "online"}}, false},
        PulseCase{"HeartbeatOkWithChallenge",
                  true,
                  0,
                  202,
                  {200, challenge_body(kChallenge)},
                  {{"network-status", "online"}, {"incoming-challenge", kChallenge}},
                  false},
        PulseCase{"HeartbeatServerErrorStillChecks",
                  true,
                  0,
                  500,
                  {200, challenge_body(kChallenge)},
                  {{"incoming-challenge", kChallenge}},
                  false},
        PulseCase{"HeartbeatNotFoundSendsNothing", true, 0, 404, kNoChallenge, {}, false},
        PulseCase{"Unauthorized", true, 0, 401, kNoChallenge, {{"session-revoked", nullptr}}, true},
        PulseCase{"ForbiddenAndChallengeUnder500",
                  true,
                  0,
                  403,
                  {500, challenge_body(kChallenge)},
                  {{"session-revoked", nullptr}, {"incoming-challenge", kChallenge}},
                  true},
        PulseCase{"ChallengeUnder401",
                  true,
                  0,
                  200,
                  {401, challenge_body(kChallenge)},
                  {{"network-status", "online"}, {"incoming-challenge", kChallenge}},
                  false},
        PulseCase{"ChallengeText",
                  true,
                  0,
                  200,
                  {200, challenge_body("abc")},
                  {{"network-status", "online"}, {"incoming-challenge", "abc"}},
                  false},
        PulseCase{"ChallengeNumber",
                  true,
                  0,
                  200,
                  {200, challenge_body(7)},
                  {{"network-status", "online"}, {"incoming-challenge", 7}},
                  false},
        PulseCase{"DataWithoutChallenge", true, 0, 200, {200, R"({"data":{}})"}, {{"network-status", "online"}}, false},
        PulseCase{
            "NoData", true, 0, 200, {200, R"({"challenge":{"token":"x"}})"}, {{"network-status", "online"}}, false},
        PulseCase{"DataNotObject",
                  true,
                  0,
                  200,
                  {200, R"({"data":[{"challenge":1}]})"},
                  {{"network-status", "online"}},
                  false},
        PulseCase{"TopLevelArray",
                  true,
                  0,
                  200,
                  {200, R"([{"data":{"challenge":1}}])"},
                  {{"network-status", "online"}},
                  false},
        PulseCase{"NotJson", true, 0, 200, {200, "<html>", "text/html"}, {{"network-status", "online"}}, false}),
    [](const auto& info) { return info.param.name; });

class Pulse : public HostTest {
 protected:
  // Moves the clock by the full interval, which wakes the sleeping loop, then waits for it to
  // sleep again. Call it once a loop is asleep. A failed ASSERT leaves this helper but not the
  // calling test.
  void next_pass() {
    clock->advance(15s);
    ASSERT_TRUE(clock->wait_for_sleepers(1));
  }
};

// Offline all day, the pulse says so through its events alone: standard error stays empty.
TEST_F(Pulse, WithoutANetworkSaysOfflineOnEveryPass) {
  sign_in("tok-123");
  server->stop();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  next_pass();
  // Read after the second pass, so the capture covers both.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  auto events = sink->events();
  // Two passes, two events: a failed heartbeat and the check together report offline once per
  // pass.
  ASSERT_EQ(events.size(), 2u);
  for (const auto& e : events) {
    EXPECT_EQ(e.name, "network-status");
    EXPECT_EQ(e.payload, "offline");
  }
  // No answer is not a refusal, so the session survives being offline.
  EXPECT_TRUE(auth::read_auth_token(host->app()).has_value());
}

TEST_F(Pulse, SignedOutWithoutANetworkSaysOffline) {
  server->stop();
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(sink->events().size(), 1u);
  EXPECT_EQ(sink->events()[0].payload, "offline");
}

// Three passes of one loop: signed out (base URL, online), signed in (heartbeat refused with 401,
// token removed), signed out again. The loop must read the store anew at each pass for this to
// hold.
TEST_F(Pulse, FollowsTheSessionStoreFromPassToPass) {
  server->on("GET", "/api", FakeReply{200, "{}"});
  server->on("GET", kHeartbeat, FakeReply{401, "{}"});
  server->on("GET", kCheck, FakeReply{200, challenge_body(nullptr)});
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  EXPECT_EQ(server->count("/api"), 1u);

  sign_in("tok-123");
  next_pass();
  EXPECT_EQ(server->count(kHeartbeat), 1u);
  EXPECT_EQ(sink->events("session-revoked").size(), 1u);

  // Revoked: the store is empty, so the next pass is the bare reachability test again.
  next_pass();
  EXPECT_EQ(server->count("/api"), 2u);
  EXPECT_EQ(server->count(kHeartbeat), 1u);
  EXPECT_EQ(server->count(kCheck), 1u);
  // From the first and third passes; the revoked one sends no network-status.
  EXPECT_EQ(sink->events("network-status").size(), 2u);
}

// Whether a token is stored picks the branch, not whether it has any text.
TEST_F(Pulse, AnEmptyStoredTokenStillTakesTheHeartbeat) {
  sign_in("");
  server->on("GET", kHeartbeat, FakeReply{200, "{}"});
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  ASSERT_EQ(server->count(kHeartbeat), 1u);
  // Whitespace around a header value is not part of it in HTTP, so an empty token leaves the bare
  // scheme.
  EXPECT_EQ(server->requests_to(kHeartbeat)[0].header("authorization"), "Bearer");
}

// A second start neither fails nor replaces the first loop. Waiting for two sleepers makes sure
// both have finished their first pass before the events are counted.
TEST_F(Pulse, EachStartRunsOneMoreLoop) {
  server->on("GET", "/api", FakeReply{200, "{}"});
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(call("start_app_pulse").ok());
  ASSERT_TRUE(clock->wait_for_sleepers(2));
  EXPECT_EQ(sink->events("network-status").size(), 2u);
}

// A heartbeat that never gets an answer holds that loop's pass, and nothing else.
TEST_F(Pulse, AHungHeartbeatHoldsOnlyThePulse) {
  sign_in("tok-123");
  server->hang("GET", kHeartbeat);
  ASSERT_TRUE(call("start_app_pulse").ok());
  // Waits for the request and not for a sleeper: this pass never ends, so the loop never reaches
  // its sleep.
  ASSERT_TRUE(server->wait_for(kHeartbeat));

  auto status = call("get_sync_status", json::object(), 5s);
  ASSERT_TRUE(status.ok()) << status.error_text();
  EXPECT_EQ(status.value(), (json{{"pending", 0}, {"failed", 0}}));
  auto token = call("get_auth_token", json::object(), 5s);
  ASSERT_TRUE(token.ok()) << token.error_text();
  EXPECT_EQ(token.value(), "tok-123");

  EXPECT_TRUE(sink->events().empty());
  // The check goes out after the heartbeat has its outcome, so it is still unsent here.
  EXPECT_EQ(server->count(kCheck), 0u);
  EXPECT_EQ(clock->sleepers(), 0u);
}

// A refusal is about the session the beat carried: one signed in while the beat was on its way stays,
// and the page hears of no revocation.
TEST_F(Pulse, ARefusedBeatLeavesASessionSignedInMeanwhile) {
  sign_in("old");
  std::promise<void> release;
  // A shared_future can be copied along with the handler that captures it; a plain future cannot.
  // Should the test return early, the promise's destructor makes the state ready and the handler
  // stops waiting.
  std::shared_future<void> released = release.get_future().share();
  server->on("GET", kHeartbeat, [released](const RecordedRequest&) {
    released.wait();
    return FakeReply{401, "{}"};
  });
  server->on("GET", kCheck, kNoChallenge);
  ASSERT_TRUE(call("start_app_pulse").ok());
  // The beat carrying "old" must have reached the server before the token changes, or the pass
  // might read "new" and the 401 would rightly apply to it.
  ASSERT_TRUE(server->wait_for(kHeartbeat));
  sign_in("new");
  release.set_value();
  ASSERT_TRUE(clock->wait_for_sleepers(1));

  // The 401 answered "old" while the store holds "new", so the two differ and nothing is removed.
  EXPECT_EQ(auth::read_auth_token(host->app()), std::optional<std::string>("new"));
  EXPECT_TRUE(sink->events("session-revoked").empty());
}

}  // namespace
}  // namespace sorvek::testing
