// The stand-in server, started in-process on a free loopback port with its own clock and an
// in-memory database per test.
#include <gtest/gtest.h>
#include <httplib.h>

#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "server.hpp"
#include "stand_in.hpp"
#include "xlsx_files.h"

namespace {

using nlohmann::json;

using sorvek::devserver::DevServer;
using sorvek::devserver::DevServerOptions;
using sorvek::devserver::testing::kPassword;
using sorvek::devserver::testing::Reply;

class DevServerTest : public sorvek::devserver::testing::StandInTest {};

// Every refusal must have this shape: an object with a message text and an errors object. The
// ASSERT leaves this helper before a body that is no object is indexed; the calling test goes on.
void expect_error_body(const Reply& r) {
  ASSERT_TRUE(r.body.is_object()) << r.body;
  EXPECT_TRUE(r.body["message"].is_string()) << r.body;
  EXPECT_TRUE(r.body["errors"].is_object()) << r.body;
}

TEST_F(DevServerTest, TheBareBaseUrlAnswers) { EXPECT_EQ(get("").status, 200); }

// A second stand-in on a port that a running one holds must fail, naming the port, and leave the
// first one answering every request.
TEST_F(DevServerTest, APortThatIsTakenIsRefusedAndTheFirstServerKeepsIt) {
  DevServerOptions options;
  options.fast_hash = true;
  DevServer second(std::move(options));
  // start() reports a failure by throwing. If it returns, ADD_FAILURE marks the test as failed; an
  // exception of another type is not caught here and fails it too.
  try {
    second.start("127.0.0.1", port);
    ADD_FAILURE() << "a second server took port " << port;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "cannot listen on 127.0.0.1:" + std::to_string(port) + ": the port is already in use");
  }
  // One good answer would not prove much: if two servers shared the port, some requests could
  // still reach the first. Eight in a row make that unlikely to go unnoticed.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(get("").status, 200);
}

TEST_F(DevServerTest, ASignInWithoutALiveSessionGetsATokenThatOpensTheProfile) {
  Reply r = login("admin@sorvek.test");
  ASSERT_EQ(r.status, 200);
  // The account has no live session yet, so nobody has to approve and the token comes at once.
  EXPECT_NE(r.body["status"], "challenge");
  std::string token = r.body["data"]["token"];
  // Compared as a whole, so an added or missing user field fails here; the id is text, not a
  // number.
  EXPECT_EQ(r.body["data"]["user"],
            (json{{"id", "1"}, {"name", "Ahmad Fauzi"}, {"email", "admin@sorvek.test"}, {"role", "super_admin"}}));
  EXPECT_EQ(get("/profile", token).body["data"]["email"], "admin@sorvek.test");
  EXPECT_EQ(get("/session-heartbeat", token).status, 200);

  EXPECT_EQ(send_text("POST", "/auth/logout", "", token).status, 200);
  // Signing out ends the token on the server: the same one that opened both pages now gets 401.
  EXPECT_EQ(get("/session-heartbeat", token).status, 401);
  EXPECT_EQ(get("/profile", token).status, 401);
}

TEST_F(DevServerTest, WrongCredentialsAndUnknownTokensAreRefusedWithJson) {
  // A wrong password for a known account and a right password for an unknown one must get the same
  // status and text.
  for (const auto& [email, password] :
       {std::pair{"admin@sorvek.test", "salah"}, std::pair{"nobody@sorvek.test", kPassword}}) {
    Reply r = login(email, password);
    EXPECT_EQ(r.status, 401) << email;
    expect_error_body(r);
    EXPECT_EQ(r.body["errors"]["email"][0], "Email atau kata sandi salah.");
  }
  for (const std::string token : {"", "deadbeef"}) {
    Reply r = get("/session-heartbeat", token);
    EXPECT_EQ(r.status, 401);
    expect_error_body(r);
  }
}

