// The shared task runtime: every command and background loop is a coroutine on one asio
// io_context served by a few worker threads. Waiting (for the network, a dialog, a timer) suspends
// the coroutine and holds no thread.
#pragma once

#include <asio.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorvek {

template <class T = void>
using Task = asio::awaitable<T>;

class Runtime {
 public:
  explicit Runtime(unsigned threads = 4);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  asio::io_context::executor_type executor() { return io_.get_executor(); }

  // Starts a detached task. An exception that escapes it is written to stderr and dropped.
  void spawn(Task<void> task);

  // Runs a plain function on a worker thread.
  void post(std::function<void()> fn);

  // Stops the workers and joins them. Called by the destructor.
  void stop();

  // After `stop`: runs what is still queued on the calling thread until nothing is ready. Tasks
  // whose waits were abandoned at shutdown unwind here, so they release the handles they hold.
  void drain();

 private:
  asio::io_context io_;
  asio::executor_work_guard<asio::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
  std::once_flag stopped_;
};

// The waits of the background loops go through a Clock so tests can drive them pass by pass.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Task<void> sleep_for(std::chrono::milliseconds duration) = 0;
  // Called once when the host stops: a clock that keeps sleepers outside the runtime drops them
  // here (and every later one), so the sleeping tasks are abandoned instead of kept alive.
  virtual void shutdown() {}
};

class SteadyClock final : public Clock {
 public:
  Task<void> sleep_for(std::chrono::milliseconds duration) override;
};

// A value that some other thread (the GTK main loop, the network thread) delivers once, awaited
// by a task. Fulfilling it resumes the waiting task on its own executor.
template <class T>
class OneShot {
 public:
  OneShot() : state_(std::make_shared<State>()) {}

  void set(T value) const {
    std::function<void(T)> waiter;
    {
      std::lock_guard lock(state_->mutex);
      if (state_->value || state_->delivered) return;
      if (state_->waiter) {
        waiter = std::move(state_->waiter);
        state_->delivered = true;
      } else {
        state_->value = std::move(value);
        return;
      }
    }
    waiter(std::move(value));
  }

  Task<T> wait() const {
    auto state = state_;
    // Named, not a temporary: GCC 12 destroys a temporary initiation inside co_await twice, which
    // here dropped one reference to the state too many.
    auto initiation = [state](auto handler) {
      auto shared = std::make_shared<decltype(handler)>(std::move(handler));
      auto resume = [shared](T value) {
        auto ex = asio::get_associated_executor(*shared);
        asio::post(ex, [shared, value = std::move(value)]() mutable { (*shared)(std::move(value)); });
      };
      std::unique_lock lock(state->mutex);
      if (state->value) {
        T value = std::move(*state->value);
        state->value.reset();
        state->delivered = true;
        lock.unlock();
        resume(std::move(value));
      } else {
        state->waiter = resume;
      }
    };
    co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(T)>(initiation, asio::use_awaitable);
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    std::function<void(T)> waiter;
    bool delivered = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace sorvek
