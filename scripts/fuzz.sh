#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them on their corpora.
#
#   scripts/fuzz.sh [SECONDS]   each target in turn for SECONDS (default 60); CI runs this short.
#   scripts/fuzz.sh --long [--runs N] [--hours H] [--only TARGET]...
#                               every target at once, each until N executions (default
#                               10,000,000) or H hours (default 2), whichever comes first. A
#                               finding does not end a target's run: it is kept and the target
#                               goes on with what is left of its budget, until a fault it has
#                               already found comes back. Ctrl-C ends it early, still with the
#                               table. --only runs the named targets alone (again, after a fix).
#
# Inputs that break a property, crash, hang or run out of memory are written to fuzz/crashes/
# and copied to tests/data/fuzz-regressions/<target>/, where the replay tests run them from then
# on. The script exits 1 when any target had a finding (after running every target), and 0 when
# every target ran clean. At the end it prints each target's executions and findings.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(profile_fuzz text_fuzz outline_fuzz route_fuzz undo_fuzz)
# Routes of more than 1000 points need more than 4 KB; the other inputs are small.
declare -A max_len=([route_fuzz]=8192)

long=0
only=()
seconds=60
runs=10000000
hours=2
while [ $# -gt 0 ]; do
  case "$1" in
    --long) long=1 ;;
    --runs) runs="$2"; shift ;;
    --hours) hours="$2"; shift ;;
    --only) only+=("$2"); shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) seconds="$1" ;;
  esac
  shift
done

