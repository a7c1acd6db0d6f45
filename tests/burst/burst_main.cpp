// The program the kill test starts and kills: a host core in the folders of its environment that
// lists payers (each page written to the cache) and replays the offline queue as fast as it can,
// until it is killed. Its one argument is the REST base URL.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "events/events.h"
#include "host/host.h"
#include "support/host_fixture.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto clock = std::make_shared<sorvek::testing::ManualClock>();
  sorvek::HostOptions options;
  options.base_url = argv[1];
  options.paths = sorvek::AppPaths::from_environment(sorvek::kAppIdentifier);
  options.events = std::make_shared<sorvek::testing::RecordingSink>();
  options.clock = clock;
  auto started = sorvek::Host::start(options);
  if (!started) {
    std::fprintf(stderr, "burst: %s\n", started.error_text().c_str());
    return 1;
  }
  auto host = std::move(started).value();
  host->app().spawn_task(sorvek::events::offline_sync_loop(host->app()));
  for (;;) {
    // One replay pass in the background, one page written in the foreground.
    clock->advance(10s);
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    host->invoke("list_muzakki", {{"params", ""}}, [&](const sorvek::Result<sorvek::json>&) {
      std::lock_guard lock(mutex);
      done = true;
      cv.notify_one();
    });
    std::unique_lock lock(mutex);
    cv.wait_for(lock, 10s, [&] { return done; });
  }
}
