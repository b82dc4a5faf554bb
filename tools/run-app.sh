#!/usr/bin/env bash
# Builds the app and the local backend (nothing else), starts the local backend on 127.0.0.1 and the
# app pointed at it. Set VIRELOOM_API_BASE_URL (and VIRELOOM_REMOTE_CONFIG_URL / VIRELOOM_SPEECH_BASE_URL)
# yourself to use another backend instead. `--build-only` builds them and starts nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh vireloom vireloom-devbackend
if [ "${1:-}" = "--build-only" ]; then exit 0; fi
if [ -z "${VIRELOOM_API_BASE_URL:-}" ]; then
  out=$(mktemp)
  build/vireloom-devbackend --port 0 >"$out" &
  backend=$!
  trap 'kill "$backend" 2>/dev/null; rm -f "$out"' EXIT
  for _ in $(seq 100); do [ -s "$out" ] && break; sleep 0.05; done
  base=$(head -n1 "$out")
  [ -n "$base" ] || { echo "the local backend did not start" >&2; exit 1; }
  echo "Local backend at $base"
  export VIRELOOM_API_BASE_URL="$base"
  export VIRELOOM_SPEECH_BASE_URL="$base"
  export VIRELOOM_REMOTE_CONFIG_URL="$base/remote-config"
fi
build/vireloom "$@"