// Follows an approval from both sides: the signed-in device sees the challenge and approves it
// with its token, while the new device, which has none, asks for the status by challenge token and
// then finalizes to get its session.
TEST_F(DevServerTest, ASecondSignInWaitsForApprovalAndTakesTheAccountOver) {
  std::string first = token_for("zakat@sorvek.test");
  Reply r = login("zakat@sorvek.test");
  ASSERT_EQ(r.status, 200);
  ASSERT_EQ(r.body["status"], "challenge");
  std::string challenge = r.body["data"]["challenge_token"];

  // The device already signed in learns of the request by asking, and must be shown the same
  // challenge token as the new device.
  json pending = get("/auth/challenge/check", first).body["data"]["challenge"];
  EXPECT_EQ(pending["token"], challenge);
  // A challenge lives 45 seconds from the sign-in that caused it.
  EXPECT_EQ(pending["expires_at"], now + 45);
  EXPECT_EQ(get("/auth/challenge/" + challenge + "/status").body["status"], "waiting");
  // Finalizing before the approval is a conflict and must not use the challenge up, since the same
  // token succeeds below.
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/finalize", "").status, 409);

  now += 10;
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/approve", "", first).status, 200);
  EXPECT_EQ(get("/auth/challenge/" + challenge + "/status").body["status"], "approved");
  EXPECT_EQ(get("/session-heartbeat", first).status, 401) << "the approving device is signed out";

  // The finalize comes 12 seconds after the sign-in, well inside the 45.
  now += 2;
  Reply done = send_text("POST", "/auth/challenge/" + challenge + "/finalize", "");
  ASSERT_EQ(done.status, 200);
  EXPECT_EQ(done.body["status"], "success");
  EXPECT_EQ(done.body["data"]["user"]["role"], "petugas_zakat");
  std::string second = done.body["data"]["token"];
  EXPECT_EQ(get("/session-heartbeat", second).status, 200);
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/finalize", "").status, 409)
      << "one approval gives one session";
}

TEST_F(DevServerTest, ARejectedSignInGetsNoSessionAndKeepsTheSignedInDevice) {
  std::string first = token_for("bendahara@sorvek.test");
  std::string challenge = login("bendahara@sorvek.test").body["data"]["challenge_token"];
  // Another account cannot answer it.
  std::string other = token_for("admin@sorvek.test");
  // The answer is 404, as for a challenge that does not exist, and the challenge stays open: its
  // owner can still reject it below.
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/approve", "", other).status, 404);

  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/reject", "", first).status, 200);
  EXPECT_EQ(get("/auth/challenge/" + challenge + "/status").body["status"], "rejected");
  // A rejection is final on both sides: the new device gets 403 when it finalizes, and a later
  // approval by the owner gets 409.
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/finalize", "").status, 403);
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/approve", "", first).status, 409);
  EXPECT_EQ(get("/session-heartbeat", first).status, 200);
  // An answered challenge is no longer shown as pending, so the device does not ask its user
  // again.
  EXPECT_TRUE(get("/auth/challenge/check", first).body["data"]["challenge"].is_null());
}

TEST_F(DevServerTest, AnUnansweredChallengeExpiresAfterFortyFiveSeconds) {
  std::string first = token_for("admin@sorvek.test");
  std::string challenge = login("admin@sorvek.test").body["data"]["challenge_token"];
  // The limit is exact: after 44 seconds the challenge still waits, at 45 it has expired, so the
  // moment in expires_at itself is already too late.
  now += 44;
  EXPECT_EQ(get("/auth/challenge/" + challenge + "/status").body["status"], "waiting");
  now += 1;
  EXPECT_EQ(get("/auth/challenge/" + challenge + "/status").body["status"], "expired");
  EXPECT_TRUE(get("/auth/challenge/check", first).body["data"]["challenge"].is_null());
  // Once expired, both approving and finalizing answer 410, unlike the 409 for a challenge that is
  // in the wrong state.
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/approve", "", first).status, 410);
  EXPECT_EQ(send_text("POST", "/auth/challenge/" + challenge + "/finalize", "").status, 410);
  // An unanswered request costs the signed-in device nothing.
  EXPECT_EQ(get("/session-heartbeat", first).status, 200);

  Reply unknown = get("/auth/challenge/nope/status");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body["status"], "expired") << "so that the waiting device stops polling";
}

TEST_F(DevServerTest, ASessionLeftIdleEndsAndNoLongerHoldsTheAccount) {
  std::string first = token_for("admin@sorvek.test");
  // No heartbeat is sent in these 601 seconds, so the session has ended when it is next used.
  now += 601;
  EXPECT_EQ(get("/session-heartbeat", first).status, 401);
  Reply again = login("admin@sorvek.test");
  EXPECT_EQ(again.status, 200);
  // A token in the reply means that no challenge was raised: the ended session no longer counts as
  // a device to ask.
  EXPECT_TRUE(again.body["data"]["token"].is_string());
}

