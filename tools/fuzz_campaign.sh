#!/usr/bin/env bash
# Runs the long libFuzzer campaign outside CI: each target named in a queue file (one a line, taken from the
# top) runs for a fixed time over its corpus folder (filled by tools/fuzz_seeds.sh) plus its hand seeds,
# a few targets at a time, and one line per run goes to runs.tsv:
#   target  execs  corpus_files  result (clean | crash/timeout/oom <artifact> | ubsan)  seconds
#   tools/fuzz_campaign.sh <build-fuzz> <work folder> [parallel runs, 4] [seconds per target, 600]
# The work folder holds queue.txt, corpus/<name>/, artifacts/<name>/, logs/<name>.log and runs.tsv; targets
# can be added to or removed from queue.txt while the campaign runs. FUZZ_WAIT_BINARY=<seconds> waits that long
# for a target's executable to appear (a build running beside the campaign); FUZZ_SOURCE=<checkout> takes the
# hand seeds and dictionaries from that checkout (for a copy of this script run from elsewhere).
set -uo pipefail
top="${FUZZ_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
bin="$(cd "$1" && pwd)/bin"
work="$(cd "$2" && pwd)"
jobs="${3:-4}"
secs="${4:-600}"
mkdir -p "$work/logs" "$work/artifacts" "$work/corpus"
touch "$work/queue.txt" "$work/runs.tsv"

next_target() {  # pops the queue's first line under a lock
  exec 9>"$work/queue.lock"
  flock 9
  local t
  t="$(head -n1 "$work/queue.txt")"
  [ -n "$t" ] && sed -i 1d "$work/queue.txt"
  flock -u 9
  printf '%s' "$t"
}

run_one() {
  local name="$1" log="$work/logs/$1.log" art="$work/artifacts/$1/"
  local corpus="$work/corpus/$name" dict=() seeds=() start end
  mkdir -p "$corpus" "$art"
  # The corpus folder comes first among the folders: libFuzzer writes what it finds into the first one only,
  # so the checkout's hand seeds stay as they are.
  [ -f "$top/tests/fuzz/dict/$name.dict" ] && dict=("-dict=$top/tests/fuzz/dict/$name.dict")
  [ -d "$top/tests/fuzz/seeds/$name" ] && seeds=("$top/tests/fuzz/seeds/$name")
  start=$(date +%s)
  "$bin/fuzz_$name" -max_total_time="$secs" -close_fd_mask=2 -rss_limit_mb=2048 -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$art" "${dict[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1
  end=$(date +%s)
  local execs result artifact
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')"
  artifact="$(grep -o "Test unit written to [^ ]*" "$log" | tail -1 | sed 's/Test unit written to //')"
  if grep -q 'ERROR: libFuzzer: timeout' "$log"; then result="timeout $artifact"
  elif grep -q 'ERROR: libFuzzer: out-of-memory' "$log"; then result="oom $artifact"
  elif [ -n "$artifact" ] || grep -qE '==ERROR:|ERROR: libFuzzer' "$log"; then result="crash $artifact"
  elif grep -q 'runtime error:' "$log"; then result="ubsan (see log)"
  else result="clean"; fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "${execs:-?}" "$(find "$corpus" -type f | wc -l)" "$result" \
    "$((end - start))" >>"$work/runs.tsv"
}

worker() {
  local t
  while t="$(next_target)"; [ -n "$t" ]; do
    # A fuzzer still being built (the build may run beside the campaign) is waited for a while.
    for _ in $(seq "$((${FUZZ_WAIT_BINARY:-0} / 10))"); do
      [ -x "$bin/fuzz_$t" ] && [ $(($(date +%s) - $(stat -c %Y "$bin/fuzz_$t"))) -gt 30 ] && break
      sleep 10
    done
    [ -x "$bin/fuzz_$t" ] || { printf '%s\t-\t-\tmissing binary\t0\n' "$t" >>"$work/runs.tsv"; continue; }
    run_one "$t"
  done
}

for _ in $(seq "$jobs"); do worker & done
wait
