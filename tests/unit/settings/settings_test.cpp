// get_settings and update_settings: the record's shapes, the cache row 'main' and its texts.
#include "db/sql.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

// Dumping this object sorts its keys, so `contact_phone` comes first. The commands' answers are
// compared with that dump.
const json kRecord = {{"masjid_name", "Masjid Al-Ikhlas"},
                      {"masjid_address", "Jl. Merdeka 17"},
                      {"contact_phone", "0812"},
                      {"zakat_fitrah_amount", "45000"}};
// The same record with its members in field order, as the cache row and the request body must have
// it. The two texts differ, so a record written in sorted order would be noticed.
const std::string kRecordText =
    R"({"masjid_name":"Masjid Al-Ikhlas","masjid_address":"Jl. Merdeka 17","contact_phone":"0812",)"
    R"("zakat_fitrah_amount":"45000"})";
const char* kOffline = "Gagal memuat pengaturan (Offline & No Cache)";

class SettingsTest : public HostTest {
 protected:
  // Reads the row past the commands. A missing row and a null value both give nullopt.
  std::optional<std::string> cached() {
    auto r = pool().fetch_all("SELECT value FROM settings WHERE key = 'main'");
    EXPECT_TRUE(r.ok());
    if (!r || r->empty()) return std::nullopt;
    auto text = r->front().get_text("value");
    return text ? std::optional<std::string>(*text) : std::nullopt;
  }
  // Writes the row directly, so a test can plant texts that the commands themselves would not
  // store.
  void cache(const std::string& text) {
    auto r = pool().execute("INSERT OR REPLACE INTO settings (key, value) VALUES ('main', $1)", {text});
    ASSERT_TRUE(r.ok()) << r.error_text();
  }
  // Puts success and failure into one string, so a single comparison covers both and a mismatch
  // prints the error.
  std::string answer_text(const Result<json>& r) { return r ? r->dump() : "error: " + r.error_text(); }
};

TEST_F(SettingsTest, EveryPlaceTheRecordMayStandGivesTheSameRecordAndIsCachedInFieldOrder) {
  // The record may stand under `data.settings`, directly under `data` or at the top, and it may be
  // an array of four texts by position. Members beside it, such as `message` or `extra`, do not
  // disturb the reading.
  const json shapes[] = {
      json{{"data", {{"settings", kRecord}}}},
      json{{"data", kRecord}, {"message", "ok"}},
      kRecord,
      json{{"data", json::array({"Masjid Al-Ikhlas", "Jl. Merdeka 17", "0812", "45000"})}},
      json{{"data", {{"settings", kRecord}, {"extra", 1}}}},
  };
  for (const auto& body : shapes) {
    server->on("GET", "/api/settings", FakeReply{200, body.dump()});
    auto r = call("get_settings");
    EXPECT_EQ(answer_text(r), kRecord.dump()) << body;
    EXPECT_EQ(cached(), kRecordText) << body;
    // Overwrites the row, so the next shape cannot pass its check with the text the previous one
    // stored.
    cache("{}");
  }
}

TEST_F(SettingsTest, AnUnusableServerAnswerIsReplacedByTheCacheOrTheOfflineText) {
  struct Case {
    const char* name;
    int status;
    std::string body;
  };
  // The amount is a text in this record, so a JSON number makes the whole answer unusable and is
  // not converted.
  json as_number = kRecord;
  as_number["zakat_fitrah_amount"] = 40000;
  json missing = kRecord;
  missing.erase("contact_phone");
  // The last two cases carry a perfectly readable record, which shows that the status counts
  // before the body does.
  const Case cases[] = {
      {"data null", 200, R"({"data":null})"},
      {"an amount as a number", 200, json{{"data", {{"settings", as_number}}}}.dump()},
      {"a missing field", 200, missing.dump()},
      {"three elements", 200, R"(["a","b","c"])"},
      {"not JSON", 200, "<html>"},
      {"an empty body", 204, ""},
      {"a server error", 500, kRecord.dump()},
      {"signed out", 401, kRecord.dump()},
  };
  // Puts a session in place, so the check after the loop can tell whether the 401 removed it.
  sign_in();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->on("GET", "/api/settings", FakeReply{c.status, c.body});
    // Each case runs twice: first with no row, where the offline text must come, then with the
    // record planted, where the cache must answer.
    ASSERT_TRUE(pool().execute("DELETE FROM settings").ok());
    auto none = call("get_settings");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error_text(), kOffline);
    EXPECT_EQ(cached(), std::nullopt) << "an unusable answer is never cached";

    cache(kRecordText);
    EXPECT_EQ(answer_text(call("get_settings")), kRecord.dump());
  }
  EXPECT_TRUE(read_secure_bin().contains("auth_token")) << "a 401 leaves the session alone";

  server->stop();
  EXPECT_EQ(answer_text(call("get_settings")), kRecord.dump()) << "no server: the cache";
}