// A window closed (or signed out) while the server was away leaves its session behind: once its
// pulse has been silent for a minute it is no device to ask, and the sign-in goes through. The
// account moves to the new device, so the silent one is signed out if it comes back.
TEST_F(DevServerTest, ASignInIsAskedOfADeviceOnlyWhileItsPulseIsAlive) {
  struct Case {
    // Seconds since the last sign of life of the first device, here its own sign-in.
    std::int64_t silent;
    bool asked;
  };
  // The rows stand on both sides of the limit: 60 silent seconds still lead to a challenge, 61 do
  // not. At 599 seconds the sign-in goes through in the same way.
  for (const Case c : {Case{15, true}, Case{60, true}, Case{61, false}, Case{599, false}}) {
    std::string first = token_for("bendahara@sorvek.test");
    now += c.silent;
    Reply r = login("bendahara@sorvek.test");
    ASSERT_EQ(r.status, 200) << c.silent;
    if (c.asked) {
      EXPECT_EQ(r.body["status"], "challenge") << c.silent;
      // While the approval is pending, the first device stays signed in.
      EXPECT_EQ(get("/session-heartbeat", first).status, 200) << c.silent;
    } else {
      EXPECT_EQ(r.body["status"], "success") << c.silent;
      EXPECT_EQ(get("/session-heartbeat", r.body["data"]["token"]).status, 200) << c.silent;
      // Without a challenge the new sign-in replaces the old session at once, so two devices never
      // hold the account together.
      EXPECT_EQ(get("/session-heartbeat", first).status, 401) << c.silent;
    }
    // Signed out everywhere before the next row.
    for (const std::string& token : {first, r.body["data"].value("token", std::string())}) {
      if (!token.empty()) send_text("POST", "/auth/logout", "", token);
    }
    // Long enough for an unanswered challenge and any session left over from this row to run out,
    // so that the next row starts fresh.
    now += 1000;
  }
}

// A window that is really running beats every 15 s: however long it has been signed in, a second
// sign-in still waits for its approval.
TEST_F(DevServerTest, ARunningWindowStillApprovesAfterAnHourOfBeats) {
  std::string first = token_for("admin@sorvek.test");
  // 240 beats of 15 seconds make one hour. The ASSERT stops at the first lost beat instead of
  // repeating the failure for the rest.
  for (int beat = 0; beat < 240; ++beat) {
    now += 15;
    ASSERT_EQ(get("/session-heartbeat", first).status, 200);
  }
  // One second short of the next beat, the longest silence a running window shows, and far below
  // the 60 seconds after which it would not be asked.
  now += 14;
  EXPECT_EQ(login("admin@sorvek.test").body["status"], "challenge");
}

TEST_F(DevServerTest, BadInputGetsAJsonErrorNeverACrash) {
  std::string token = token_for("admin@sorvek.test");
  // A real id, so that the last row of the table is refused for its body and not for an unknown
  // recipient.
  std::string recipient = get("/zakat/mustahiq", token).body["data"]["mustahiqs"]["items"][0]["id"];
  // Valid JSON in form, but 200000 arrays deep: code that descends into it by recursion could run
  // out of stack. It must be turned away with 400 like any unreadable body.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  struct Case {
    const char* method;
    std::string path;
    std::string body;
    int status;
  };
  // The statuses follow the kind of fault: 400 for a body that cannot be read as a JSON object,
  // 422 for fields that are missing or wrong, 404 for an unknown id or path. [1,2] is valid JSON
  // but no object, hence 400, and "1.000.000" is refused because of its dots.
  const Case cases[] = {
      {"POST", "/auth/login", "{\"email\":", 400},
      {"POST", "/auth/login", "[1,2]", 400},
      {"POST", "/auth/login", "{\"email\":5,\"password\":true}", 422},
      {"POST", "/zakat/muzakki", "{}", 422},
      {"POST", "/zakat/muzakki", "{\"name\":\"A\",\"jenis_kelamin\":\"X\",\"phone\":\"08\"}", 422},
      {"PUT", "/zakat/muzakki/no-such-id", "{\"name\":\"A\"}", 404},
      {"DELETE", "/zakat/mustahiq/no-such-id", "", 404},
      {"POST", "/zakat/mustahiq", "{\"name\":\"A\",\"ashnaf\":\"raja\",\"address\":\"x\"}", 422},
      {"POST", "/zakat/penerimaan", "{\"type\":\"maal\"}", 422},
      {"POST", "/zakat/penerimaan",
       "{\"type\":\"maal\",\"contact_id\":\"missing\",\"effective_date\":\"2024-07-01\","
       "\"payment_channel_id\":\"1\",\"amount\":1000}",
       422},
      {"POST", "/zakat/penyaluran", "{\"type\":\"fitrah\",\"effective_date\":\"2024-02-30\"}", 422},
      {"DELETE", "/zakat/penyaluran/no-such-id", "", 404},
      {"POST", "/zakat/kalkulator", "{\"type\":\"emas\"}", 422},
      {"POST", "/zakat/kalkulator", "{\"type\":\"maal\",\"amount\":\"1.000.000\"}", 422},
      {"POST", "/no/such/path", "{}", 404},
      {"PUT", "/zakat/mustahiq/" + recipient, "{\"description\":" + deep + "}", 400},
  };
  for (const auto& c : cases) {
    // send_text passes the body on as it is, which is what lets broken JSON reach the server.
    Reply r = send_text(c.method, c.path, c.body, token);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body << " → " << r.body;
    expect_error_body(r);
  }
  EXPECT_EQ(get("/profile", token).status, 200) << "still serving";
}

