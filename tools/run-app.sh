#!/usr/bin/env bash
# Builds and starts the app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build.sh
exec build/vireloom "$@"
