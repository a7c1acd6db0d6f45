// The client's transport error texts: the phrase for the kind of failure and the URL as written,
// against a loopback socket that answers with raw bytes (a redirect loop, a body cut short).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>

#include "net/rest.h"
#include "support/host_fixture.h"

namespace sorvek::testing {
namespace {

// Accepts connections on a free loopback port and answers each with the same bytes, then closes.
class RawServer {
 public:
  // The zeroed address leaves the port at 0, which lets the system choose a free one; getsockname
  // then reads it back for url(). The socket listens before the constructor returns, so a client
  // can connect at once and wait in the queue even if the thread has not reached accept. The
  // thread starts last because serve() uses fd_ and reply_.
  explicit RawServer(std::string reply) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // stop_ is set before the shutdown, which wakes an accept that is waiting. Without that wake-up,
  // join would wait for a connection that does not come.
  ~RawServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  // The path must bring its own leading slash.
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  // Takes one connection at a time and ignores what was asked, so a client that follows a redirect
  // or calls again gets the same bytes.
  void serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      // The shutdown in the destructor ends the loop here.
      if (c < 0) return;
      std::string head;
      char buf[1024];
      // Reads up to the blank line that ends the request head. Closing a socket with unread input
      // can reset the connection and lose the reply, and the test would then see another kind of
      // failure.
      while (head.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      // The whole reply, however the socket takes it; a client that has left ends the send.
      for (std::size_t sent = 0; sent < reply_.size();) {
        ssize_t n = ::write(c, reply_.data() + sent, reply_.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(c);
    }
  }

  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while the serving thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class TransportTest : public HostTest {
 protected:
  // Tests of the size bound pass a small max_reply_bytes; the others keep the client's default.
  Result<net::RestResponse> get(const std::string& url, std::size_t max_reply_bytes = net::kMaxReplyBytes) {
    auto request = net::rest_request(net::Method::Get, url);
    request.max_reply_bytes = max_reply_bytes;
    return send(std::move(request));
  }

  // Runs the client as a task of the host's app and blocks the test until the result is there. It
  // must not be called from the thread that runs those tasks, which would then wait for itself.
  Result<net::RestResponse> send(net::RestRequest request) {
    std::promise<Result<net::RestResponse>> done;
    auto client = std::make_shared<net::RestClient>();
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // its parameters in its own frame, while captures would go with the temporary lambda. The
    // promise is passed by reference; the wait below keeps it in scope until the value is set.
    host->app().spawn_task([](std::shared_ptr<net::RestClient> client, net::RestRequest request,
                              std::promise<Result<net::RestResponse>>& done) -> Task<void> {
      done.set_value(co_await client->send(std::move(request)));
    }(client, std::move(request), done));
    return done.get_future().get();
  }
};

TEST_F(TransportTest, FailuresArePhrasedByKindWithTheUrlAsWritten) {
  // The location leads back to the same reply, so the client follows until it gives up.
  RawServer redirect_loop("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  // Announces 100 bytes and closes after 3, which breaks the body and not the connection attempt.
  RawServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nabc");
  // The length 5 matches "hello", so the transfer itself is complete and only the gzip decoding
  // can fail.
  RawServer bad_encoding(
      "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  // url() has no /api at its end, unlike base_url(), so the case adds it.
  const std::string refused = server->url();
  // Stopped only after the three raw servers hold their ports, so none of them can be given the
  // port that must refuse the connection.
  server->stop();

  struct Case {
    std::string url;
    std::string text;
  };
  const std::vector<Case> cases = {
      {refused + "/api/x", "error sending request for url (" + refused + "/api/x)"},
      {"http://127.0.0.1:1", "error sending request for url (http://127.0.0.1:1/)"},
      {redirect_loop.url("/loop"), "error following redirect for url (" + redirect_loop.url("/loop") + ")"},
      {cut_short.url("/a"), "request or response body error for url (" + cut_short.url("/a") + ")"},
      {bad_encoding.url("/z"), "error decoding response body for url (" + bad_encoding.url("/z") + ")"},
  };
  for (const auto& c : cases) {
    auto r = get(c.url);
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_EQ(r.error_text(), c.text) << c.url;
  }
}

// A request the client will not send names the URL (cut to a readable length, control
// characters shown) and why, and nothing reaches the server.
TEST_F(TransportTest, ARefusalNamesTheUrlAndWhy) {
  using namespace std::string_literals;
  const std::string base = server->base_url();
  // 10 shifted by 20 bits is 10485760 letters, past the limit of 8000000 bytes.
  const std::string long_path = "/zakat/muzakki/" + std::string(10u << 20, 'a');
  // The text keeps the first 200 bytes, base included, and an ellipsis marks the cut.
  const std::string long_shown = (base + long_path).substr(0, 200) + "\u2026";
  // Builds an ordinary GET first and then applies the change, so each case differs from a request
  // that could be sent in just one point.
  const auto get_with = [](std::string url, auto&& change) {
    auto request = net::rest_request(net::Method::Get, std::move(url));
    change(request);
    return request;
  };
  const auto as_is = [](net::RestRequest&) {};
  struct Case {
    net::RestRequest request;
    std::string text;
  };
  // The s suffix on the URL with a zero byte keeps the b after it; a plain literal would end at
  // the zero and make a valid URL. The line breaks in the token, the header line and the file name
  // would each start a new line in the request, so they are refused instead of sent.
  const std::vector<Case> cases = {
      {get_with(base + long_path, as_is),
       "builder error for url (" + long_shown + "): the URL is longer than 8000000 bytes"},
      {get_with(base + "/a\0b"s, as_is),
       "builder error for url (" + base + "/a\\u0000b): the URL holds a control character"},
      {get_with("not a url", as_is), "builder error for url (not a url): the URL has no valid scheme"},
      {get_with("http://exa mple.com/x", as_is),
       "builder error for url (http://exa mple.com/x): the host name is not valid"},
      {get_with("http://127.0.0.1:99999/x", as_is),
       "builder error for url (http://127.0.0.1:99999/x): the port is not a number from 0 to 65535"},
      {get_with("ftp://127.0.0.1/x", as_is),
       "builder error for url (ftp://127.0.0.1/x): the scheme is not http or https"},
      {get_with(base + "/x", [](net::RestRequest& r) { r.https_only = true; }),
       "builder error for url (" + base + "/x): the scheme is not https"},
      {get_with(base + "/x", [](net::RestRequest& r) { net::rest_bearer(r, "tok\r\nX-Evil: 1"); }),
       "builder error for url (" + base + "/x): the bearer token holds a control character"},
      {get_with(base + "/x", [](net::RestRequest& r) { r.headers.push_back("X-A: 1\nX-B: 2"); }),
       "builder error for url (" + base + "/x): a header line holds a control character"},
      {get_with(base + "/x", [](net::RestRequest& r) { net::rest_multipart_body(r, "file", "a\r\nb.xlsx", "bytes"); }),
       "builder error for url (" + base + "/x): the upload's file name holds a control character"},
  };
  for (const auto& c : cases) {
    auto r = send(c.request);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error_text(), c.text);
  }
  // Checked once after the loop, as it covers all cases: several use the running server's address,
  // and none of them may arrive there.
  EXPECT_TRUE(server->requests().empty());
}

// A space in a path or query can only mean %20: it is sent so, not refused.
TEST_F(TransportTest, ASpaceInThePathOrQueryIsSentEncoded) {
  // Answers whatever path arrives, so a wrongly encoded target fails the comparison below and not
  // the request.
  server->otherwise(FakeReply{200, "{}"});
  ASSERT_TRUE(get(server->base_url() + "/kas/a b?search=Ahmad Fauzi").ok());
  ASSERT_EQ(server->requests().size(), 1u);
  EXPECT_EQ(server->requests()[0].target, "/api/kas/a%20b?search=Ahmad%20Fauzi");
}

// Builds a chunked reply, which states no total length. Each chunk has its size in hex, so 100 is
// written as 64, and a chunk of size 0 ends the body. chunk_size must therefore be above 0, or the
// body would end at its first chunk.
std::string chunked(std::size_t chunks, std::size_t chunk_size) {
  std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  char size_line[32];
  std::snprintf(size_line, sizeof size_line, "%zx\r\n", chunk_size);
  for (std::size_t i = 0; i < chunks; ++i) reply += size_line + std::string(chunk_size, 'x') + "\r\n";
  return reply + "0\r\n\r\n";
}

TEST_F(TransportTest, ABodyPastTheBoundIsABodyThatCouldNotBeRead) {
  // Without a length the bound is met while the body streams in; with one, before it is read.
  RawServer streamed(chunked(10, 100));
  // One byte over the bound of 1000 by its own header, while at_bound below meets it exactly.
  RawServer declared("HTTP/1.1 200 OK\r\nContent-Length: 1001\r\nConnection: close\r\n\r\n" + std::string(1001, 'x'));
  RawServer at_bound("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + std::string(1000, 'x'));

  struct Case {
    std::string url;
    std::size_t bound;
    bool ok;
  };
  // The bound is inclusive: the streamed body is 10 times 100 bytes, so 999 fails and 1000 passes.
  // The same raw server serves both calls.
  const std::vector<Case> cases = {
      {streamed.url("/s"), 999, false},
      {streamed.url("/s"), 1000, true},
      {declared.url("/d"), 1000, false},
      {at_bound.url("/b"), 1000, true},
  };
  for (const auto& c : cases) {
    auto r = get(c.url, c.bound);
    ASSERT_EQ(r.ok(), c.ok) << c.url << " bound " << c.bound;
    if (c.ok) {
      // The body must hold the 1000 letters alone, without the chunk sizes and line breaks.
      EXPECT_EQ(r->body, std::string(1000, 'x'));
    } else {
      EXPECT_EQ(r.error_text(), "request or response body error for url (" + c.url + ")");
    }
  }
}

TEST_F(TransportTest, AReplyPastTheBoundFailsTheCommandWithTheClientsText) {
  // The two quotes put the reply 2 bytes over the default bound. It is otherwise a valid JSON
  // string, so its size is the only reason to fail.
  server->on("GET", "/api/dashboard", FakeReply{200, "\"" + std::string(net::kMaxReplyBytes, 'a') + "\""});
  auto r = call("api_request", {{"request", {{"method", "GET"}, {"path", "/dashboard"}}}});
  EXPECT_EQ(r.error_text(), "request or response body error for url (" + server->base_url() + "/dashboard)");
}

TEST_F(TransportTest, ACommandAnswersTheClientsTextAlone) {
  const std::string base = server->base_url();
  server->stop();
  auto r = call("delete_muzakki", {{"id", "m1"}});
  // The client's text comes through unchanged, with no words of the command before it, and the id
  // m1 appears as the last part of the path.
  EXPECT_EQ(r.error_text(), "error sending request for url (" + base + "/zakat/muzakki/m1)");
}

}  // namespace
}  // namespace sorvek::testing