TEST_F(DevServerTest, TheSecretaryHasNoZakatAccess) {
  Reply r = get("/zakat/muzakki", token_for("sekretaris@sorvek.test"));
  // The token is valid but the role is not allowed: 403, not the 401 of a missing session.
  EXPECT_EQ(r.status, 403);
  expect_error_body(r);
}

TEST_F(DevServerTest, OnlyLongRepliesAreCompressedAndOnlyForAClientThatTakesBrotli) {
  std::string token = token_for("zakat@sorvek.test");
  struct Case {
    std::string path;
    std::string accept;
    bool compressed;
  };
  // Brotli is used when the client lists br with a weight above zero and the reply is long. So
  // br;q=0.5 gets it and br;q=0 does not; a single payer or an error body is too short for it.
  const std::vector<Case> cases = {
      {"/zakat/muzakki?per_page=100", "gzip, deflate, br", true}, {"/zakat/muzakki?per_page=100", "br;q=0.5", true},
      {"/zakat/muzakki?per_page=100", "gzip, br;q=0", false},     {"/zakat/muzakki?per_page=100", "identity", false},
      {"/zakat/muzakki?per_page=1", "gzip, deflate, br", false},  {"/zakat/nothing-here", "br", false},
  };
  for (const auto& c : cases) {
    httplib::Client cli("127.0.0.1", port);
    // The test uses its own client because it sets Accept-Encoding and reads the reply headers.
    // The fixture's helpers take paths without /api, so the prefix is added here.
    auto r = cli.Get(("/api" + c.path).c_str(), {{"Authorization", "Bearer " + token}, {"Accept-Encoding", c.accept}});
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Encoding"), c.compressed ? "br" : "") << c.path << " " << c.accept;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8") << c.path;
    // The client unpacks a compressed body before handing it over, so it must parse as JSON in
    // either case.
    EXPECT_TRUE(json::accept(r->body)) << c.path << " " << c.accept;
    // The length is compared for plain replies only: for a compressed one, the body seen here is
    // the unpacked text and its size differs from what was sent.
    if (!c.compressed) {
      EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(r->body.size()));
    }
  }
}

TEST_F(DevServerTest, PayerListsPageSearchAndSort) {
  std::string token = token_for("zakat@sorvek.test");
  // The checks below index into this reply up to its last payer, so the seed must not hold more
  // than the 100 payers of one page.
  json all = get("/zakat/muzakki?per_page=100", token).body["data"]["muzakkis"];
  std::int64_t total = all["meta"]["total"];
  ASSERT_GT(total, 10);

  json third = get("/zakat/muzakki?per_page=5&page=3", token).body["data"]["muzakkis"];
  EXPECT_EQ(third["meta"]["current_page"], 3);
  // Adding 4 before dividing by 5 rounds up: 24 payers give 28 / 5 = 5 pages, and 25 also give 5.
  EXPECT_EQ(third["meta"]["last_page"], (total + 4) / 5);
  EXPECT_EQ(third["items"].size(), 5u);
  // Pages count from 1, so page 3 of 5 starts after 2 x 5 = 10 payers, at index 10.
  EXPECT_EQ(third["items"][0]["id"], all["items"][10]["id"]);

  json z_first = get("/zakat/muzakki?sort=z-a&per_page=100", token).body["data"]["muzakkis"];
  // Reversing the order brings the last payer to the front. Two payers sharing that last name
  // could break this check.
  EXPECT_EQ(z_first["items"][0]["id"], all["items"][total - 1]["id"]);

  Reply created = send_text("POST", "/zakat/muzakki",
                            json{{"name", "Zulkifli 100%"},
                                 {"jenis_kelamin", "L"},
                                 {"jumlah_tanggungan", 2},
                                 {"phone", "081234567890"},
                                 {"alamat", ""},
                                 {"rt", "7"},
                                 {"rw", ""},
                                 {"is_active", false}}
                                .dump(),
                            token);
  ASSERT_EQ(created.status, 201) << created.body;
  // An optional text sent empty comes back as null, while false stays false and is not taken for a
  // missing value.
  EXPECT_EQ(created.body["data"]["rw"], nullptr);
  EXPECT_EQ(created.body["data"]["is_active"], false);

  // Decodes to "kifli 100%", a piece from the middle of the name, so the search matches anywhere
  // in it.
  json found = get("/zakat/muzakki?search=kifli%20100%25", token).body["data"]["muzakkis"];
  ASSERT_EQ(found["items"].size(), 1u);
  EXPECT_EQ(found["items"][0]["name"], "Zulkifli 100%");
  // Decodes to two percent signs. Taken as SQL wildcards they would match every payer; taken
  // literally they match none, as the new name holds just one.
  EXPECT_EQ(get("/zakat/muzakki?search=%25%25", token).body["data"]["muzakkis"]["meta"]["total"], 0)
      << "a % in the search is a literal";
  // The search looks at phone numbers too, and here the beginning of one is enough.
  EXPECT_EQ(get("/zakat/muzakki?search=0812345678", token).body["data"]["muzakkis"]["meta"]["total"], 1);

  std::string id = created.body["data"]["id"];
  Reply updated = send_text("PUT", "/zakat/muzakki/" + id, "{\"is_active\":true}", token);
  ASSERT_EQ(updated.status, 200);
  EXPECT_EQ(updated.body["data"]["name"], "Zulkifli 100%") << "a partial update keeps the rest";
  EXPECT_EQ(updated.body["data"]["is_active"], true);
  EXPECT_EQ(send_text("DELETE", "/zakat/muzakki/" + id, "", token).status, 200);
  // The total is back at its first value, so the delete removed the payer from the list as well.
  EXPECT_EQ(get("/zakat/muzakki?per_page=100", token).body["data"]["muzakkis"]["meta"]["total"], total);
}

