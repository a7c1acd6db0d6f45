// An in-process REST server on a free loopback port that records every request and answers as the
// test scripts it. A route can also be told never to answer.
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorvek::testing {

struct RecordedRequest {
  std::string method;
  std::string path;                            // without the query
  std::string target;                          // path and query as sent
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  std::string content_type;
  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct FakeReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

class FakeServer {
 public:
  using Handler = std::function<FakeReply(const RecordedRequest&)>;

  FakeServer();
  ~FakeServer();

  // http://127.0.0.1:PORT
  std::string url() const;
  // The base URL the host is given: url() + "/api".
  std::string base_url() const { return url() + "/api"; }

  // Answers requests whose method and path (without query) match; "*" matches any method.
  void on(const std::string& method, const std::string& path, FakeReply reply);
  void on(const std::string& method, const std::string& path, Handler handler);
  // Requests to this path are held until the server stops.
  void hang(const std::string& method, const std::string& path);
  // Anything unscripted answers this (default 404 with an empty JSON object).
  void otherwise(FakeReply reply);

  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(const std::string& path) const;
  std::size_t count(const std::string& path) const { return requests_to(path).size(); }
  // Blocks until `n` requests to `path` have arrived (or 10 s passed); returns whether they did.
  bool wait_for(const std::string& path, std::size_t n = 1) const;
  void clear();
  void stop();

 private:
  struct Route {
    std::string method, path;
    Handler handler;
    bool hang = false;
  };
  void handle(const httplib::Request& req, httplib::Response& res);

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable cv_;
  std::vector<Route> routes_;
  FakeReply otherwise_{404, "{}", "application/json"};
  std::vector<RecordedRequest> requests_;
  std::atomic<bool> stopping_{false};
};

}  // namespace sorvek::testing
