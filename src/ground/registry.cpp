/*
 * Keeps one entry per command name and turns each call into one respond call. handle picks the
 * path: an inline command runs at once, a memory answer is tried next, and otherwise run_task is
 * spawned with its own copies of what it needs. Exceptions from a command become error results on
 * each path, except that one from a memory answer falls through to the task. Args then gives
 * handlers checked access to the named arguments.
 */
#include "ground/registry.h"

#include <exception>

namespace sorvek {

void CommandRegistry::add(std::string name, TaskCommand command) {
  // Adding a name again replaces its whole entry, including an earlier memory answer or inline
  // command.
  entries_[std::move(name)] = Entry{std::move(command), nullptr, nullptr};
}

void CommandRegistry::add(std::string name, TaskCommand command, MemoryAnswer from_memory) {
  entries_[std::move(name)] = Entry{std::move(command), nullptr, std::move(from_memory)};
}

void CommandRegistry::add_inline(std::string name, InlineCommand command) {
  entries_[std::move(name)] = Entry{nullptr, std::move(command), nullptr};
}

bool CommandRegistry::contains(const std::string& name) const { return entries_.count(name) > 0; }

std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : entries_) out.push_back(name);
  return out;
}

namespace {
Task<void> run_task(CommandRegistry::TaskCommand command, ShellHandle app, json args,
                    CommandRegistry::Respond respond) {
  std::optional<Result<json>> result;
  try {
    result.emplace(co_await command(app, std::move(args)));
  } catch (const std::exception& e) {
    result.emplace(error(e.what()));
  } catch (...) {
    result.emplace(error("command failed"));
  }
  // Outside the try block, so an exception thrown by respond itself is not taken for a failed
  // command and answered a second time.
  respond(std::move(*result));
}
}  // namespace

bool CommandRegistry::handle(const ShellHandle& app, const std::string& name, json args, Respond respond) const {
  auto it = entries_.find(name);
  if (it == entries_.end()) return false;
  // Handlers can count on an object: null, an array or a scalar becomes {}, and a required key is
  // then reported as missing.
  if (!args.is_object()) args = json::object();
  const Entry& entry = it->second;
  if (entry.inline_command) {
    // This initial error is the answer left standing when something other than a std::exception is
    // thrown.
    Result<json> result = error("command failed");
    try {
      result = entry.inline_command(args);
    } catch (const std::exception& e) {
      result = error(e.what());
    } catch (...) {
    }
    respond(std::move(result));
    return true;
  }
  if (entry.from_memory) {
    std::optional<Result<json>> at_once;
    try {
      at_once = entry.from_memory(app, args);
    } catch (...) {
      at_once.reset();  // the task answers, with its own texts
    }
    if (at_once) {
      respond(std::move(*at_once));
      return true;
    }
  }
  app.spawn_task(run_task(entry.task, app, std::move(args), std::move(respond)));
  return true;
}

Result<const json*> Args::lookup(const std::string& key) const {
  if (object_.is_object()) {
    auto it = object_.find(key);
    // Points into the JSON that Args refers to, so it is valid only while that object lives
    // unchanged.
    if (it != object_.end()) return &*it;
  }
  return wrap(key, "command " + command_ + " missing required key " + key);
}

CommandError Args::wrap(const std::string& key, const std::string& message) const {
  return error("invalid args `" + key + "` for command `" + command_ + "`: " + message);
}

Result<std::string> Args::text(const std::string& key) const {
  const json* v = SORVEK_TRY(lookup(key));
  if (!v->is_string()) return wrap(key, serde::invalid_type(*v, "a string").text);
  return v->get<std::string>();
}

Result<json> Args::any(const std::string& key) const { return *SORVEK_TRY(lookup(key)); }

}  // namespace sorvek
