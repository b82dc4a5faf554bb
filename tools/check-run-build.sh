#!/usr/bin/env bash
# Checks that the run command built only what it starts: run right after `tools/run-app.sh --build-only`
# on a fresh build folder, every output in build/.ninja_log belongs to the app or the local backend.
set -euo pipefail
cd "$(dirname "$0")/.."
log=build/.ninja_log
[ -f "$log" ] || { echo "no $log: build with tools/run-app.sh --build-only first" >&2; exit 1; }
outputs=$(grep -v '^#' "$log" | cut -f4 | sort -u)
strays=$(grep -E '(^|/)(Tests|Benchmarks)/|_tests$|benchmark|test_support|gtest|gmock|fuzz|header_check' <<<"$outputs" || true)
if [ -n "$strays" ]; then
  echo "The run command built test or benchmark targets:" >&2
  echo "$strays" >&2
  exit 1
fi
for program in vireloom vireloom-devbackend; do
  grep -qx "$program" <<<"$outputs" || { echo "The run command did not build $program" >&2; exit 1; }
done
echo "The run command built $(wc -l <<<"$outputs") outputs, none of them a test or benchmark."
