#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, with the address and undefined-behaviour sanitizers:
# the core library and Tests/Fuzz only) and runs each for FUZZ_SECONDS (30) from its seed corpus.
# A crash, hang or out-of-memory fails the run; its input is left in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
bash tools/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVIRELOOM_FUZZ=ON "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target vireloom_fuzz -j "$(nproc)"
mkdir -p build-fuzz/findings
failed=0
passed=0
for seeds in Tests/Fuzz/corpus/*/; do
  name="$(basename "$seeds")"
  work="$(mktemp -d)"
  echo "fuzzing $name for ${seconds} s"
  if build-fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$name-" "$work" "$seeds" >"build-fuzz/$name.log" 2>&1; then
    grep -E "^stat::number_of_executed_units" "build-fuzz/$name.log" || true
    passed=$((passed + 1))
  else
    echo "$name failed:"; tail -n 40 "build-fuzz/$name.log"
    failed=$((failed + 1))
  fi
  rm -rf "$work"
done
echo "fuzzing done: $passed targets ran clean, $failed found a fault"
[ "$failed" -eq 0 ]
