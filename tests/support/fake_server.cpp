#include "support/fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace sorvek::testing {
namespace {

// Ends the reading side of every connection the server accepted on `port`. cpp-httplib's stop
// returns only once each worker is done, and a worker whose client keeps its connection for the
// next request (as the host's REST client does) waits out the keep-alive timeout, 5 s, before it
// looks again; a read side shut down wakes it at once, as the client's closing would. A reply
// being written still goes out whole. The server's sockets are the ones whose own port is `port`:
// the host's sockets in this process have it as their peer's.
void end_reading_of_connections(int port) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    sockaddr_in own{};
    socklen_t size = sizeof own;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &size) != 0 || own.sin_family != AF_INET ||
        ntohs(own.sin_port) != port) {
      continue;
    }
    sockaddr_in peer{};
    size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) ::shutdown(fd, SHUT_RD);
  }
}

}  // namespace

FakeServer::FakeServer() {
  server_.set_keep_alive_max_count(1000);
  // Else every reply on a kept-alive connection waits ~40 ms for the client's delayed acknowledgement.
  server_.set_tcp_nodelay(true);
  auto route = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
  server_.Get(".*", route);
  server_.Post(".*", route);
  server_.Put(".*", route);
  server_.Delete(".*", route);
  server_.Patch(".*", route);
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() { stop(); }

void FakeServer::stop() {
  if (stopping_.exchange(true)) return;
  cv_.notify_all();
  server_.stop();
  end_reading_of_connections(port_);
  if (thread_.joinable()) thread_.join();
}

std::string FakeServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeServer::on(const std::string& method, const std::string& path, FakeReply reply) {
  on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeServer::on(const std::string& method, const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_.insert(routes_.begin(), Route{method, path, std::move(handler), false});
}

void FakeServer::hang(const std::string& method, const std::string& path) {
  std::lock_guard lock(mutex_);
  routes_.insert(routes_.begin(), Route{method, path, nullptr, true});
}

void FakeServer::otherwise(FakeReply reply) {
  std::lock_guard lock(mutex_);
  otherwise_ = std::move(reply);
}

void FakeServer::handle(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest r;
  r.method = req.method;
  r.path = req.path;
  r.target = req.target;
  for (const auto& [k, v] : req.headers) {
    std::string key = k;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    r.headers[key] = v;
  }
  r.body = req.body;
  r.content_type = r.header("content-type");
  if (req.is_multipart_form_data()) {
    // Keep the uploaded parts readable: "name=filename:content" per part.
    std::string parts;
    for (const auto& [name, file] : req.files) parts += name + "=" + file.filename + ":" + file.content + "\n";
    r.body = parts;
  }

  Handler handler;
  bool hang = false;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(r);
    for (const auto& route : routes_) {
      if ((route.method == "*" || route.method == r.method) && route.path == r.path) {
        handler = route.handler;
        hang = route.hang;
        break;
      }
    }
  }
  cv_.notify_all();
  if (hang) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return stopping_.load(); });
    res.status = 503;
    return;
  }
  FakeReply reply;
  if (handler) {
    reply = handler(r);
  } else {
    std::lock_guard lock(mutex_);
    reply = otherwise_;
  }
  res.status = reply.status;
  res.set_content(reply.body, reply.content_type.c_str());
}

std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<RecordedRequest> FakeServer::requests_to(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> out;
  for (const auto& r : requests_) {
    if (r.path == path) out.push_back(r);
  }
  return out;
}

bool FakeServer::wait_for(const std::string& path, std::size_t n) const {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, std::chrono::seconds(10), [&] {
    return std::count_if(requests_.begin(), requests_.end(), [&](const auto& r) { return r.path == path; }) >=
           static_cast<long>(n);
  });
}

void FakeServer::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace sorvek::testing
