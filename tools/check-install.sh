#!/usr/bin/env bash
# Installs a build folder into a temporary prefix as the README shows (stripped) and checks the result as
# a desktop would use it: a program without debugging symbols, the icon and a valid desktop entry for
# vireloom:// links, and the installed program starting (headless) with the resources it finds under the
# prefix. Usage: tools/check-install.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-$(dirname "$0")/../build}" && pwd)
prefix=$(mktemp -d)
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$prefix/err" ] && cat "$prefix/err" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" --strip >/dev/null
[ -x "$prefix/bin/vireloom" ] || fail "no bin/vireloom"
if readelf -S "$prefix/bin/vireloom" | grep -qE '\.(debug_info|symtab)'; then
  fail "bin/vireloom keeps its symbols ($(du -h "$prefix/bin/vireloom" | cut -f1)): install with --strip"
fi
[ -f "$prefix/share/vireloom/AppInfo.json" ] || fail "no resources under share/vireloom"
[ -f "$prefix/share/icons/hicolor/scalable/apps/vireloom.svg" ] || fail "no hicolor icon"
entry="$prefix/share/applications/vireloom.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate"
grep -qx 'Exec=vireloom %u' "$entry" || fail "Exec line"
grep -qx 'MimeType=x-scheme-handler/vireloom;' "$entry" || fail "MimeType line"
grep -qx 'Icon=vireloom' "$entry" || fail "Icon line"

# The installed program alone: no resources folder given, no backend, no session bus, a fresh home.
mkdir "$prefix/home"
env -u VIRELOOM_RESOURCES -u VIRELOOM_API_BASE_URL -u VIRELOOM_REMOTE_CONFIG_URL -u VIRELOOM_REMOTE_CONFIG_FILE \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$prefix/no-bus" QT_QPA_PLATFORM=offscreen VIRELOOM_SKIP_LAUNCH_PAUSE=1 \
  VIRELOOM_HOME="$prefix/home" "$prefix/bin/vireloom" >"$prefix/out" 2>"$prefix/err" &
app=$!
# The first launch's onboarding comes from the bundled configuration, read from the installed resources.
appeared="===> OnboardingV1ViewController did appear"
for _ in $(seq 600); do
  grep -qF "$appeared" "$prefix/out" && break
  kill -0 "$app" 2>/dev/null || fail "the installed program ended early"
  sleep 0.05
done
grep -qF "$appeared" "$prefix/out" || fail "no onboarding within 30 s"
grep -qx "RC FETCH" "$prefix/out" || fail "the bundled configuration was not read"
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
echo "Installed into a temporary prefix: the entry is valid and the program starts with its resources."
