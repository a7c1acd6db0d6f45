/*
 * Tests the command that polls a challenge's status in the background until it is something other
 * than "waiting", then emits one event. A fake server supplies the replies, a manual clock holds
 * the poll in its 2 s pauses, and a sink collects the events. The tests wait until the poll is
 * asleep before they look at requests or move the clock, since a sleeping poll has finished its
 * cycle. The cases cover which replies end the poll, when the session token is sent, what an
 * unreachable server leaves on standard error, and which arguments are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kStatusPath = "/api/auth/challenge/ch-1/status";

struct PollCase {
  std::string name;
  std::vector<FakeReply> replies;  // one per cycle; the last answers every later cycle too
  std::string reported;            // the one status the poll ends with
};

class ChallengePoll : public HostTest, public ::testing::WithParamInterface<PollCase> {
 protected:
  // Serves the replies in order and then repeats the last: with two replies, requests 0, 1 and 2
  // get replies 0, 1 and 1. The list must hold at least one, as size() - 1 would wrap around on an
  // empty one. The counter is shared through a pointer so that it outlives this call and stays one
  // count even if the handler is copied.
  void script(std::vector<FakeReply> replies) {
    auto served = std::make_shared<std::atomic<std::size_t>>(0);
    server->on("GET", kStatusPath, [replies, served](const RecordedRequest&) {
      auto n = served->fetch_add(1);
      return replies[std::min(n, replies.size() - 1)];
    });
  }
};

FakeReply status_reply(const std::string& status, int code = 200) {
  return FakeReply{code, json{{"status", status}}.dump()};
}

// Each cycle but the last ends in a 2 s pause; the cycle that sees a new status reports it and the
// poll ends there, without another pause or request.
TEST_P(ChallengePoll, ReportsTheFirstStatusOtherThanWaitingOnceAndEnds) {
  const auto& c = GetParam();
  script(c.replies);
  auto started = call("start_challenge_listener", {{"token", "ch-1"}});
  ASSERT_TRUE(started.ok()) << started.error_text();
  // The command answers null as soon as the poll is started; the status itself comes only through
  // the event.
  EXPECT_EQ(started.value(), json(nullptr));

  // Runs through the cycles that must stay silent. Four replies give three rounds, each checking
  // that exactly `cycle` requests were made before the clock lets the next one go.
  for (std::size_t cycle = 1; cycle < c.replies.size(); ++cycle) {
    ASSERT_TRUE(clock->wait_for_sleepers(1)) << cycle;
    EXPECT_EQ(server->count(kStatusPath), cycle);
    EXPECT_TRUE(sink->events().empty()) << cycle;
    clock->advance(2s);
  }
  ASSERT_TRUE(sink->wait_for_count(1));
  auto events = sink->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "challenge-status-changed");
  // status first, then token
  EXPECT_EQ(events[0].payload.dump(), R"({"status":")" + c.reported + R"(","token":"ch-1"})");

  EXPECT_EQ(server->count(kStatusPath), c.replies.size());
  EXPECT_EQ(clock->sleepers(), 0u);
  // One pause per silent cycle: three of 2 s for four replies, and none when the first reply
  // already settles it.
  EXPECT_EQ(clock->requested(), std::vector<std::chrono::milliseconds>(c.replies.size() - 1, 2s));
}

// The comparison with "waiting" is case-sensitive, so "Waiting" is reported. The HTTP status code
// does not matter, as "expired" counts even under a 404. A status that is not text, is nested
// under "data" or comes in a body that is not a JSON object is passed over, and the poll goes on.
INSTANTIATE_TEST_SUITE_P(
    Answers, ChallengePoll,
    ::testing::Values(
        PollCase{"ApprovedAfterThreeWaits",
                 {status_reply("waiting"), status_reply("waiting"), status_reply("waiting"), status_reply("approved")},
                 "approved"},
        PollCase{"RejectedAtOnce", {status_reply("rejected")}, "rejected"},
        PollCase{"CapitalWaitingIsAChange", {status_reply("Waiting")}, "Waiting"},
        PollCase{"ExpiredUnder404", {status_reply("waiting", 500), status_reply("expired", 404)}, "expired"},
        PollCase{"UnreadableRepliesAreIgnored",
                 {FakeReply{200, R"({"status":1})"}, FakeReply{200, R"({"status":null})"},
                  FakeReply{200, R"({"data":{"status":"approved"}})"}, FakeReply{200, R"(["approved"])"},
                  FakeReply{200, "approved", "text/plain"}, status_reply("approved")},
                 "approved"}),
    [](const auto& info) { return info.param.name; });

class ChallengeListener : public HostTest {};

TEST_F(ChallengeListener, SendsTheSessionTokenOnlyWhenOneIsStored) {
  server->on("GET", kStatusPath, status_reply("waiting"));
  ASSERT_TRUE(call("start_challenge_listener", {{"token", "ch-1"}}).ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  // Signing in while the poll sleeps between two cycles shows that the token is looked up for each
  // request and not once at the start.
  sign_in("tok-123");
  clock->advance(2s);
  ASSERT_TRUE(clock->wait_for_sleepers(1));

  auto requests = server->requests_to(kStatusPath);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[0].has_header("authorization"));
  EXPECT_EQ(requests[1].header("authorization"), "Bearer tok-123");
  EXPECT_TRUE(sink->events().empty());
}

TEST_F(ChallengeListener, AnUnreachableServerIsReportedOnStderrEveryCycle) {
  sign_in("tok-secret");
  server->stop();
  ::testing::internal::CaptureStderr();
  // The capture begins before the command, since the first cycle may write its line as soon as the
  // poll starts.
  ASSERT_TRUE(call("start_challenge_listener", {{"token", "ch-1"}}).ok());
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  clock->advance(2s);
  ASSERT_TRUE(clock->wait_for_sleepers(1));
  std::string err = ::testing::internal::GetCapturedStderr();

  // Its own line per cycle and nothing else: the client adds none of its own beside it.
  const std::string prefix = "Challenge polling error: ";
  std::size_t own = 0;
  // Counts the prefix by moving past each match. Together with the newline count below, two
  // matches mean two lines and nothing in between.
  for (std::size_t pos = 0; (pos = err.find(prefix, pos)) != std::string::npos; pos += prefix.size()) ++own;
  EXPECT_EQ(own, 2u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_EQ(err.find("tok-secret"), std::string::npos);
  EXPECT_TRUE(sink->events().empty());
}

// A second listener for the same token is neither refused nor merged with the first, so one
// approval gives two events.
TEST_F(ChallengeListener, TwoListenersOfOneTokenEachReport) {
  server->on("GET", kStatusPath, status_reply("approved"));
  ASSERT_TRUE(call("start_challenge_listener", {{"token", "ch-1"}}).ok());
  ASSERT_TRUE(call("start_challenge_listener", {{"token", "ch-1"}}).ok());
  ASSERT_TRUE(sink->wait_for_count(2));
  EXPECT_EQ(sink->events("challenge-status-changed").size(), 2u);
}

// Covers a missing token and a numeric one. The arguments are checked before the poll starts, so
// there is no request and no sleeper afterwards. The rfind at position 0 tests for a prefix only.
TEST_F(ChallengeListener, ATokenThatIsNotTextStartsNoPoll) {
  for (const json& args : {json::object(), json{{"token", 5}}}) {
    auto r = call("start_challenge_listener", args);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error_text().rfind("invalid args `token` for command `start_challenge_listener`", 0), 0u)
        << r.error_text();
  }
  EXPECT_EQ(server->requests().size(), 0u);
  EXPECT_EQ(clock->sleepers(), 0u);
}

}  // namespace
}  // namespace sorvek::testing
