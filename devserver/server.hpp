// The stand-in REST server, usable from main() and from tests: construct, start on a loopback
// port (0 picks a free one), stop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "routes.hpp"

namespace sorvek::devserver {

struct DevServerOptions {
  std::string data_path = ":memory:";
  bool fresh = false;
  bool fast_hash = false;                   // cheapest password hashing; tests only
  std::int64_t session_idle_seconds = 600;  // a session unused this long has ended
  // A signed-in window beats every 15 s; one silent this long is gone (closed or cut off while
  // the server was away) and is no longer asked to approve a new sign-in.
  std::int64_t device_timeout_seconds = 60;
  std::string admin_key;  // the key that authorises adding staff accounts
  // The mosque's time zone (an IANA name), whose days date the entries; empty keeps the
  // machine's. It is the process's zone: one stand-in per process.
  std::string time_zone;
  Clock clock;                       // unix seconds; the system clock when empty
  std::function<void()> on_stopped;  // called on the serving thread when it ends
};

// True for the loopback names and addresses this server agrees to listen on.
bool is_loopback_host(const std::string& host);

class DevServer {
 public:
  explicit DevServer(DevServerOptions options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Binds to host:port, serves on a thread of its own and answers the bound port; connections
  // are accepted from the moment it returns. Throws std::runtime_error for a host that is not
  // loopback or a port that cannot be bound.
  int start(const std::string& host, int port);
  // Stops a server started with start() and waits for its thread.
  void stop();

 private:
  int bind(const std::string& host, int port);

  DevServerOptions options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Context> context_;
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> finished_{false};
};

}  // namespace sorvek::devserver
