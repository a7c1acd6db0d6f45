# Sourced by the project's scripts. Puts the project's own Node.js, which scripts/setup installs into
# .tools/node when the system's is missing or too old for the front end's tools, ahead of the system's.
sorvek_node_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.tools/node/bin"
if [ -x "$sorvek_node_bin/node" ]; then
  case ":$PATH:" in
    *":$sorvek_node_bin:"*) ;;
    *) export PATH="$sorvek_node_bin:$PATH" ;;
  esac
fi
unset sorvek_node_bin

# True when `node` on PATH can run the front end's tools (Vite and jsdom: ^20.19 || >=22.13).
sorvek_node_ok() {
  local v major minor
  v=$(node --version 2>/dev/null) || return 1
  v=${v#v}
  major=${v%%.*}
  minor=${v#*.}
  minor=${minor%%.*}
  [[ "$major" =~ ^[0-9]+$ && "$minor" =~ ^[0-9]+$ ]] || return 1
  { [ "$major" -eq 20 ] && [ "$minor" -ge 19 ]; } ||
    { [ "$major" -eq 22 ] && [ "$minor" -ge 13 ]; } ||
    [ "$major" -ge 24 ]
}