TEST_F(DevServerTest, ReceiptsGetNumbersAmountsAndThePayerChoiceList) {
  std::string token = token_for("bendahara@sorvek.test");
  // The name is chosen to sort before the seeded payers, so the new one is expected at index 0 of
  // the choice list below.
  Reply payer = send_text("POST", "/zakat/muzakki",
                          json{{"name", "Aa Baru"}, {"jenis_kelamin", "P"}, {"phone", "081299990000"}}.dump(), token);
  ASSERT_EQ(payer.status, 201);
  std::string payer_id = payer.body["data"]["id"];

  json list = get("/zakat/penerimaan", token).body["data"];
  EXPECT_EQ(list["muzakkis"][0], (json{{"id", payer_id}, {"name", "Aa Baru"}}));

  // Fills in what the receipts have in common. They share one effective date, which puts them into
  // the same run of numbers.
  auto record = [&](json body) {
    body["contact_id"] = payer_id;
    body["effective_date"] = "2024-07-01";
    body["payment_channel_id"] = "2";
    return send_text("POST", "/zakat/penerimaan", body.dump(), token);
  };
  Reply fitrah = record({{"type", "fitrah"}, {"jiwa", 3}, {"nominal_per_jiwa", 45000}});
  ASSERT_EQ(fitrah.status, 201) << fitrah.body;
  Reply maal = record({{"type", "maal"}, {"amount", 100000000}, {"notes", "  zakat tahunan "}});
  ASSERT_EQ(maal.status, 201) << maal.body;

  // The number takes its date from effective_date, not from the clock, and its counter runs on
  // across fitrah and maal.
  EXPECT_EQ(fitrah.body["data"]["transaction_no"], "PNR-20240701-0001");
  EXPECT_EQ(maal.body["data"]["transaction_no"], "PNR-20240701-0002");
  // For fitrah the amount is worked out from the people: 3 x 45000 = 135000.
  EXPECT_EQ(fitrah.body["data"]["amount"], 135000.0);
  EXPECT_EQ(fitrah.body["data"]["category"], "zakat_fitrah");
  // For maal the amount sent is the wealth, and 2.5 percent of it is recorded: 100000000 becomes
  // 2500000.
  EXPECT_EQ(maal.body["data"]["amount"], 2500000.0);
  EXPECT_EQ(maal.body["data"]["category"], "zakat_maal");
  EXPECT_EQ(maal.body["data"]["donatur_name"], "Aa Baru");
  // The notes are stored as typed, spaces at both ends included.
  EXPECT_EQ(maal.body["data"]["notes"], "  zakat tahunan ");

  json found = get("/zakat/penerimaan?search=PNR-20240701", token).body["data"]["transactions"];
  EXPECT_EQ(found["meta"]["total"], 2);

  std::string id = fitrah.body["data"]["id"];
  EXPECT_EQ(send_text("DELETE", "/zakat/penerimaan/" + id, "", token).status, 200);
  // The second delete finds nothing, so a voided entry counts as gone for requests, although its
  // number stays taken.
  EXPECT_EQ(send_text("DELETE", "/zakat/penerimaan/" + id, "", token).status, 404);
  found = get("/zakat/penerimaan?search=PNR-20240701", token).body["data"]["transactions"];
  EXPECT_EQ(found["meta"]["total"], 1);
  // Counting the receipts still listed would give 0002 again, which the maal receipt holds.
  EXPECT_EQ(record({{"type", "fitrah"}, {"jiwa", 1}, {"nominal_per_jiwa", 45000}}).body["data"]["transaction_no"],
            "PNR-20240701-0003")
      << "a voided entry keeps its number";
}

