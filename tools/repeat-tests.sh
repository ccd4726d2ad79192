#!/usr/bin/env bash
# Runs the test binaries N times each the way CI runs them once (CTest in the build folder, under the same
# xvfb-run, Mesa's software GL, several binaries at once), then prints every test that failed in any round
# with how many rounds it failed in. A test that fails one run in ten fails CI every few submissions: this
# finds it before CI does.
#
#   tools/repeat-tests.sh [REGEX] [N]
#
# REGEX picks tests by "area/Suite.Test" (grep -E): 'DeviceTest\.' picks one fixture, '^platform/' a whole
# binary, 'ReadBack$' tests by name; empty (the default) picks every test. Only binaries holding a picked
# test run, and only the picked tests. N is the number of rounds (default 10); each round is one CTest run
# of the picked binaries under a fresh virtual X server, as in CI.
#
# KORVANE_BUILD: the build folder (default: build/ beside tools/). KORVANE_TEST_JOBS: binaries at once
# (CTest -j; default: the number of cores, as CI). Each run keeps its rounds' logs in a folder of its own
# under <build>/Testing/repeat/.
# KORVANE_TEST_LOAD=CPUS (a taskset list such as 0,1): the rounds run on those cores only, each shared with a
# busy loop, as on a small CI machine that is busy; the jobs default to the number of those cores.
# Exit status: 0 when nothing failed, 1 when a test failed, 2 on a usage or set-up error.
set -uo pipefail

usage() { echo "usage: tools/repeat-tests.sh [REGEX] [N]" >&2; exit 2; }
[ $# -le 2 ] || usage
regex="${1:-}"
rounds="${2:-10}"
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || usage

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KORVANE_BUILD:-$top/build}"
load="${KORVANE_TEST_LOAD:-}"
pin=()
busy=()
if [ -n "$load" ]; then
  command -v taskset >/dev/null || { echo "KORVANE_TEST_LOAD needs taskset" >&2; exit 2; }
  taskset -c "$load" true 2>/dev/null || { echo "KORVANE_TEST_LOAD: no such cores: $load" >&2; exit 2; }
  pin=(taskset -c "$load")
  jobs="${KORVANE_TEST_JOBS:-$("${pin[@]}" nproc)}"
else
  jobs="${KORVANE_TEST_JOBS:-$(nproc)}"
fi
[ -f "$build/CTestTestfile.cmake" ] || { echo "no CTest build folder at $build" >&2; exit 2; }
build="$(cd "$build" && pwd)"
export KORVANE_HEADLESS=1 LIBGL_ALWAYS_SOFTWARE=1

