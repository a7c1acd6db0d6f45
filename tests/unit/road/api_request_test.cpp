#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "auth/session.h"
#include "ground/json_text.h"
#include "road/api_request.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

class ApiRequestTest : public HostTest {
 protected:
  Result<json> api(const std::string& method, const std::string& path, std::optional<json> body = std::nullopt) {
    json request = {{"method", method}, {"path", path}};
    if (body) request["body"] = *body;
    return call("api_request", {{"request", request}});
  }
};

// Every status but 401 as any command answers it; a 401 ends the session instead (below).
TEST_F(ApiRequestTest, RepliesBecomeValuesOrErrorTexts) {
  const OneRequest thing{
      "api_request", {{"request", {{"method", "GET"}, {"path", "/thing"}}}}, "GET", "/api/thing", "API Error"};
  for (const auto& c : status_cases()) {
    if (c.status != 401) expect_status_outcome(thing, c);
  }
}

// A JSON body is handed on as its own text, whole, as the page reads it: a large list with names
// outside ASCII, a byte order mark, a body in Latin-1 and one with a broken byte.
TEST_F(ApiRequestTest, AJsonBodyReachesThePageWholeAsItsOwnText) {
  std::string list = "{\"data\":[";
  for (int i = 0; i < 40000; ++i) {
    if (i > 0) list += ',';
    list += "{\"id\":\"m" + std::to_string(i) + "\",\"name\":\"Andr\xC3\xA9 " + std::to_string(i) +
            "\",\"n\":" + std::to_string(i) + "}";
  }
  list += "],\"meta\":{\"total\":40000}}";
  struct Case {
    std::string body;
    std::string content_type;
    json value;
  };
  const std::vector<Case> cases = {
      {list, "application/octet-stream", *parse_json_text(list)},  // a type the fake server does not compress
      {"\xEF\xBB\xBF{\"a\":\"\xE2\x82\xAC\"}", "application/json", json{{"a", "\xE2\x82\xAC"}}},
      {"{\"a\":\"caf\xE9\"}", "application/json; charset=iso-8859-1", json{{"a", "caf\xC3\xA9"}}},
      {"{\"a\":\"x\xFFy\"}", "application/json", json{{"a", "x\xEF\xBF\xBDy"}}},
  };
  for (const auto& c : cases) {
    server->on("GET", "/api/big", FakeReply{200, c.body, c.content_type});
    std::promise<Result<json>> done;
    ASSERT_TRUE(host->invoke("api_request", {{"request", {{"method", "GET"}, {"path", "/big"}}}},
                             [&done](Result<json> r) { done.set_value(std::move(r)); }));
    auto r = done.get_future().get();
    ASSERT_TRUE(r.ok()) << r.error_text();
    const std::string text = answer_text(*r);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }));
    auto read = read_json_text(text);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value, c.value) << c.body.substr(0, 80);
  }
}

