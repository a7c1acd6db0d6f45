// sorvek-devserver: the stand-in REST server for running and testing Sorvek on this machine.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "server.hpp"

namespace {

constexpr const char* kUsage =
    "usage: sorvek-devserver [--host HOST] [--port PORT] [--data FILE] [--fresh]\n"
    "                        [--admin-key KEY] [--device-timeout SECONDS]\n"
    "                        [--time-zone ZONE] [--fast-hash]\n"
    "\n"
    "  --host HOST   loopback address to listen on (default 127.0.0.1)\n"
    "  --port PORT   port to listen on, 0 for any free one (default 18080)\n"
    "  --data FILE   SQLite file holding the state (default\n"
    "                $XDG_DATA_HOME/sorvek-devserver/devserver.db)\n"
    "  --fresh       drop the stored state and seed the demo data again\n"
    "  --admin-key KEY\n"
    "                the key that authorises adding staff accounts (default\n"
    "                $SORVEK_DEVSERVER_ADMIN_KEY, else the demo key kunci-admin-demo)\n"
    "  --device-timeout SECONDS\n"
    "                a signed-in window silent this long (it beats every 15 s) is\n"
    "                no longer asked to approve a new sign-in (default 60)\n"
    "  --time-zone ZONE\n"
    "                the mosque's time zone (an IANA name such as Asia/Jakarta),\n"
    "                whose days date the entries, reports and dashboard (default\n"
    "                the machine's zone)\n"
    "  --fast-hash   cheapest password hashing (tests only)\n";

std::string default_data_path() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".";
  }
  return base + "/sorvek-devserver/devserver.db";
}

bool parse_seconds(const char* text, std::int64_t& seconds) {
  char* end = nullptr;
  long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > 86400) return false;
  seconds = value;
  return true;
}

bool parse_port(const char* text, int& port) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 65535) return false;
  port = static_cast<int>(value);
  return true;
}

// The stand-in's demo key, listed in README.md beside the demo accounts. It belongs to this
// server only: the desktop program holds no key, its user types it.
constexpr const char* kDemoAdminKey = "kunci-admin-demo";

std::string default_admin_key() {
  const char* set = std::getenv("SORVEK_DEVSERVER_ADMIN_KEY");
  return set && *set ? set : kDemoAdminKey;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 18080;
  sorvek::devserver::DevServerOptions options;
  options.data_path = default_data_path();
  options.admin_key = default_admin_key();

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--host" && has_value) {
      host = argv[++i];
    } else if (arg == "--port" && has_value) {
      if (!parse_port(argv[++i], port)) {
        std::fprintf(stderr, "sorvek-devserver: bad port %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--data" && has_value) {
      options.data_path = argv[++i];
    } else if (arg == "--admin-key" && has_value) {
      options.admin_key = argv[++i];
      if (options.admin_key.empty()) {
        std::fprintf(stderr, "sorvek-devserver: the admin key must not be empty\n");
        return 2;
      }
    } else if (arg == "--device-timeout" && has_value) {
      if (!parse_seconds(argv[++i], options.device_timeout_seconds)) {
        std::fprintf(stderr, "sorvek-devserver: bad device time-out %s (whole seconds, 1 to 86400)\n", argv[i]);
        return 2;
      }
    } else if (arg == "--time-zone" && has_value) {
      options.time_zone = argv[++i];
      if (options.time_zone.empty()) {
        std::fprintf(stderr, "sorvek-devserver: the time zone must not be empty\n");
        return 2;
      }
    } else if (arg == "--fresh") {
      options.fresh = true;
    } else if (arg == "--fast-hash") {
      options.fast_hash = true;
    } else {
      std::fprintf(stderr, "sorvek-devserver: unknown or incomplete option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }

  // Signals are taken by sigwait below, on this thread only: block them before any other thread
  // exists so that every thread inherits the mask. A shell starting us in the background may
  // have set SIGINT to be ignored; take it back so that Ctrl-C always stops the server.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  try {
    // A server thread that ends by itself wakes the wait below like a signal would.
    options.on_stopped = [] { kill(getpid(), SIGTERM); };
    sorvek::devserver::DevServer server(std::move(options));
    int bound = server.start(host, port);
    std::printf("listening on http://%s:%d\n", host.c_str(), bound);
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorvek-devserver: %s\n", e.what());
    return 1;
  }
  return 0;
}