TEST_F(DevServerTest, DistributionsListTheRecipientChoicesAndTheCalculatorAnswers) {
  std::string token = token_for("zakat@sorvek.test");
  json list = get("/zakat/penyaluran?order=asc&per_page=3", token).body["data"];
  ASSERT_FALSE(list["mustahiqs"].empty());
  json recipient = list["mustahiqs"][0];
  EXPECT_TRUE(recipient.contains("ashnaf"));
  auto items = list["transactions"]["items"];
  ASSERT_EQ(items.size(), 3u);
  // First against last of three is enough to tell ascending from descending, and dates written
  // year first compare correctly as text.
  EXPECT_LE(items[0]["effective_date"].get<std::string>(), items[2]["effective_date"].get<std::string>());

  Reply given = send_text("POST", "/zakat/penyaluran",
                          json{{"mustahiq_profile_id", recipient["id"]},
                               {"type", "maal"},
                               {"amount", 750000},
                               {"effective_date", "2024-07-02"},
                               {"payment_channel_id", "3"}}
                              .dump(),
                          token);
  ASSERT_EQ(given.status, 201) << given.body;
  // Distributions have their own prefix and counter. 0001 expects that the seed has none on this
  // date.
  EXPECT_EQ(given.body["data"]["transaction_no"], "PYL-20240702-0001");
  EXPECT_EQ(given.body["data"]["mustahiq_name"], recipient["name"]);

  // An amount may also come as text if it is plain digits: 1000000 at 2.5 percent is 25000.
  Reply maal = send_text("POST", "/zakat/kalkulator", "{\"type\":\"maal\",\"amount\":\"1000000\"}", token);
  ASSERT_EQ(maal.status, 200);
  EXPECT_EQ(maal.body["amount"], 25000.0);
}

TEST_F(DevServerTest, ACsvImportAddsEveryRowOrNone) {
  std::string token = token_for("admin@sorvek.test");
  // Counts the payers that match a search, used below to show that a refused file left nothing
  // behind.
  auto total = [&](const char* search) {
    return get(std::string("/zakat/muzakki?search=") + search, token)
        .body["data"]["muzakkis"]["meta"]["total"]
        .get<int>();
  };

  // Puts several habits of spreadsheet exports into one file: a byte order mark, semicolons as
  // separators, CRLF line ends, a quoted cell that contains the separator, and an empty line that
  // must not count as a row.
  const std::string good =
      "\xEF\xBB\xBFNama;Jenis Kelamin;No HP;Alamat;RT;RW;Status\r\n"
      "Impor Satu;Laki-laki;0812-1111-2222;\"Jl. Kenari; Blok A\";1;2;Aktif\r\n"
      "\r\n"
      "Impor Dua;P;+6281333334444;;;;nonaktif\r\n";
  Reply ok = upload("/zakat/muzakki/import", good, token);
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.body["data"]["imported"], 2);
  json first = get("/zakat/muzakki?search=Impor%20Satu", token).body["data"]["muzakkis"]["items"][0];
  EXPECT_EQ(first["alamat"], "Jl. Kenari; Blok A");
  // Phone numbers are brought to one form: dashes are dropped here, and in the second row the
  // country code +62 becomes a leading 0.
  EXPECT_EQ(first["phone"], "081211112222");
  // The sheet may spell the value out: Laki-laki is stored as L, as if the letter had been given.
  EXPECT_EQ(first["jenis_kelamin"], "L");
  json second = get("/zakat/muzakki?search=Impor%20Dua", token).body["data"]["muzakkis"]["items"][0];
  EXPECT_EQ(second["phone"], "081333334444");
  EXPECT_EQ(second["is_active"], false);

  struct Bad {
    std::string content;
    std::string path;
    const char* why;
  };
  // Every payer row here has a name starting with Gagal, so one search finds anything that slipped
  // in. The order matters: the row check below takes entry 4 by its index.
  const Bad bad[] = {
      {std::string("PK\x03\x04rest-of-a-zip", 18), "/zakat/muzakki/import", "a broken xlsx file"},
      {std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "/zakat/muzakki/import", "an old .xls file"},
      {"", "/zakat/muzakki/import", "an empty file"},
      {"name,phone\nTanpa Kelamin,081200000000\n", "/zakat/muzakki/import", "a missing column"},
      {"name,jenis_kelamin\nGagal Satu,L\nGagal Dua,X\n", "/zakat/muzakki/import", "a bad row"},
      {"name,jenis_kelamin\n\"Gagal Tiga,L\n", "/zakat/muzakki/import", "an open quote"},
      {std::string("name,ashnaf,address\nA\xFF,fakir,x\n"), "/zakat/mustahiq/import", "not UTF-8"},
  };
  for (const auto& b : bad) {
    Reply r = upload(b.path, b.content, token);
    EXPECT_EQ(r.status, 422) << b.why << " → " << r.body;
    expect_error_body(r);
  }
  Reply row_error = upload("/zakat/muzakki/import", bad[4].content, token);
  // The header is row 1 and Gagal Satu row 2, so the faulty Gagal Dua is row 3, written with four
  // digits in the key.
  EXPECT_TRUE(row_error.body["errors"].contains("baris_0003")) << row_error.body;
  // Gagal Satu is a good row in the same file as a bad one and must not have been stored either.
  EXPECT_EQ(total("Gagal"), 0) << "nothing of a refused file is imported";

  // Three MiB of separators would be three million texts in memory: the file is refused whole.
  Reply wide =
      upload("/zakat/muzakki/import", "name,jenis_kelamin\nGagal Lebar,L" + std::string(3u << 20, ',') + "\n", token);
  EXPECT_EQ(wide.status, 422);
  EXPECT_EQ(wide.body["message"], "Berkas CSV terlalu besar untuk diimport.");
  EXPECT_EQ(total("Gagal"), 0);

  // Sends a form whose part is named other. The import must refuse it, not take whichever file it
  // finds.
  httplib::Client cli("127.0.0.1", port);
  Reply no_part = reply_of(cli.Post("/api/zakat/mustahiq/import", headers(token),
                                    httplib::MultipartFormDataItems{{"other", "x", "x.csv", ""}}));
  EXPECT_EQ(no_part.status, 422);

  Reply recipients =
      upload("/zakat/mustahiq/import", "nama,kategori,alamat,keterangan\nImpor Tiga,Ibnu Sabil,Kp. Baru,\n", token);
  ASSERT_EQ(recipients.status, 200) << recipients.body;
  json imported = get("/zakat/mustahiq?search=Impor%20Tiga", token).body["data"]["mustahiqs"];
  // Other headings (nama, kategori, alamat, keterangan) lead to the same fields, and Ibnu Sabil
  // with its space and capitals is stored as ibnusabil. The empty last cell becomes null.
  EXPECT_EQ(imported["items"][0]["ashnaf"], "ibnusabil");
  EXPECT_EQ(imported["items"][0]["description"], nullptr);
}

