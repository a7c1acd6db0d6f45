// The optional ".env" file: looked for in the working folder and its parents, loaded into the
// process environment without overriding what is already set. Every failure is ignored.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvek::shell {

// KEY=VALUE lines; "export " prefixes, comments, blank lines and quoted values are understood.
// A line that is none of these is skipped.
std::vector<std::pair<std::string, std::string>> parse_env_file(std::string_view text);

// The first ".env" in `start` or one of its parents, or an empty path.
std::filesystem::path find_env_file(const std::filesystem::path& start);

void load_env_file(const std::filesystem::path& start);

}  // namespace sorvek::shell
