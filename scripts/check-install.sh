#!/usr/bin/env bash
# Installs a build into a temporary folder as a package would (prefix /usr), checks the installed tree
# and starts the installed program offscreen from another folder until its first screen shows.
#   usage: check-install.sh BUILD-FOLDER
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 BUILD-FOLDER" >&2; exit 2; }
build=$1
tmp=$(mktemp -d)
program=
cleanup() {
  if [[ -n $program ]]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

root=$tmp/root
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# Exactly the program, its menu entry and its icon: no sample service, no tests.
expected="usr/bin/ardenta
usr/share/applications/ardenta.desktop
usr/share/icons/hicolor/256x256/apps/ardenta.png
usr/share/icons/hicolor/48x48/apps/ardenta.png
usr/share/icons/hicolor/scalable/apps/ardenta.svg"
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $installed == "$expected" ]] || fail "installed files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$installed") || true)"
[[ -x $root/usr/bin/ardenta ]] || fail "usr/bin/ardenta is not executable"

desktop=$root/usr/share/applications/ardenta.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the menu entry does not validate"
else
  echo "check-install: desktop-file-validate not found, the menu entry is not validated"
fi
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x $root/usr/bin/$exec_name ]] || fail "the menu entry starts '$exec_name', which is not installed in usr/bin"
icon_name=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg ]] \
  || fail "the menu entry's icon '$icon_name' is not installed"
if command -v readelf >/dev/null && readelf -d "$root/usr/bin/ardenta" | grep -qE 'RPATH|RUNPATH'; then
  fail "the installed program still looks for libraries in the build folder"
fi

# A fresh documents folder makes the login screen the first screen, and its first showing saves the
# settings file (the welcome overlay is shown once): that file is the sign that the screen is up.
documents=$tmp/documents elsewhere=$tmp/elsewhere
mkdir -p "$documents" "$elsewhere" "$tmp/config"
marker=$documents/Brevanta/Mobile/settings.dat
(cd "$elsewhere" && exec env QT_QPA_PLATFORM=offscreen ARDENTA_DOCUMENTS="$documents" \
   XDG_CONFIG_HOME="$tmp/config" "$root/usr/bin/ardenta" >"$tmp/program.log" 2>&1) &
program=$!
deadline=$((SECONDS + 60))
until [[ -f $marker ]]; do
  kill -0 "$program" 2>/dev/null || { program=; fail "the installed program ended before its first screen:
$(cat "$tmp/program.log")"; }
  ((SECONDS < deadline)) || fail "the installed program showed no first screen within 60 s:
$(cat "$tmp/program.log")"
  sleep 0.1
done
kill -0 "$program" 2>/dev/null || { program=; fail "the installed program ended after its first screen:
$(cat "$tmp/program.log")"; }
echo "check-install: installed tree is complete and the installed program shows its first screen"