TEST_F(SettingsTest, ACachedTextIsReadStrictly) {
  // With the server gone from the start, the answers below can come only from the planted row.
  server->stop();
  struct Case {
    std::string text;
    bool readable;
  };
  // Trailing white space is allowed, but other trailing text is not. The repeated `masjid_name`
  // ends with the right value, so a parser that keeps the last one would accept it; the expected
  // failure shows that duplicates themselves are refused. A row that cannot be read counts as no
  // cache and gives the offline text.
  const Case cases[] = {
      {kRecordText, true},
      {kRecordText + " \t\r\n", true},
      {R"(["Masjid Al-Ikhlas","Jl. Merdeka 17","0812","45000"])", true},
      {kRecordText + " x", false},
      {R"({"masjid_name":"A","masjid_name":"Masjid Al-Ikhlas","masjid_address":"Jl. Merdeka 17",)"
       R"("contact_phone":"0812","zakat_fitrah_amount":"45000"})",
       false},
      {R"({"masjid_name":"A"})", false},
      // Nested past the host's bound, even in a member the record does not read.
      {kRecordText.substr(0, kRecordText.size() - 1) + R"(,"extra":)" + std::string(100000, '[') +
           std::string(100000, ']') + "}",
       false},
      {"null", false},
      {"", false},
  };
  for (const auto& c : cases) {
    cache(c.text);
    auto r = call("get_settings");
    EXPECT_EQ(answer_text(r), c.readable ? kRecord.dump() : std::string("error: ") + kOffline) << c.text;
  }
}

TEST_F(SettingsTest, AnUpdateSendsThePayloadInFieldOrderAndCachesWhatWasSent) {
  sign_in("tok-5");
  // The reply names another masjid than the payload, so the checks below can tell which of the two
  // was cached.
  server->on("PUT", "/api/settings",
             FakeReply{200, R"({"message":"ok","data":{"settings":{"masjid_name":"Server"}}})"});
  json payload = kRecord;
  payload["extra"] = "dropped";
  auto r = call("update_settings", {{"payload", payload}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  EXPECT_EQ((*r)["data"]["settings"]["masjid_name"], "Server") << "the reply is answered as it came";
  auto sent = server->requests_to("/api/settings");
  ASSERT_EQ(sent.size(), 1u);
  // `extra` is gone and the members are in field order: the body is written from the record that
  // was read and is not the payload passed along. The cache row gets the same text.
  EXPECT_EQ(sent[0].body, kRecordText);
  EXPECT_EQ(sent[0].content_type, "application/json");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok-5");
  EXPECT_EQ(cached(), kRecordText) << "the payload, not the reply";

  // An array of four texts is a payload too.
  auto array = call("update_settings", {{"payload", json::array({"B", "", "", "1"})}});
  ASSERT_TRUE(array.ok()) << array.error_text();
  // The array is read by position and cached as an object with names. Empty texts are valid values
  // and are kept.
  EXPECT_EQ(cached(), R"({"masjid_name":"B","masjid_address":"","contact_phone":"","zakat_fitrah_amount":"1"})");
}

TEST_F(SettingsTest, ASuccessWithoutABodyIsASuccessAndIsCached) {
  server->on("PUT", "/api/settings", FakeReply{204, "", ""});
  auto r = call("update_settings", {{"payload", kRecord}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  // An empty body is answered as an empty JSON string, and the payload is cached just as it is
  // after a reply with content.
  EXPECT_EQ(*r, json(""));
  EXPECT_EQ(cached(), kRecordText);
}

TEST_F(SettingsTest, ARefusedUpdateTellsTheBodyAndLeavesTheCache) {
  cache(kRecordText);
  // Differs from the cached record, so a refused update that still wrote the row would be seen.
  json changed = kRecord;
  changed["masjid_name"] = "Baru";
  struct Case {
    int status;
    std::string body;
    std::string text;
  };
  // A JSON body is parsed and written anew, which is why `errors` comes before `message` in the
  // expected text. A body that is not JSON appears as a quoted JSON string.
  const Case cases[] = {
      {422, R"({"message":"Nama masjid wajib diisi.","errors":{"masjid_name":["Nama masjid wajib diisi."]}})",
       R"(Gagal update settings: {"errors":{"masjid_name":["Nama masjid wajib diisi."]},"message":"Nama masjid wajib diisi."})"},
      {401, R"({"message":"Sesi tidak valid."})", R"(Gagal update settings: {"message":"Sesi tidak valid."})"},
      {500, "<html>oops</html>", R"(Gagal update settings: "<html>oops</html>")"},
  };
  for (const auto& c : cases) {
    server->on("PUT", "/api/settings", FakeReply{c.status, c.body});
    auto r = call("update_settings", {{"payload", changed}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error_text(), c.text);
    EXPECT_EQ(cached(), kRecordText);
  }
  // Taken before the server stops, because the address is needed for the expected error text.
  const std::string base = server->base_url();
  server->stop();
  auto r = call("update_settings", {{"payload", changed}});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "error sending request for url (" + base + "/settings)");
  EXPECT_EQ(cached(), kRecordText);
}

TEST_F(SettingsTest, APayloadThatIsNoRecordIsRefusedAndNothingIsSent) {
  json as_number = kRecord;
  as_number["zakat_fitrah_amount"] = 40000;
  // Refused in turn: an amount of the wrong type, an array that is too short, a bare text and
  // null.
  const json refused[] = {as_number, json::array({"a", "b", "c"}), json("teks"), json(nullptr)};
  for (const auto& payload : refused) {
    auto r = call("update_settings", {{"payload", payload}});
    ASSERT_FALSE(r.ok()) << payload;
    // `rfind` with position 0 matches only at the start, so this checks the prefix and leaves the
    // reason after it open.
    EXPECT_EQ(r.error_text().rfind("invalid args `payload` for command `update_settings`: ", 0), 0u) << r.error_text();
  }
  auto short_array = call("update_settings", {{"payload", json::array({"a", "b", "c"})}});
  EXPECT_NE(short_array.error_text().find("struct SettingsData with 4 elements"), std::string::npos)
      << short_array.error_text();
  // The payload is read before a request is made, so none of the refused calls reached the server.
  EXPECT_EQ(server->count("/api/settings"), 0u);
}

}  // namespace
}  // namespace sorvek::testing