if [ ${#only[@]} -gt 0 ]; then
  for t in "${only[@]}"; do
    [[ " ${targets[*]} " == *" $t "* ]] || { echo "no fuzz target $t (${targets[*]})" >&2; exit 2; }
  done
  targets=("${only[@]}")
fi

scripts/install-deps.sh
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="${missing:-} $p"
done
if [ -n "${missing:-}" ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends $missing
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRISCA_FUZZ=ON -DBRISCA_BUILD_TESTS=OFF -DBRISCA_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}"
mkdir -p fuzz/crashes

# Undefined behaviour is a finding too, not a line in the log.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1

findings_of() { ls fuzz/crashes/ 2>/dev/null | grep -E "^$1-(crash|timeout|oom|leak)-" || true; }

# Copies the findings of target $1 that are not kept yet into the replay inputs.
keep_findings() {
  local t="$1" f
  for f in $(findings_of "$t"); do
    mkdir -p "tests/data/fuzz-regressions/$t"
    [ -e "tests/data/fuzz-regressions/$t/${f#"$t-"}" ] || cp "fuzz/crashes/$f" "tests/data/fuzz-regressions/$t/${f#"$t-"}"
  done
}

# Runs target $1 once with the remaining arguments; its log goes to $log.
run_once() {
  local t="$1"; shift
  local corpus="build-fuzz/corpus/$t" dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  "$bin/$t" -max_len="${max_len[$t]:-4096}" "${dict[@]}" -print_final_stats=1 \
    -artifact_prefix="fuzz/crashes/$t-" "$@" "$corpus"
}

bin=build-fuzz/bin
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  [ -d "fuzz/seeds/$t" ] && cp -n fuzz/seeds/$t/* "build-fuzz/corpus/$t"/ 2>/dev/null || true
done

if [ "$long" -eq 0 ]; then
  failed=0
  for t in "${targets[@]}"; do
    # A crash found earlier must not pass for a new one, nor hide one.
    before=$(findings_of "$t" | wc -l)
    echo "== $t for ${seconds}s"
    log="build-fuzz/$t.log"
    status=0
    run_once "$t" -max_total_time="$seconds" >"$log" 2>&1 || status=$?
    grep -E '^#[0-9]+.*DONE|^Done|ERROR|property failed|SUMMARY|artifact' "$log" || true
    after=$(findings_of "$t" | wc -l)
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$t: ${execs:-?} executions, $((after - before)) findings"
    if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
      keep_findings "$t"
      echo "$t FAILED (exit $status); inputs in fuzz/crashes/ and tests/data/fuzz-regressions/$t/, log in $log"
      failed=1
    fi
  done
  exit "$failed"
fi

# The long run works on copies of the binaries, so a rebuild meanwhile does not touch it.
mkdir -p build-fuzz/long
cp "${targets[@]/#/build-fuzz/bin/}" build-fuzz/long/
bin=build-fuzz/long
budget=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')

# What broke in a round's log: the property, else the sanitizer's summary, else libFuzzer's error.
signature_of() {
  grep -m1 -o 'property failed: .*' "$1" ||
    grep -m1 -oE 'SUMMARY: [A-Za-z]+Sanitizer: .*' "$1" ||
    grep -m1 -oE 'ERROR: libFuzzer: .*' "$1" ||
    echo "exit without a message"
}

# One target's long run. A finding ends libFuzzer's run, so it starts again on the grown corpus
# with what is left of the executions and time, until a fault comes back that this run has
# already seen (it would only be found again and again).
long_run() {
  local t="$1" log="build-fuzz/long/$t.log" round="build-fuzz/long/$t.round"
  local start now done_runs=0 rounds=0 status n before sig
  start=$(date +%s)
  : >"$log"
  : >"build-fuzz/long/$t.faults"
  findings_of "$t" >"build-fuzz/long/$t.before"
  while :; do
    now=$(date +%s)
    local left_time=$((budget - (now - start))) left_runs=$((runs - done_runs))
    [ "$left_time" -gt 0 ] && [ "$left_runs" -gt 0 ] || break
    before=$(findings_of "$t" | wc -l)
    rounds=$((rounds + 1))
    echo "== round $rounds: $left_runs executions, ${left_time}s left" >>"$log"
    status=0
    # The instrumented targets grow over millions of inputs (text_fuzz by about 190 MB per
    # million, while the same loop in a plain build stays at 10 MB), which would end a long
    # run at libFuzzer's 2 GB; a single allocation over 2 GB still counts as a finding.
    run_once "$t" -runs="$left_runs" -max_total_time="$left_time" -timeout=60 \
      -rss_limit_mb=6144 -malloc_limit_mb=2048 >"$round" 2>&1 || status=$?
    cat "$round" >>"$log"
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$round" | tail -1)
    done_runs=$((done_runs + ${n:-0}))
    [ "$status" -eq 0 ] && break
    # Interrupted (Ctrl-C): the target ends here, with nothing found.
    [ "$status" -eq 72 ] && grep -q "run interrupted" "$round" && break
    sig=$(signature_of "$round")
    if grep -qxF -- "$sig" "build-fuzz/long/$t.faults"; then
      break
    fi
    echo "$sig" >>"build-fuzz/long/$t.faults"
    # A failure that left no input (a broken build, a bad option) would only repeat.
    [ "$(findings_of "$t" | wc -l)" -gt "$before" ] || break
  done
  rm -f "$round"
  echo "$t $done_runs $(($(date +%s) - start)) $rounds" >"build-fuzz/long/$t.summary"
}

echo "== long run: ${targets[*]} at once, each to $runs executions or ${hours}h; logs in build-fuzz/long/"
for t in "${targets[@]}"; do
  long_run "$t" &
done
# Ctrl-C stops the targets (libFuzzer ends its run), and the table below is still printed.
trap 'echo "== interrupted: the targets finish their rounds"' INT
while [ -n "$(jobs -rp)" ]; do
  wait || true
done
trap - INT

failed=0
printf '%-14s %14s %9s %7s %9s\n' target executions seconds rounds findings
for t in "${targets[@]}"; do
  read -r _ execs secs rounds <"build-fuzz/long/$t.summary"
  new=$(comm -13 "build-fuzz/long/$t.before" <(findings_of "$t"))
  count=$(printf '%s' "$new" | grep -c . || true)
  faults=$(grep -c . "build-fuzz/long/$t.faults" || true)
  printf '%-14s %14s %9s %7s %9s\n' "$t" "$execs" "$secs" "$rounds" "$count"
  if [ "$faults" -gt 0 ]; then
    keep_findings "$t"
    sed 's/^/    fault: /' "build-fuzz/long/$t.faults"
    printf '%s\n' "$new" | sed '/^$/d; s/^/    input: fuzz\/crashes\//'
    failed=1
  fi
done
[ "$failed" -eq 0 ] || echo "findings are kept in tests/data/fuzz-regressions/<target>/; logs in build-fuzz/long/"
exit "$failed"
