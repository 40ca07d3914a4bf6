#!/usr/bin/env bash
# Installs the built game into a temporary prefix, as a packager would, and plays it from
# there: headless, started through PATH from an unrelated folder, so the content must be
# found beside the binary and nothing may be written outside the data folder. Then checks
# the desktop entry and the AppStream data with their validators.
# Expects the build in ./build (scripts/setup.sh and ./test.sh make it); configures nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "test_install: $*" >&2
  exit 1
}
[ -x build/reefguard ] || fail "no build/reefguard: run scripts/setup.sh first"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install build --prefix "$prefix" >/dev/null

# The desktop files are named by the identifier the game itself answers with.
id=$(sed -n 's/^ *"applicationId": *"\([^"]*\)".*/\1/p' content/config/settings.json)
[ -n "$id" ] || fail "no applicationId in content/config/settings.json"
for file in bin/reefguard share/reefguard/content/scenes/list.json share/reefguard/content/sounds/click.wav \
  share/reefguard/content/ui/lock.png share/applications/"$id".desktop share/metainfo/"$id".metainfo.xml \
  share/icons/hicolor/16x16/apps/"$id".png share/icons/hicolor/512x512/apps/"$id".png; do
  [ -s "$prefix/$file" ] || fail "the install has no $file"
done
[ "$(ls "$prefix/bin")" = reefguard ] || fail "bin/ holds more than the game: $(ls "$prefix/bin" | tr '\n' ' ')"
# Every file a scene or template names was installed with it.
"$prefix/bin/reefguard" --check-content >"$work/check.log" || fail "the installed content: $(cat "$work/check.log")"

# A run as a player starts it, with its saves, log and screenshot in the data folder.
mkdir "$work/elsewhere" "$work/data"
run() { (cd "$work/elsewhere" && PATH="$prefix/bin:$PATH" reefguard "$@"); }
run --headless --frames 30 --data-dir "$work/data" --screenshot "$work/data/shot.png" 2>"$work/run.log" ||
  fail "the installed game failed: $(cat "$work/run.log")"
[ -s "$work/data/shot.png" ] || fail "the installed game wrote no screenshot"
[ -s "$work/data/preferences.sqlite" ] || fail "the installed game kept no saves in its data folder"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the game wrote into its working folder: $(ls -A "$work/elsewhere")"
# Without --data-dir the saves go to the user's data folder.
XDG_DATA_HOME="$work/xdg" run --headless --frames 5 2>/dev/null || fail "the run without --data-dir failed"
[ -s "$work/xdg/reefguard/preferences.sqlite" ] || fail "the saves did not go to \$XDG_DATA_HOME/reefguard"

# Without its content the game says so in one line and stops.
expectOneLineError() {
  local text
  if text=$(run --headless --frames 1 --data-dir "$work/data" "$@" 2>&1); then fail "ran without content ($*)"; fi
  [ "$(printf '%s\n' "$text" | wc -l)" -eq 1 ] || fail "more than one line for missing content ($*): $text"
}
mv "$prefix/share/reefguard/content" "$prefix/share/reefguard/moved"
expectOneLineError
mv "$prefix/share/reefguard/moved" "$prefix/share/reefguard/content"
expectOneLineError --content-dir "$work/nowhere"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate refused the entry"
else
  echo "test_install: desktop-file-validate is not installed (desktop-file-utils); the entry is not checked" >&2
fi
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" ||
  fail "appstreamcli refused the metainfo: $(cat "$work/appstream.log")"
# The newest release entry names the version the package is built as.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$prefix/share/metainfo/$id.metainfo.xml" | head -n1)
[ "$release" = "$version" ] || fail "the metainfo's newest release is $release, the project's version $version"
echo "test_install: the installed game runs and its desktop files validate"
