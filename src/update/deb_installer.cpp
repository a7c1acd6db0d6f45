#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "ground/files.h"
#include "update/updater.h"

extern char** environ;

namespace sorvek::update {

namespace {

std::vector<char*> argv_of(std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Runs the program to its end; the answer is its exit status, or the reason it did not start.
Result<int> run_to_end(std::vector<std::string> args) {
  auto argv = argv_of(args);
  pid_t pid = 0;
  int rc =
      files::spawn_with_users_umask([&] { return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); });
  if (rc != 0) return error(std::string(argv[0]) + " could not be started: " + std::strerror(rc));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return error(std::string("waiting for the package installer failed: ") + std::strerror(errno));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return error("the package installer was ended by signal " + std::to_string(WTERMSIG(status)));
}

}  // namespace

std::filesystem::path installed_program_path() { return SORVEK_INSTALLED_PROGRAM; }

DebInstaller::DebInstaller(std::filesystem::path program, std::vector<std::string> args)
    : program_(std::move(program)), args_(std::move(args)) {}

Task<Result<void>> DebInstaller::install(std::filesystem::path package) {
  // apt-get rather than dpkg -i: it also brings in a dependency the new release may have gained.
  // pkexec asks the user to authorise the installation; the installer can take minutes, so it waits
  // on a thread of its own and no runtime worker is held.
  OneShot<Result<int>> done;
  std::thread([done, package] {
    done.set(run_to_end({"/usr/bin/pkexec", "/usr/bin/apt-get", "install", "-y", package.string()}));
  }).detach();
  SORVEK_CO_TRY(status, co_await done.wait());
  if (status == 0) co_return Result<void>();
  if (status == 126 || status == 127) co_return error("the installation of the update was not authorised");
  co_return error("the package installer failed with exit code " + std::to_string(status));
}

void DebInstaller::restart_and_exit() {
  std::vector<std::string> args{program_.string()};
  args.insert(args.end(), args_.begin(), args_.end());
  auto argv = argv_of(args);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // A session of its own, so the new program outlives this one.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc =
      files::spawn_with_users_umask([&] { return posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ); });
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    // The new version is installed either way; the user starts it by hand.
    std::fprintf(stderr, "the updated program could not be started: %s\n", std::strerror(rc));
  }
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace sorvek::update