TEST_F(ApiRequestTest, MethodsAreUpperCasedAndOthersRefused) {
  server->otherwise(FakeReply{200, "{}"});
  for (const char* m : {"get", "Get", "gEt", "post", "Put", "delete", "po\xC5\xBFt"}) {
    auto r = api(m, "/m");
    EXPECT_TRUE(r.ok()) << m << ": " << (r.ok() ? "" : r.error_text());
  }
  auto sent = server->requests_to("/api/m");
  ASSERT_EQ(sent.size(), 7u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[3].method, "POST");
  EXPECT_EQ(sent[6].method, "POST");
  server->clear();
  for (const char* m : {" GET", "PATCH", "", "GETS", "HEAD"}) {
    auto r = api(m, "/m");
    ASSERT_FALSE(r.ok()) << m;
    EXPECT_EQ(r.error_text(), "Invalid HTTP method");
  }
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(ApiRequestTest, BodyAndBearerFollowTheSession) {
  server->otherwise(FakeReply{200, "{}"});
  ASSERT_TRUE(api("GET", "/b", json{{"q", 1}}).ok());
  ASSERT_TRUE(api("POST", "/b", json(nullptr)).ok());
  ASSERT_TRUE(api("DELETE", "/b", json{{"password", "pw"}}).ok());
  auto sent = server->requests_to("/api/b");
  ASSERT_EQ(sent.size(), 3u);
  // The fake server does not read GET bodies; the length shows the body went out.
  EXPECT_EQ(sent[0].header("content-length"), "7");
  EXPECT_EQ(sent[0].content_type, "application/json");
  EXPECT_EQ(sent[1].body, "");
  EXPECT_EQ(sent[1].content_type, "");
  EXPECT_EQ(sent[2].method, "DELETE");
  EXPECT_EQ(sent[2].body, R"({"password":"pw"})");
  for (const auto& r : sent) EXPECT_FALSE(r.has_header("authorization"));

  sign_in("secret-token");
  ASSERT_TRUE(api("GET", "/b").ok());
  EXPECT_EQ(server->requests_to("/api/b").back().header("authorization"), "Bearer secret-token");

  // A plain empty token written by an older version still goes out as a bearer.
  auto store = host->app().kv().open("secure.bin");
  (*store)->set("auth_token", "");
  ASSERT_TRUE((*store)->save().ok());
  restart_host();
  ASSERT_TRUE(api("GET", "/b").ok());
  // "Bearer " with its blank; the server's header parser trims the trailing blank.
  EXPECT_EQ(server->requests_to("/api/b").back().header("authorization"), "Bearer");
}

TEST_F(ApiRequestTest, PathsAreGluedToTheBaseUrlUnchanged) {
  server->otherwise(FakeReply{200, "{}"});
  ASSERT_TRUE(api("GET", "").ok());
  ASSERT_TRUE(api("GET", "/q?a=1&b=two").ok());
  auto sent = server->requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].target, "/api");
  EXPECT_EQ(sent[1].target, "/api/q?a=1&b=two");
}

// A control character never reaches the wire: a NUL would cut the path where the client reads it
// (here to "/zakat/muzakki"), a line break would start a header. The refusal shows the path whole.
TEST_F(ApiRequestTest, AControlCharacterInThePathOrTheTokenIsRefusedBeforeAnythingIsSent) {
  using namespace std::string_literals;
  server->otherwise(FakeReply{200, "{}"});
  const std::string base = server->base_url();
  const struct {
    std::string path;
    std::string shown;
  } cases[] = {
      {"/zakat/muzakki\0/../../users"s, "/zakat/muzakki\\u0000/../../users"},
      {"/a\r\nX-Evil: 1", "/a\\u000d\\u000aX-Evil: 1"},
      {"/a\tb\x7f", "/a\\u0009b\\u007f"},
  };
  const auto failure = [](const Result<json>& r) { return r.ok() ? "answered " + r->dump() : r.error_text(); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(failure(api("GET", c.path)),
              "builder error for url (" + base + c.shown + "): the URL holds a control character");
  }
  sign_in("tok\r\nX-Evil: 1");
  EXPECT_EQ(failure(api("GET", "/ok")),
            "builder error for url (" + base + "/ok): the bearer token holds a control character");
  EXPECT_TRUE(server->requests().empty());
}

TEST_F(ApiRequestTest, A401ClearsTheSessionAndAnswersUnauthorized) {
  sign_in();
  auto store = host->app().kv().open("secure.bin");
  (*store)->set("other", "kept");
  server->on("GET", "/api/me", FakeReply{401, "", "text/plain"});
  auto r = api("GET", "/me");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "Unauthorized");
  auto file = read_secure_bin();
  EXPECT_FALSE(file.contains("auth_token"));
  EXPECT_FALSE(file.contains("user"));
  EXPECT_EQ(file["other"], "kept");

  sign_in();
  server->on("GET", "/api/me", FakeReply{403, "{}"});
  r = api("GET", "/me");
  EXPECT_EQ(r.error_text(), "API Error (403 Forbidden): {}");
  EXPECT_TRUE(auth::read_auth_token(host->app()).has_value());
}

TEST_F(ApiRequestTest, TransportFailuresPassTheClientText) {
  const std::string base = server->base_url();
  server->stop();
  auto r = api("GET", "/x");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "error sending request for url (" + base + "/x)");
}

}  // namespace
}  // namespace sorvek::testing
