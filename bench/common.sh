# shellcheck shell=bash
# Sourced by the window benchmarks' run scripts: the build folder argument and the helper programs
# compiled into it.
#   bench_build_dir "$@"; shift "$bench_shift"   sets $build (default build) and checks its program
#   bench_compile NAME SOURCE PKG...             compiles SOURCE to $build/bench/NAME when it is newer
bench_build_dir() {
  build="build"
  bench_shift=0
  if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build="$1"
    bench_shift=1
  fi
  build="$(cd "$build" && pwd)"
  program="$build/src/shell/sorvek"
  if [ ! -x "$program" ]; then
    echo "bench: $program is missing; build first (cmake --build $build)" >&2
    exit 1
  fi
}

bench_compile() {
  local name="$1" source="$2"
  shift 2
  local out="$build/bench/$name"
  mkdir -p "$(dirname "$out")"
  if [ ! -x "$out" ] || [ "$source" -nt "$out" ]; then
    # shellcheck disable=SC2046
    cc -std=c11 -O2 -Wall -Wextra -Werror "$source" -o "$out" $(pkg-config --cflags --libs "$@")
  fi
  echo "$out"
}
