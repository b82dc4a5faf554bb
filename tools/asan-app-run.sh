#!/usr/bin/env bash
# Starts the app built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) over the local
# backend and an empty data folder, and quits it twice: on SIGTERM (offscreen), and by closing its window
# (on a private Xvfb display, asked to close as a window manager asks). Fails on a sanitizer report, a leak
# or an exit code other than 0. The window-close run needs Xvfb and xwininfo (packages xvfb, x11-utils).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if [ "${1:-}" != --no-build ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRELOOM_SANITIZE=ON >/dev/null
  cmake --build build-asan --target vireloom vireloom-devbackend
fi
export ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:abort_on_error=1

# Waits until `file` holds `text`, for at most `seconds`.
wait_for() {
  local file=$1 text=$2 seconds=$3 start=$SECONDS
  until grep -qE -- "$text" "$file" 2>/dev/null; do
    [ $((SECONDS - start)) -lt "$seconds" ] || return 1
    sleep 0.1
  done
}

build-asan/vireloom-devbackend --port 0 >"$work/backend.out" 2>"$work/backend.err" &
pids+=($!)
wait_for "$work/backend.out" "^http://" 60 || { echo "the local backend did not start" >&2; exit 1; }
base=$(head -n1 "$work/backend.out")

# Runs the app until the first launch's onboarding appears (after the configuration arrived from the
# backend), quits it with `quit` (given the app's pid) and checks how it ended.
run() {
  local name=$1 quit=$2 dir="$work/$1"
  mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache" "$dir/runtime"
  chmod 700 "$dir/runtime"
  local start=$SECONDS
  env VIRELOOM_HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" VIRELOOM_SKIP_LAUNCH_PAUSE=1 \
    SDL_AUDIODRIVER=dummy VIRELOOM_API_BASE_URL="$base" VIRELOOM_SPEECH_BASE_URL="$base" \
    VIRELOOM_REMOTE_CONFIG_URL="$base/remote-config" \
    build-asan/vireloom >"$dir/out" 2>"$dir/err" &
  local app=$!
  if ! wait_for "$dir/out" "OnboardingV[12]ViewController did appear" 120; then
    echo "$name: the onboarding did not appear" >&2
    cat "$dir/err" >&2
    kill "$app" 2>/dev/null || true
    return 1
  fi
  "$quit" "$app"
  local status=0
  wait "$app" || status=$?
  if [ "$status" -ne 0 ] || grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:" "$dir/err"; then
    echo "$name: exit code $status" >&2
    cat "$dir/err" >&2
    return 1
  fi
  echo "$name: quit with code 0 and no sanitizer report ($((SECONDS - start)) s)"
}

terminate() { kill -TERM "$1"; }

close_window() {
  local window
  window=$(xwininfo -root -children | awk '/"Vireloom": \("vireloom"/ { print $1; exit }')
  python3 "$root/tools/x11-close-window.py" "$window"
}

QT_QPA_PLATFORM=offscreen run sigterm terminate

command -v Xvfb >/dev/null && command -v xwininfo >/dev/null ||
  { echo "window close: Xvfb or xwininfo is missing (apt-get install xvfb x11-utils)" >&2; exit 1; }
display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 600x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
# Without strict string checks here: libxkbcommon-x11 hands strndup() atom names that end at their
# length, not at a NUL, which strndup() allows and the strict check reports.
ASAN_OPTIONS=${ASAN_OPTIONS/strict_string_checks=1:/} QT_QPA_PLATFORM=xcb run window-close close_window
