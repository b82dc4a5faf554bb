#!/usr/bin/env bash
# Installs what is missing, configures and builds everything into build/.
# Extra CMake options may be given in VIRELOOM_CMAKE_ARGS (CI passes -DVIRELOOM_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
# shellcheck disable=SC2086
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${VIRELOOM_CMAKE_ARGS:-} >/dev/null
cmake --build build
