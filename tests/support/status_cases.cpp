/*
 * Holds the table of server replies and expected answers for commands that send one request, with
 * the fixture methods that play it. For each row the fake server is given the reply, the command
 * is called, and its answer or error text is compared as a whole. After the last row the recorded
 * request is checked for its method and token. The case of no reply at all is separate: it stops
 * the server and leaves it stopped, so a test that still needs the server must do that first.
 */
#include "support/status_cases.h"

#include "support/host_fixture.h"

namespace sorvek::testing {

// Both statics are built at the first call and live until the program ends, so callers may keep
// the reference.
const std::vector<StatusCase>& status_cases() {
  // The brackets balance, so this is well-formed JSON, and only a limit on nesting can make it
  // text. It has to come before `cases`, which is built from it.
  static const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // A success is compared as dumped JSON, with keys in sorted order: `{"b":1,"a":[true,null]}`
  // comes back with `a` first. The content type does not decide, as the trailing text labelled
  // JSON is still answered as a string. A failure's tail begins with a space because it follows
  // the command's action.
  static const std::vector<StatusCase> cases = {
      {200, R"({"b":1,"a":[true,null]})", "application/json", true, R"({"a":[true,null],"b":1})"},
      {201, R"({"data":null})", "application/json", true, R"({"data":null})"},
      {201, "", "text/plain", true, R"("")"},
      {201, "plain words", "text/plain", true, R"("plain words")"},
      {204, "", "text/plain", true, R"("")"},
      {200, "null", "application/json", true, "null"},
      {200, R"({"a":1} trailing)", "application/json", true, R"("{\"a\":1} trailing")"},
      {200, "<!doctype html><p>Masuk</p>", "text/html", true, R"("<!doctype html><p>Masuk</p>")"},
      // Nested past the reader's bound, it is text like any body that does not parse.
      {200, deep, "application/json", true, "\"" + deep + "\""},
      {299, "saved", "text/plain", true, R"("saved")"},
      {299, "1", "application/json", true, "1"},
      {300, "", "text/plain", false, R"( (300 Multiple Choices): "")"},
      {304, "", "text/plain", false, R"( (304 Not Modified): "")"},
      {401, "", "text/plain", false, R"( (401 Unauthorized): "")"},
      {403, "<html>no</html>", "text/html", false, R"( (403 Forbidden): "<html>no</html>")"},
      {404, "{}", "application/json", false, R"( (404 Not Found): {})"},
      {413, "", "text/plain", false, R"( (413 Payload Too Large): "")"},
      {422, R"({"message":"Data tidak valid","errors":{"name":["wajib"],"amount":["wajib"]}})", "application/json",
       false,
       R"( (422 Unprocessable Entity): {"errors":{"amount":["wajib"],"name":["wajib"]},"message":"Data tidak valid"})"},
      {500, "", "text/plain", false, R"( (500 Internal Server Error): "")"},
      {500, "Server \"mati\"\n", "text/plain", false, R"( (500 Internal Server Error): "Server \"mati\"\n")"},
      {500, "<html>\"mati\"</html>", "text/html", false, R"( (500 Internal Server Error): "<html>\"mati\"</html>")"},
      {502, deep, "application/json", false, " (502 Bad Gateway): \"" + deep + "\""},
      {599, "\"x\"", "application/json", false, R"( (599 <unknown status code>): "x")"},
  };
  return cases;
}

void HostTest::expect_status_outcome(const OneRequest& request, const StatusCase& c) {
  // The body is cut to 40 characters, because the nested ones are 200000 long.
  SCOPED_TRACE(request.command + " " + std::to_string(c.status) + " " + c.body.substr(0, 40));
  server->on(request.method, request.path, FakeReply{c.status, c.body, c.content_type});
  auto r = call(request.command, request.args);
  ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? r->dump() : r.error_text());
  // A failure is the action and the tail joined: "Gagal membuat agenda" and " (404 Not Found): {}"
  // make one text.
  EXPECT_EQ(c.ok ? r->dump() : r.error_text(), c.ok ? c.tail : request.failure + c.tail);
}

void HostTest::expect_status_outcomes(const OneRequest& request, const std::string& token) {
  // The caller must have signed in with `token`. The table has a 401 in its middle, so finding the
  // token on the last request also shows that the 401 did not end the session.
  for (const auto& c : status_cases()) expect_status_outcome(request, c);
  auto sent = server->requests_to(request.path);
  ASSERT_FALSE(sent.empty()) << request.command;
  EXPECT_EQ(sent.back().method, request.method);
  EXPECT_EQ(sent.back().header("authorization"), "Bearer " + token);
}

void HostTest::expect_client_text_when_unreachable(const std::vector<OneRequest>& requests) {
  // The address is taken while the server still runs, since the expected error text needs it after
  // the stop.
  const std::string base = server->base_url();
  server->stop();
  for (const auto& m : requests) {
    auto r = call(m.command, m.args);
    ASSERT_FALSE(r.ok()) << m.command;
    // The base URL ends in "/api", which the request's path begins with.
    EXPECT_EQ(r.error_text(), "error sending request for url (" + base + m.path.substr(4) + ")");
  }
}

}  // namespace sorvek::testing
