// The program's entry point and start-up: environment file, the rendering plan, the host core and
// its services, the application context built on its own thread, the host started beside GTK's
// settings, then the window and the GTK main loop.
#include <pthread.h>
#include "events/events.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "ground/files.h"
#include "host/host.h"
#include "shell/embedded.h"
#include "shell/env_file.h"
#include "shell/gtk/dialogs.h"
#include "shell/gtk/memory_pressure.h"
#include "shell/gtk/shell.h"
#include "shell/render_plan.h"

namespace sorvek::shell {

namespace {

constexpr std::size_t context_stack_size = std::size_t{8} * 1024 * 1024;
constexpr int failure_exit = 101;

// Host events reach the windows through here; they hop to the main thread first.
class WindowEventSink final : public EventSink {
 public:
  void attach(Shell* shell) { shell_.store(shell); }
  void emit(const std::string& event, const json& payload) override {
    run_on_main([this, event, payload] {
      if (Shell* shell = shell_.load()) shell->deliver_event(event, payload);
    });
  }

 private:
  std::atomic<Shell*> shell_{nullptr};
};

struct ContextThread {
  FrontendAssetTable assets;
  std::optional<AppContext> context;
  std::string failure;
};

void* create_app_context_on_thread(void* data) {
  auto* job = static_cast<ContextThread*>(data);
  try {
    job->context.emplace(build_app_context(std::move(job->assets)));
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

// Builds the context on a named thread with an 8 MiB stack and waits for it.
AppContext build_context_on_thread() {
  ContextThread job{FrontendAssetTable(embedded_frontend()), std::nullopt, {}};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, context_stack_size);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, create_app_context_on_thread, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(rc));
    std::exit(failure_exit);
  }
  pthread_setname_np(thread, "sorvek-context");
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::fprintf(stderr, "the generated application context failed during creation: %s\n", job.failure.c_str());
    std::exit(failure_exit);
  }
  return std::move(*job.context);
}

// The desktop may ask every GTK program for a dark variant; the window starts light regardless.
void drop_forced_dark_variant() {
  const char* theme = std::getenv("GTK_THEME");
  if (!theme) return;
  std::string value = theme;
  if (auto colon = value.find(':'); colon != std::string::npos) {
    value.resize(colon);
    ::setenv("GTK_THEME", value.c_str(), 1);
  }
}

}  // namespace

int run_host(int argc, char** argv) {
  // Before any thread or file: what the program and its web view make is its user's alone.
  files::keep_new_files_private();
  std::error_code ec;
  load_env_file(std::filesystem::current_path(ec));

  ShellOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automation = true;
  }
  drop_forced_dark_variant();
  // GTK and WebKit read their drawing switches once, as they start.
  apply_render_plan();
  apply_web_process_collector();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running application: cannot open the display\n");
    return failure_exit;
  }

  auto events = std::make_shared<WindowEventSink>();
  auto dialogs = std::make_shared<GtkDialogs>();
  AppContext context = build_context_on_thread();

  HostOptions host_options;
  host_options.paths = AppPaths::from_environment(context.config.identifier);
  host_options.events = events;
  host_options.dialogs = dialogs;
  // The host's start (its runtime, the REST client, the cache database with its check and its
  // migrations) needs no display, and the window needs the desktop's settings and theme, which
  // GTK loads on first use: the two run side by side, and the window is made once both are done,
  // so a host that cannot start still ends the program before any window shows. (The result is
  // held on the heap: moved through std::optional or std::async, GCC 12 warns wrongly at -O3.)
  std::unique_ptr<Result<std::unique_ptr<Host>>> started;
  std::exception_ptr start_failure;
  std::thread starter([&] {
    try {
      started = std::make_unique<Result<std::unique_ptr<Host>>>(Host::start(std::move(host_options)));
    } catch (...) {
      start_failure = std::current_exception();
    }
  });
  gtk_settings_get_default();
  starter.join();
  if (start_failure) std::rethrow_exception(start_failure);
  auto& host = *started;
  if (!host) {
    std::fprintf(stderr, "error while running application: %s\n", host.error_text().c_str());
    return failure_exit;
  }

  auto shell = std::make_unique<Shell>(std::move(context), std::move(host).value(), dialogs, options);
  events->attach(shell.get());
  Shell* running = shell.get();
  run_on_main([running] {
    running->create_window();
    // Setup hook: the offline-queue replay loop runs from here for the life of the process.
    running->app().spawn_task(events::offline_sync_loop(running->app()));
  });
  gtk_main();
  // Local storage (the theme choice among it) reaches the disk only when the web context lets go
  // of its data store; leaving before that loses what the page wrote in its last moments.
  shell->release_web_context();
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }

  // The window is gone: the application ends. Background tasks are never joined (a request with no
  // time-out may still be waiting), so the process leaves without tearing them down.
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace sorvek::shell

int main(int argc, char** argv) { return sorvek::shell::run_host(argc, argv); }