# Every CTest test is one area's binary, bin/tests_<area>.
mapfile -t areas < <(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: *//p')
[ ${#areas[@]} -gt 0 ] || { echo "CTest lists no tests in $build" >&2; exit 2; }

# The picked tests: "area/Suite.Test" lines of each binary's list that match.
picked_areas=()
filter_names=()
missing=()
whole=1
for area in "${areas[@]}"; do
  binary="$build/bin/tests_$area"
  if [ ! -x "$binary" ]; then
    missing+=("tests_$area")
    continue
  fi
  # Suites are unindented lines ("Suite."), their tests indented below; "# ..." notes follow either.
  mapfile -t names < <(env -u DISPLAY "$binary" --gtest_list_tests 2>/dev/null | awk '
    /^[^ ]/ { suite = $1; next }
    /^  [^ ]/ { print suite $1 }')
  [ ${#names[@]} -gt 0 ] || continue
  mapfile -t matched < <(printf '%s\n' "${names[@]}" | sed "s|^|$area/|" | grep -E -- "$regex")
  [ ${#matched[@]} -gt 0 ] || continue
  picked_areas+=("$area")
  [ ${#matched[@]} -eq ${#names[@]} ] || whole=0
  filter_names+=("${matched[@]#*/}")
done
[ ${#missing[@]} -eq 0 ] || echo "not built, left out: ${missing[*]}" >&2
[ ${#picked_areas[@]} -gt 0 ] || { echo "no test matches '$regex'" >&2; exit 2; }

# One filter for the run: the picked tests of every picked binary (none when each binary runs whole).
unset GTEST_FILTER
if [ "$whole" -eq 0 ]; then
  filter="$(IFS=:; echo "${filter_names[*]}")"
  if [ ${#filter} -gt 100000 ]; then
    echo "too many picked tests for one filter: the picked binaries run whole" >&2
  else
    export GTEST_FILTER="$filter"
  fi
fi
area_regex="^($(IFS='|'; echo "${picked_areas[*]}"))\$"

# A folder of its own per run: two runs at once keep their logs and counts apart.
logs="$build/Testing/repeat/$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$logs"
tally="$logs/failures.txt"
: > "$tally"
echo "$rounds rounds of ${#picked_areas[@]} binaries (${#filter_names[@]} tests), $jobs at once: ${picked_areas[*]}"

# The failures of one round's CTest output, one "area/Suite.Test" a line. A binary that ended badly
# without any failed test (a crash, a time-out) counts as "area/(the whole binary: <how it ended>)".
failures_of() {
  awk '
    function flush() {
      if (area != "" && bad != "" && !named) print area "/(the whole binary: " bad ")"
      area = ""; bad = ""; named = 0
    }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      flush()
      line = $0
      sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
      area = line; sub(/ .*/, "", area)
      if (line ~ /\*\*\*/) {
        bad = line
        sub(/^[^ ]+ \.* */, "", bad); sub(/ +[0-9.]+ sec.*/, "", bad); gsub(/\*+/, " ", bad); sub(/:$/, "", bad)
        sub(/^ +/, "", bad)
      }
      next
    }
    /^\[  FAILED  \] .* \([0-9]+ ms\)$/ && area != "" {
      name = $0
      sub(/^\[  FAILED  \] /, "", name); sub(/ \([0-9]+ ms\)$/, "", name); sub(/, where .*/, "", name)
      print area "/" name
      named = 1
    }
    END { flush() }' "$1"
}

# One busy loop on each loaded core for the whole run, ended with it.
stop_load() { [ ${#busy[@]} -eq 0 ] || kill "${busy[@]}" 2>/dev/null; }
trap stop_load EXIT
if [ -n "$load" ]; then
  for core in $("${pin[@]}" sh -c 'grep -o "^Cpus_allowed_list:.*" /proc/self/status' | sed 's/.*:\s*//' |
                tr ',' '\n' | awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }'); do
    taskset -c "$core" sh -c 'while :; do :; done' &
    busy+=($!)
  done
  echo "loaded: cores $load, a busy loop on each"
fi

status=0
for ((round = 1; round <= rounds; ++round)); do
  log="$logs/round-$round.log"
  # xvfb-run -a can lose the race for a display number to another run starting at the same moment.
  for attempt in 1 2 3; do
    (cd "$build" && "${pin[@]}" xvfb-run -a -s "-screen 0 1280x720x24" \
      ctest -R "$area_regex" --output-on-failure -j "$jobs" --timeout 900) > "$log" 2>&1
    grep -q "tests passed" "$log" && break
    sleep 2
  done
  if ! grep -q "tests passed" "$log"; then
    echo "round $round: CTest did not run (see $log)"
    status=2
    continue
  fi
  failures_of "$log" >> "$tally"
  echo "round $round: $(grep -m1 "tests passed" "$log")"
done

if [ -s "$tally" ]; then
  echo
  echo "Failed (rounds failed of $rounds):"
  sort "$tally" | uniq -c | sort -k1,1nr -k2 | awk -v n="$rounds" '{ c = $1; $1 = ""; printf "  %3d/%d %s\n", c, n, substr($0, 2) }'
  exit 1
fi
[ "$status" -eq 0 ] && echo "No failure in $rounds rounds."
exit "$status"
