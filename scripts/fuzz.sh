#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60) on its corpus.
# Inputs that break a property or crash are written to fuzz/crashes/; the script then exits 1
# (after running every target), and 0 when every target ran clean.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
targets=(profile_fuzz text_fuzz outline_fuzz)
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
failed=0
for t in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$t" ] && cp -n fuzz/seeds/$t/* "$corpus"/ 2>/dev/null || true
  # A crash found earlier must not pass for a new one, nor hide one.
  before=$(ls fuzz/crashes/ | grep -c "^$t-" || true)
  echo "== $t for ${seconds}s"
  log="build-fuzz/$t.log"
  status=0
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/bin/$t" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix="fuzz/crashes/$t-" "$corpus" >"$log" 2>&1 || status=$?
  grep -E '^#[0-9]+.*DONE|^Done|ERROR|property failed|SUMMARY|artifact' "$log" || true
  after=$(ls fuzz/crashes/ | grep -c "^$t-" || true)
  if [ "$status" -ne 0 ] || [ "$after" -gt "$before" ]; then
    echo "$t FAILED (exit $status); inputs in fuzz/crashes/, log in $log"
    failed=1
  fi
done
exit "$failed"
