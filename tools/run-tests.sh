#!/usr/bin/env bash
# Builds and runs the whole test suite headless.
# With --ci (CI sets CI=true), as CI checks a submission: warnings are errors, every header must
# compile on its own, and the core tests run once more, in one process, under AddressSanitizer and
# UndefinedBehaviorSanitizer from a second build folder (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
ci=false
if [ "${CI:-}" = true ] || [ "${1:-}" = --ci ]; then ci=true; fi
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"

if $ci; then
  export VIRELOOM_CMAKE_ARGS="-DVIRELOOM_WERROR=ON ${VIRELOOM_CMAKE_ARGS:-}"
fi
SECONDS=0
bash tools/build.sh
echo "build: ${SECONDS} s"

if $ci; then
  SECONDS=0
  cmake --build build --target header_check
  echo "header check: ${SECONDS} s"

  SECONDS=0
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRELOOM_WERROR=ON -DVIRELOOM_SANITIZE=ON >/dev/null
  cmake --build build-asan --target vireloom_core_tests
  # Any report ends the run with a failure, leaks included (tools/lsan.supp names the few that
  # belong to an outside library).
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1 \
    build-asan/vireloom_core_tests --gtest_brief=1
  echo "core tests under sanitizers: ${SECONDS} s"
fi

SECONDS=0
ctest --test-dir build --output-on-failure -j "$(nproc)"
echo "tests: ${SECONDS} s"
