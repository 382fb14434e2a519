#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60) on its corpus.
# Inputs that break a property are written to fuzz/crashes/ and stop the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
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
cmake --build build-fuzz --target profile_fuzz text_fuzz
mkdir -p fuzz/crashes
for t in profile_fuzz text_fuzz; do
  corpus="build-fuzz/corpus/$t"
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$t" ] && cp -n fuzz/seeds/$t/* "$corpus"/ 2>/dev/null || true
  echo "== $t for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 "build-fuzz/bin/$t" -max_total_time="$seconds" -max_len=4096 \
    -artifact_prefix=fuzz/crashes/$t- "$corpus" 2>&1 | grep -E '^#[0-9]+.*DONE|Done|ERROR|property failed|SUMMARY' || true
  if ls fuzz/crashes/$t-* >/dev/null 2>&1; then echo "$t found inputs in fuzz/crashes/"; exit 1; fi
done
