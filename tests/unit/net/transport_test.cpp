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
  ~RawServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string head;
      char buf[1024];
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
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class TransportTest : public HostTest {
 protected:
  Result<net::RestResponse> get(const std::string& url, std::size_t max_reply_bytes = net::kMaxReplyBytes) {
    std::promise<Result<net::RestResponse>> done;
    auto client = std::make_shared<net::RestClient>();
    auto request = net::rest_request(net::Method::Get, url);
    request.max_reply_bytes = max_reply_bytes;
    host->app().spawn_task([](std::shared_ptr<net::RestClient> client, net::RestRequest request,
                              std::promise<Result<net::RestResponse>>& done) -> Task<void> {
      done.set_value(co_await client->send(std::move(request)));
    }(client, std::move(request), done));
    return done.get_future().get();
  }
};

TEST_F(TransportTest, FailuresArePhrasedByKindWithTheUrlAsWritten) {
  RawServer redirect_loop("HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  RawServer cut_short("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nabc");
  RawServer bad_encoding(
      "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  const std::string refused = server->url();
  server->stop();

  struct Case {
    std::string url;
    std::string text;
  };
  const std::vector<Case> cases = {
      {refused + "/api/x", "error sending request for url (" + refused + "/api/x)"},
      {"http://127.0.0.1:1", "error sending request for url (http://127.0.0.1:1/)"},
      {"not a url", "builder error"},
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
  RawServer declared("HTTP/1.1 200 OK\r\nContent-Length: 1001\r\nConnection: close\r\n\r\n" + std::string(1001, 'x'));
  RawServer at_bound("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + std::string(1000, 'x'));

  struct Case {
    std::string url;
    std::size_t bound;
    bool ok;
  };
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
      EXPECT_EQ(r->body, std::string(1000, 'x'));
    } else {
      EXPECT_EQ(r.error_text(), "request or response body error for url (" + c.url + ")");
    }
  }
}

TEST_F(TransportTest, AReplyPastTheBoundFailsTheCommandWithTheClientsText) {
  server->on("GET", "/api/dashboard", FakeReply{200, "\"" + std::string(net::kMaxReplyBytes, 'a') + "\""});
  auto r = call("api_request", {{"request", {{"method", "GET"}, {"path", "/dashboard"}}}});
  EXPECT_EQ(r.error_text(), "request or response body error for url (" + server->base_url() + "/dashboard)");
}

TEST_F(TransportTest, ACommandAnswersTheClientsTextAlone) {
  const std::string base = server->base_url();
  server->stop();
  auto r = call("delete_muzakki", {{"id", "m1"}});
  EXPECT_EQ(r.error_text(), "error sending request for url (" + base + "/zakat/muzakki/m1)");
}

}  // namespace
}  // namespace sorvek::testing