// A refused sheet says what to put right where: each faulty row by its spreadsheet row number with
// the cell as written, in row order, every one of them (the good rows are not imported either).
TEST_F(DevServerTest, ARefusedImportNamesEachFaultyRowAndItsValues) {
  std::string token = token_for("admin@sorvek.test");
  // Row 1 is the header, row 2 is good and row 3 lacks a name. The loop adds rows 4 to 12 with two
  // faults each, which makes 1 + 9 = 10 faulty rows.
  std::string sheet = "Nama,Jenis Kelamin,Jumlah Tanggungan\nBaik Satu,L,2\n,L,1\n";
  for (int row = 4; row <= 12; ++row) sheet += "Salah " + std::to_string(row) + ",X,dua\n";
  Reply r = upload("/zakat/muzakki/import", sheet, token);
  ASSERT_EQ(r.status, 422) << r.body;
  const json& errors = r.body["errors"];
  ASSERT_EQ(errors.size(), 10u) << errors;
  // JSON objects here are sorted by key as text. The zero padding keeps that equal to row order;
  // without it, baris_12 would come before baris_3.
  EXPECT_EQ(errors.begin().value()[0], "Baris 3: Nama wajib diisi.") << "row order, the header being row 1";
  // Two faults in one row share a single text, each quoting the cell as it was written.
  EXPECT_EQ(errors["baris_0012"][0],
            "Baris 12: Jenis kelamin harus L atau P (tertulis \"X\"). Jumlah Tanggungan harus berupa angka "
            "(tertulis \"dua\").");
  EXPECT_EQ(std::prev(errors.end()).key(), "baris_0012");
  // The summary gives the first faulty row and counts the rest: 10 - 1 = 9.
  EXPECT_EQ(r.body["message"], "Baris 3: Nama wajib diisi. (dan 9 baris lainnya)");
  EXPECT_EQ(get("/zakat/muzakki?search=Baik%20Satu", token).body["data"]["muzakkis"]["meta"]["total"], 0);

  std::string many = "nama,jk\n";
  // Rows 2 to 30 are 29 faulty rows. The reply lists 20 of them and adds one entry for the other
  // 9, hence 21 entries.
  for (int row = 2; row <= 30; ++row) many += "Salah,X\n";
  json listed = upload("/zakat/muzakki/import", many, token).body["errors"];
  EXPECT_EQ(listed.size(), 21u);
  EXPECT_EQ(listed["baris_lainnya"][0], "Dan 9 baris lain yang juga perlu diperbaiki.");
}

