#!/usr/bin/env bash
# Soak test: the autoplay bot plays every level in a loop, headless, until an hour of game time has
# gone by (whole loops), all runs sharing one preferences folder, in a sanitizer build so that a
# leak or a memory error fails the run.
#
#   tools/soak.sh [--game-seconds N] [--build DIR] [--levels "1 2 ..."]
#
#   --game-seconds N  game time to play, summed over the runs (default 3600); at least two loops run
#   --build DIR       the build folder whose hollowhouse plays (default build/asan; configured and
#                     built with the asan preset when it has no hollowhouse yet)
#   --levels LIST     the levels of a loop (default every scenes/<n>.json, 1 to 15)
#
# It stops after the first loop with a failed run and fails (exit status 1) when a run crashes, is stopped by a sanitizer or reports a leak, when a
# level's peak resident memory in a later loop is more than 5% above its first loop's, or when the
# preferences afterwards are damaged or lost progress. Prints one JSON line per run and a summary;
# each run's error output is kept in build/soak/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

game_seconds=3600
build="$root/build/asan"
levels=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --game-seconds) game_seconds="${2:?--game-seconds needs a number}"; shift 2 ;;
    --build) build="$(cd "${2:?--build needs a folder}" && pwd)"; shift 2 ;;
    --levels) levels="${2:?--levels needs a list}"; shift 2 ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "soak.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
if [[ -z "$levels" ]]; then
  for n in $(seq 1 15); do [[ -f "scenes/$n.json" ]] && levels+="$n "; done
fi
if [[ -z "$levels" ]]; then
  echo "soak.sh: no levels (scenes/<n>.json) to play" >&2
  exit 2
fi
if [[ ! -x "$build/hollowhouse" ]]; then
  if [[ "$build" != "$root/build/asan" ]]; then
    echo "soak.sh: no hollowhouse in $build" >&2
    exit 2
  fi
  tools/deps.sh
  cmake --preset asan >/dev/null
  cmake --build --preset asan --target hollowhouse
fi

logs="$root/build/soak"
rm -rf "$logs"
mkdir -p "$logs"
prefs="$logs/prefs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp}"

python3 - "$build/hollowhouse" "$prefs" "$logs" "$game_seconds" $levels <<'EOF'
import json, os, subprocess, sys, time

binary, prefs, logs, game_seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
levels = sys.argv[5:]
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                   "SUMMARY: UndefinedBehaviorSanitizer")
# No run reaches outside the machine: the switch page is asked of a closed local port.
OFFLINE = ["--switch-url", "http://127.0.0.1:9/switch"]
GROWTH_LIMIT = 1.05  # a level's peak resident memory in later loops, against its first loop's

def run(level, loop):
    err_path = os.path.join(logs, f"loop{loop}-level{level}.stderr")
    with open(err_path, "wb") as err:
        start = time.monotonic()
        child = subprocess.Popen([binary, "--headless", "--autoplay", "--scene", level, "--prefs", prefs] + OFFLINE,
                                 stdout=subprocess.PIPE, stderr=err)
        out = child.stdout.read().decode("utf-8", "replace")
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    text = open(err_path, "rb").read().decode("utf-8", "replace")
    outcome = None
    for line in out.splitlines():
        try:
            outcome = json.loads(line)
        except ValueError:
            pass
    problems = []
    if child.returncode < 0:
        problems.append(f"died of signal {-child.returncode}")
    elif child.returncode not in (0, 1):
        problems.append(f"exit status {child.returncode}")
    for mark in SANITIZER_MARKS:
        if mark in text:
            problems.append(f"sanitizer report ({mark.strip()})")
            break
    if outcome is None:
        problems.append("no outcome line")
    return {"loop": loop, "level": level, "exit": child.returncode,
            "won": bool(outcome and outcome.get("won")), "game_seconds": outcome.get("seconds", 0.0) if outcome else 0.0,
            "attempts": outcome.get("attempts") if outcome else None,
            "peak_rss_mb": round(usage.ru_maxrss / 1024.0, 1), "wall_s": round(wall, 1),
            "problems": problems, "stderr": err_path}

runs, played, loop = [], 0.0, 0
while loop < 2 or played < game_seconds:
    loop += 1
    before = played
    for level in levels:
        r = run(level, loop)
        played += r["game_seconds"]
        runs.append(r)
        print(json.dumps(r), flush=True)
    # A loop with a failed run, or one that played no game time, says all a longer soak would.
    if any(r["problems"] for r in runs) or played == before:
        break

failures = [f"loop {r['loop']} level {r['level']}: {p}" for r in runs for p in r["problems"]]
first = {r["level"]: r["peak_rss_mb"] for r in runs if r["loop"] == 1}
worst_growth = 1.0
for r in runs:
    if r["loop"] > 1 and first.get(r["level"]):
        growth = r["peak_rss_mb"] / first[r["level"]]
        worst_growth = max(worst_growth, growth)
        if growth > GROWTH_LIMIT:
            failures.append(f"loop {r['loop']} level {r['level']}: {r['peak_rss_mb']} MB against "
                            f"{first[r['level']]} MB in the first loop")

# The preferences afterwards, read by the game's own store through its automation protocol.
won = [int(r["level"]) for r in runs if r["won"]]
probe = subprocess.run([binary, "--headless", "--automation", "--prefs", prefs] + OFFLINE, input=
                       '{"op": "pref_get", "key": "CompletedLevels"}\n{"op": "quit"}\n',
                       capture_output=True, text=True)
completed = None
try:
    completed = json.loads(probe.stdout.splitlines()[0])["int"]
except (ValueError, IndexError, KeyError):
    failures.append("the preferences could not be read back: " + probe.stdout[:200] + probe.stderr[-400:])
if completed is not None and won and completed < max(won):
    failures.append(f"CompletedLevels is {completed}, but level {max(won)} was won")
damaged = [n for n in os.listdir(prefs) if ".damaged-" in n] if os.path.isdir(prefs) else []
if damaged:
    failures.append("the preferences file was found damaged: " + ", ".join(damaged))
if "damaged" in probe.stderr:
    failures.append("the preferences file reads as damaged: " + probe.stderr[-300:])

summary = {"soak": "summary", "loops": loop, "runs": len(runs), "game_seconds": round(played, 1),
           "levels_won": sorted(set(won), key=int) if won else [], "completed_levels": completed,
           "worst_rss_growth": round(worst_growth, 3), "max_peak_rss_mb": max(r["peak_rss_mb"] for r in runs),
           "failures": failures}
print(json.dumps(summary), flush=True)
sys.exit(1 if failures else 0)
EOF
