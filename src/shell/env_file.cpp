/*
 * Finds the nearest .env file, parses it and puts its pairs into the process environment.
 * load_env_file ties the steps together: find_env_file climbs from the start folder, and
 * parse_env_file turns the text into pairs in file order. setenv can clash with other threads
 * reading the environment, so loading belongs before they start.
 */
#include "shell/env_file.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sorvek::shell {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool valid_key(std::string_view key) {
  if (key.empty() || std::isdigit(static_cast<unsigned char>(key[0]))) return false;
  for (char c : key) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.') return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_env_file(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream lines{std::string(text)};
  for (std::string raw; std::getline(lines, raw);) {
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (line.starts_with("export ")) line = trim(line.substr(7));
    // The first "=" splits, so "A=b=c" gives A the value "b=c".
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    if (!valid_key(key)) continue;
    std::string parsed;
    if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
      char quote = value.front();
      std::size_t close = 1;
      while (close < value.size() && value[close] != quote) close += (quote == '"' && value[close] == '\\') ? 2 : 1;
      // Without a closing quote the line is skipped. The test is >= because stepping over a final
      // backslash can land one past the end.
      if (close >= value.size()) continue;
      std::string_view inner = value.substr(1, close - 1);
      if (quote == '"') {
        for (std::size_t i = 0; i < inner.size(); ++i) {
          if (inner[i] == '\\' && i + 1 < inner.size()) {
            char n = inner[++i];
            // An escaped n or t becomes a newline or a tab; any other escaped character stands for
            // itself, so \" gives a quote.
            parsed += n == 'n' ? '\n' : n == 't' ? '\t' : n;
          } else {
            parsed += inner[i];
          }
        }
      } else {
        parsed = std::string(inner);
      }
    } else {
      // An unquoted value ends at a comment that follows white space.
      auto hash = value.find(" #");
      // Without a comment hash is npos and the whole value is kept; "a#b #c" gives "a#b".
      parsed = std::string(trim(value.substr(0, hash)));
    }
    out.emplace_back(std::string(key), std::move(parsed));
  }
  return out;
}

std::filesystem::path find_env_file(const std::filesystem::path& start) {
  std::error_code ec;
  for (auto dir = start; !dir.empty(); dir = dir.parent_path()) {
    auto candidate = dir / ".env";
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    // The root is its own parent, so without this the walk would never end.
    if (dir == dir.parent_path()) break;
  }
  return {};
}

void load_env_file(const std::filesystem::path& start) {
  auto path = find_env_file(start);
  if (path.empty()) return;
  std::ifstream in(path);
  if (!in) return;
  std::ostringstream text;
  text << in.rdbuf();
  // A key given twice keeps its first value, since the later setenv does not overwrite it.
  for (const auto& [key, value] : parse_env_file(text.str())) {
    ::setenv(key.c_str(), value.c_str(), /*overwrite=*/0);
  }
}

}  // namespace sorvek::shell
