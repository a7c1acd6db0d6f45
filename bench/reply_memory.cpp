// The host's memory for one large reply: a fake server in this process answers a list page of
// some 30 MB (or the size given), and a child process, the host, takes it through `api_request`
// and through `list_muzakki`, each in a fresh child, the answer written out as the shell writes it
// for the page. The child's peak resident size is reset once the host has answered a small call
// (its threads, its database and its client are up), and the figure is the peak above that,
// beside the body's size.   bench_reply_memory [megabytes]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "bench_payer.h"
#include "ground/json_text.h"
#include "host/host.h"
#include "net/rest.h"
#include "support/fake_server.h"

namespace {

using sorvek::json;

// One payer as a server writes it; a few carry letters outside ASCII, as real names do.
std::string payer(int i) {
  json p = sorvek::bench::bench_payer(i);
  if (i % 500 == 0) p["name"] = "Muzakki Andr\u00e9 " + std::to_string(i);
  return p.dump();
}

// {"data":{"muzakkis":{"items":[...],"meta":{...}}}} of about `bytes`.
std::string page_body(std::size_t bytes, int& payers) {
  std::string items;
  items.reserve(bytes + 4096);
  payers = 0;
  while (items.size() < bytes) {
    if (payers > 0) items += ',';
    items += payer(payers++);
  }
  return R"({"data":{"muzakkis":{"items":[)" + items + R"(],"meta":{"current_page":1,"last_page":1,"total":)" +
         std::to_string(payers) + "}}}}";
}

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.starts_with(prefix)) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// Resets VmHWM to the present VmRSS (Linux 4.0 and later).
bool reset_peak() {
  int fd = ::open("/proc/self/clear_refs", O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return ok;
}

struct Outcome {
  bool ok = false;
  std::string text;  // the answer as the page gets it, or the error
};

// One call answered as the bridge answers it: the value written out on the thread that answers,
// the value gone before the text is handed on.
Outcome call(sorvek::Host& host, const std::string& name, json args) {
  std::mutex m;
  std::condition_variable cv;
  std::optional<Outcome> out;
  host.invoke(name, std::move(args), [&](sorvek::Result<json> r) {
    Outcome o;
    o.ok = r.ok();
    if (o.ok) {
      o.text = sorvek::answer_text(r.value());
    } else {
      o.text = r.error_text();
    }
    r = sorvek::error("");
    std::lock_guard lock(m);
    out.emplace(std::move(o));
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return out.has_value(); });
  return std::move(*out);
}

// The child: a host against the server, a small call, the peak reset, the large call. Writes
// "peak_kb rss_kb answer_bytes" to `fd`.
int run_child(const std::string& base_url, const std::string& command, int fd) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("sorvek-bench-reply-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  sorvek::HostOptions options;
  options.base_url = base_url;
  options.paths = sorvek::AppPaths{dir / "config", dir / "data"};
  auto started = sorvek::Host::start(options);
  if (!started) {
    std::fprintf(stderr, "host failed: %s\n", started.error_text().c_str());
    return 1;
  }
  auto host = std::move(started).value();
  auto args = [&](const std::string& params) -> json {
    if (command == "api_request") return {{"request", {{"method", "GET"}, {"path", "/zakat/muzakki?" + params}}}};
    return {{"params", params}};
  };
  auto small = call(*host, command, args("small=1"));
  if (!small.ok) {
    std::fprintf(stderr, "%s (small): %s\n", command.c_str(), small.text.c_str());
    return 1;
  }
  if (!reset_peak()) {
    std::fprintf(stderr, "cannot reset the peak (/proc/self/clear_refs)\n");
    return 1;
  }
  const long rss = status_kb("VmRSS");
  auto large = call(*host, command, args("page=1"));
  const long peak = status_kb("VmHWM");
  if (!large.ok) {
    std::fprintf(stderr, "%s: %s\n", command.c_str(), large.text.substr(0, 300).c_str());
    return 1;
  }
  host.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  const std::string line = std::to_string(peak) + " " + std::to_string(rss) + " " + std::to_string(large.text.size());
  return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // By default just under the client's bound: the most a reply can cost.
  const double bound = static_cast<double>(sorvek::net::kMaxReplyBytes) / 1048576.0;
  const double megabytes = argc > 1 ? std::atof(argv[1]) : bound * 0.95;
  const auto bytes = static_cast<std::size_t>(megabytes * 1048576.0);
  if (bytes >= sorvek::net::kMaxReplyBytes) {
    std::printf("%.1f MB is past the client's bound of %zu MB: the calls fail as for an unreadable body\n", megabytes,
                sorvek::net::kMaxReplyBytes >> 20);
    return 1;
  }

  // Each child forks before this process has a thread, then waits for the server's address.
  struct Child {
    std::string command;
    pid_t pid;
    int address_w, result_r;
  };
  std::vector<Child> children;
  for (const char* command : {"api_request", "list_muzakki"}) {
    int address[2], result[2];
    if (::pipe(address) != 0 || ::pipe(result) != 0) return 1;
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(address[1]);
      ::close(result[0]);
      char buf[256] = {0};
      const ssize_t n = ::read(address[0], buf, sizeof buf - 1);
      // One child at a time: the next byte says it may start.
      char go = 0;
      if (n <= 0 || ::read(address[0], &go, 1) != 1) ::_exit(1);
      ::_exit(run_child(std::string(buf, static_cast<std::size_t>(n)), command, result[1]));
    }
    ::close(address[0]);
    ::close(result[1]);
    children.push_back({command, pid, address[1], result[0]});
  }

  int payers = 0, few = 0;
  const std::string large = page_body(bytes, payers), small = page_body(2000, few);
  sorvek::testing::FakeServer server;
  server.on("GET", "/api/zakat/muzakki", [&](const sorvek::testing::RecordedRequest& req) {
    const bool is_small = req.target.find("small=1") != std::string::npos;
    // A type the fake server does not compress: brotli over 30 MB would be most of the run.
    return sorvek::testing::FakeReply{200, is_small ? small : large, "application/octet-stream"};
  });
  const std::string base = server.base_url();

  std::printf("reply: %.1f MB, %d payers\n", large.size() / 1048576.0, payers);
  int failed = 0;
  for (auto& c : children) {
    if (::write(c.address_w, base.data(), base.size()) != static_cast<ssize_t>(base.size())) return 1;
    ::usleep(10000);
    if (::write(c.address_w, "g", 1) != 1) return 1;
    ::close(c.address_w);
    char buf[256] = {0};
    std::string line;
    ssize_t n;
    while ((n = ::read(c.result_r, buf, sizeof buf)) > 0) line.append(buf, static_cast<std::size_t>(n));
    ::close(c.result_r);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    long peak = 0, rss = 0;
    std::size_t answer = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line.c_str(), "%ld %ld %zu", &peak, &rss, &answer) != 3) {
      std::printf("%s: failed\n", c.command.c_str());
      ++failed;
      continue;
    }
    const double above = (peak - rss) / 1024.0, body = large.size() / 1048576.0;
    const double ratio = above / body;
    std::printf(
        "%s, the host's peak above its rest: %.0f MB (floor: the body %.1f MB; %.1f x; answer %.1f MB; goal <= 4 x = "
        "%.0f MB) %s\n",
        c.command.c_str(), above, body, ratio, answer / 1048576.0, 4 * body, ratio <= 4.0 ? "OK" : "OVER");
  }
  server.stop();
  return failed ? 1 : 0;
}
