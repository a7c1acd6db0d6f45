// The command registry: routes every front-end call by exact name to its handler, decodes the
// arguments and answers with a JSON value or a CommandError text. Task commands run on the shared
// runtime and answer when they end; inline commands answer before `handle` returns. A task command
// may also answer from memory: when what it needs is held already, the call is answered on the
// calling thread before `handle` returns, with no trip to the workers and back.
//
// A call answers exactly once, through its respond function, with a JSON value or a CommandError.
// A command that throws answers with the exception's text ("command failed" for anything that is
// not a std::exception); no exception crosses the registry. Arguments are read with Args ("invalid
// args `{key}` for command `{name}`: ..."). An unknown name is not handled (`handle` answers false),
// and the caller answers "Command {name} not found". A memory answer never waits, locks across I/O
// or touches a file or the network; when memory does not hold the answer the task runs as usual.
#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ground/app.h"
#include "ground/result.h"
#include "ground/runtime.h"
#include "ground/serde.h"

namespace sorvek {

using json = nlohmann::json;

class CommandRegistry {
 public:
  using Respond = std::function<void(Result<json>)>;
  using TaskCommand = std::function<Task<Result<json>>(ShellHandle app, json args)>;
  using InlineCommand = std::function<Result<json>(const json& args)>;
  // Runs on the calling thread (in the program, the window's main thread), so it must not wait,
  // take a lock that is held across I/O, nor touch a file or the network. It gives the answer when
  // memory holds what the task would compute, else nothing, and then the task runs as usual.
  using MemoryAnswer = std::function<std::optional<Result<json>>(const ShellHandle& app, const json& args)>;

  void add(std::string name, TaskCommand command);
  void add(std::string name, TaskCommand command, MemoryAnswer from_memory);
  void add_inline(std::string name, InlineCommand command);

  // Returns false, and drops the call, when no command has exactly this name. Otherwise the call is
  // answered through `respond` exactly once (possibly on another thread, after this returns).
  bool handle(const ShellHandle& app, const std::string& name, json args, Respond respond) const;

  bool contains(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  struct Entry {
    TaskCommand task;
    InlineCommand inline_command;
    MemoryAnswer from_memory;
  };
  std::map<std::string, Entry, std::less<>> entries_;
};

// Decodes the front end's named arguments of one command, with the registry's error texts.
class Args {
 public:
  Args(std::string command, const json& object) : command_(std::move(command)), object_(object) {}

  Result<std::string> text(const std::string& key) const;
  Result<json> any(const std::string& key) const;
  template <class T>
  Result<T> record(const std::string& key, Result<T> (*read)(const json&)) const {
    auto r = read(*SORVEK_TRY(lookup(key)));
    if (!r) return wrap(key, r.error_text());
    return r;
  }

  const std::string& command() const { return command_; }

 private:
  Result<const json*> lookup(const std::string& key) const;
  CommandError wrap(const std::string& key, const std::string& message) const;

  std::string command_;
  const json& object_;
};

// Builds the registry with every command of every module.
CommandRegistry build_command_registry();

}  // namespace sorvek
