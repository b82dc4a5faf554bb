#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with. Idempotent: skips what is present and
# runs `apt-get update` only once, and only when something is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  qt6-base-dev qt6-svg-dev libxcb1-dev libsdl2-mixer-dev libmpg123-dev
  googletest libgtest-dev libgmock-dev libcpp-httplib-dev libbenchmark-dev
  dbus-daemon dbus fonts-sil-charis fonts-liberation2
  clang libclang-rt-dev
  desktop-file-utils  # desktop-file-validate checks the installed desktop entry
  xvfb openbox xdotool x11-utils  # the app's window on a desktop of a test's own: screen, frame, panel, mouse
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
