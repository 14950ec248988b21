#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz/ with clang (address and undefined-behaviour
# sanitizers, the engine and the game instrumented for coverage) and runs each for a bounded time.
#
#   tools/fuzz.sh [--seconds N] [--build-only] [target...]
#
# Targets are the fuzz_<target>.cpp files: scene, prefs, settings, automation, switchpage, jsondoc;
# all of them when none is named. Each run starts from the seeds in tests/fuzz/corpus/<target>/ and
# keeps what it finds in build/fuzz/corpus/<target>/ (outside the repository's files). A crash, a
# leak, a failed check or a hang stops that target and leaves its input in build/fuzz/crashes/;
# replay it with build/fuzz/tests/fuzz/fuzz_<target> FILE. The exit status is 1 if any target
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=60
build_only=0
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [[ ! "$seconds" =~ ^[0-9]+$ || "$seconds" -lt 1 ]]; then
  echo "fuzz.sh: --seconds needs a whole number of 1 or more" >&2
  exit 2
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  for src in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    targets+=("${name#fuzz_}")
  done
fi
for t in "${targets[@]}"; do
  if [[ ! -f "tests/fuzz/fuzz_$t.cpp" ]]; then
    echo "fuzz.sh: no target \"$t\" (tests/fuzz/fuzz_$t.cpp)" >&2
    exit 2
  fi
done

tools/deps.sh --fuzz

build="$root/build/fuzz"
# fuzzer-no-link: coverage hooks in every object; the fuzzer's own main is linked only into the
# fuzz programs (tests/fuzz/CMakeLists.txt). Any report stops the run, so libFuzzer keeps the input.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1 -O1"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DHH_BUILD_FUZZ=ON -DHH_BUILD_TESTS=OFF -DHH_BUILD_BENCH=OFF -DHH_SANITIZE=OFF -DHH_WERROR=OFF >/dev/null
programs=()
for t in "${targets[@]}"; do programs+=("fuzz_$t"); done
cmake --build "$build" --target "${programs[@]}" -- -j "$(nproc)"
if [[ $build_only -eq 1 ]]; then exit 0; fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"
mkdir -p "$build/crashes"
failed=()
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  seeds="$root/tests/fuzz/corpus/$t"
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -print_final_stats=1
        -artifact_prefix="$build/crashes/$t-")
  [[ -f "$root/tests/fuzz/$t.dict" ]] && args+=(-dict="$root/tests/fuzz/$t.dict")
  dirs=("$work")
  [[ -d "$seeds" ]] && dirs+=("$seeds")
  echo "== fuzz_$t for ${seconds} s"
  log="$build/fuzz_$t.log"
  if (cd "$build" && "$build/tests/fuzz/fuzz_$t" "${args[@]}" "${dirs[@]}") >"$log" 2>&1; then
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$log" | tr '\n' ' ' || true
    echo
  else
    failed+=("$t")
    tail -n 60 "$log"
    echo "fuzz_$t FAILED; its full output is in $log, the input in $build/crashes/" >&2
  fi
done
if [[ ${#failed[@]} -gt 0 ]]; then
  echo "fuzz.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz.sh: ${#targets[@]} target(s) ran ${seconds} s each without a finding"
