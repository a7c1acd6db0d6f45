/*
 * Runs coroutines and plain functions on a fixed set of threads sharing one io_context. The work
 * guard keeps idle threads inside run() until stop, and drain then uses the calling thread for
 * handlers left in the queue.
 */
#include "ground/runtime.h"

#include <cstdio>
#include <exception>

namespace sorvek {

Runtime::Runtime(unsigned threads) : work_(asio::make_work_guard(io_)) {
  if (threads == 0) threads = 1;
  threads_.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { io_.run(); });
  }
}

Runtime::~Runtime() { stop(); }

void Runtime::stop() {
  // Must not be called from a worker, which would have to join itself.
  std::call_once(stopped_, [this] {
    work_.reset();
    io_.stop();
    for (auto& t : threads_) {
      if (t.joinable()) t.join();
    }
  });
}

void Runtime::spawn(Task<void> task) {
  asio::co_spawn(io_, std::move(task), [](std::exception_ptr e) {
    if (!e) return;
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      std::fprintf(stderr, "task failed: %s\n", ex.what());
    } catch (...) {
      std::fprintf(stderr, "task failed\n");
    }
  });
}

void Runtime::drain() {
  stop();
  // A stopped context runs nothing until restarted, so poll would return at once without this.
  io_.restart();
  io_.poll();
}

void Runtime::post(std::function<void()> fn) { asio::post(io_, std::move(fn)); }

Task<void> SteadyClock::sleep_for(std::chrono::milliseconds duration) {
  asio::steady_timer timer(co_await asio::this_coro::executor, duration);
  co_await timer.async_wait(asio::use_awaitable);
}

}  // namespace sorvek