// A file that is no spreadsheet is told as such; one with other headers names, in a user's words,
// the headers missing and those the import reads.
TEST_F(DevServerTest, AnUnreadableImportSaysWhatTheFileLacks) {
  std::string token = token_for("admin@sorvek.test");
  struct Case {
    std::string content, filename, message;
  };
  const std::string save_as = " Simpan sebagai .xlsx atau CSV dengan baris judul kolom, lalu import lagi.";
  // The first two rows send the same text under different names: one ending in .xlsx is told that
  // it is no Excel file, the other that its first line has no headings. The picture's length is
  // given explicitly, because its zero bytes would otherwise cut the content short.
  const Case cases[] = {
      {"Daftar muzakki bulan ini\nAhmad\n", "Data Muzakki.xlsx",
       "Berkas ini bukan berkas Excel (.xlsx), walaupun namanya berakhiran .xlsx." + save_as},
      {"Daftar muzakki bulan ini\nAhmad\n", "catatan.txt",
       "Berkas ini bukan lembar kerja (.xlsx atau CSV): baris pertamanya tidak memuat judul kolom." + save_as},
      {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "foto.png",
       "Berkas ini bukan lembar kerja (.xlsx atau CSV)." + save_as},
      {"full_name,sex\nAhmad,L\n", "data.csv",
       "Kolom wajib tidak ditemukan pada baris judul: Nama, Jenis Kelamin. Baris pertama berkas memuat judul kolom; "
       "yang dikenali: Nama, Jenis Kelamin, Jumlah Tanggungan, No HP, Alamat, RT, RW, Status."},
  };
  for (const auto& c : cases) {
    Reply r = upload("/zakat/muzakki/import", c.content, token, c.filename);
    EXPECT_EQ(r.status, 422) << c.filename;
    // The same sentence must stand in the message and under the file field, so a page showing
    // either one tells the user what to do.
    EXPECT_EQ(r.body["message"], c.message) << c.filename;
    EXPECT_EQ(r.body["errors"]["file"][0], c.message) << c.filename;
  }
}

TEST_F(DevServerTest, AnXlsxImportReadsTheFirstSheetWithTheCsvColumns) {
  std::string token = token_for("admin@sorvek.test");
  // Cells of type s hold an index into the shared texts, while inlineStr cells carry their own
  // text. The header mixes both, so both ways of reading a cell are covered.
  const std::string header =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>No HP</t></is></c><c r=\"D1\" t=\"s\"><v>2</v></c></row>";
  // Indexes 0, 1 and 2 of the header point into this list, so column D is headed Tanggungan, a
  // shorter heading that the import also accepts.
  const std::string shared = "<si><t>Nama</t></si><si><t>Jenis Kelamin</t></si><si><t>Tanggungan</t></si>";

  Reply ok = upload(
      "/zakat/muzakki/import",
      sorvek::test::simple_xlsx(header + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Impor Excel</t></is></c>"
                                         "<c r=\"B2\" t=\"inlineStr\"><is><t>Perempuan</t></is></c>"
                                         "<c r=\"C2\" t=\"inlineStr\"><is><t>0812-5555-6666</t></is></c>"
                                         "<c r=\"D2\"><v>4</v></c></row>",
                                shared),
      token);
  ASSERT_EQ(ok.status, 200) << ok.body;
  EXPECT_EQ(ok.body["data"]["imported"], 1);
  json row = get("/zakat/muzakki?search=Impor%20Excel", token).body["data"]["muzakkis"]["items"][0];
  EXPECT_EQ(row["jenis_kelamin"], "P");
  EXPECT_EQ(row["phone"], "081255556666");
  // The cell has no type and is therefore a plain number, unlike the three text cells beside it.
  EXPECT_EQ(row["jumlah_tanggungan"], 4);

  // A bad row is named by its row in the sheet, blank rows above it counted.
  Reply bad =
      upload("/zakat/muzakki/import",
             sorvek::test::simple_xlsx(header + "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>Salah Satu</t>"
                                                "</is></c><c r=\"B4\" t=\"inlineStr\"><is><t>X</t></is></c></row>",
                                       shared),
             token);
  // The sheet goes from row 1 straight to row 4. The error must use the number written in the
  // sheet; counting the rows found would give 2.
  EXPECT_EQ(bad.status, 422) << bad.body;
  EXPECT_EQ(bad.body["errors"]["baris_0004"][0], "Baris 4: Jenis kelamin harus L atau P (tertulis \"X\").") << bad.body;

  // The row element is never closed, so the sheet cannot be read as XML. The upload must end in an
  // ordinary refusal with the usual error body.
  Reply broken = upload("/zakat/mustahiq/import", sorvek::test::simple_xlsx("<row>", ""), token);
  EXPECT_EQ(broken.status, 422) << broken.body;
  expect_error_body(broken);
}

}  // namespace
