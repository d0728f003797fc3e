#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks what it holds, what
# lintian and the AppStream validator say of it, and that it plays.
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" > "$tmp/cpack.log") || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/*.deb)
# A second build of the same tree gives the same bytes, with no
# SOURCE_DATE_EPOCH set: the changelog's date stands in for it.
sleep 1
(cd "$build" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$tmp/again" > "$tmp/cpack.log") ||
  { cat "$tmp/cpack.log"; fail "cpack, again"; }
cmp "$deb" "$tmp/again/$(basename "$deb")" || fail "two builds of the package differ"
# A SOURCE_DATE_EPOCH that is set is a time or the build fails, empty too;
# one that is a time dates every file.
for bad in '' 1766404800x ' 1766404800' -1 now; do
  (cd "$build" && SOURCE_DATE_EPOCH=$bad cpack -G DEB -B "$tmp/bad" > "$tmp/cpack.log" 2>&1) &&
    fail "cpack took SOURCE_DATE_EPOCH='$bad'"
  grep -q "SOURCE_DATE_EPOCH is '$bad'" "$tmp/cpack.log" || { cat "$tmp/cpack.log"; fail "cpack did not say why"; }
done
(cd "$build" && SOURCE_DATE_EPOCH=946684800 cpack -G DEB -B "$tmp/dated" > "$tmp/cpack.log") ||
  { cat "$tmp/cpack.log"; fail "cpack, dated"; }
dates=$(TZ=UTC dpkg-deb -c "$tmp"/dated/*.deb | awk '{ print $4 }' | sort -u)
[ "$dates" = 2000-01-01 ] || fail "SOURCE_DATE_EPOCH=946684800 dates the files $dates"
dpkg-deb -c "$deb" > "$tmp/contents"
metainfo=$(grep -o '/usr/share/metainfo/[^ ]*\.metainfo\.xml$' "$tmp/contents") ||
  fail "package lacks a metainfo file"
for f in ./usr/games/quinta ./usr/share/games/quinta/QUINTA.PFT ./usr/share/games/quinta/QUINTA.PCZ \
         ./usr/share/games/quinta/QUINTAEN.PCZ \
         ./usr/share/applications/quinta.desktop ./usr/share/icons/hicolor/48x48/apps/quinta.png \
         ./usr/share/icons/hicolor/256x256/apps/quinta.png \
         ./usr/share/icons/hicolor/scalable/apps/quinta.svg ./usr/share/man/man6/quinta.6.gz \
         ./usr/share/doc/quinta/copyright ./usr/share/doc/quinta/changelog.Debian.gz \
         ./usr/share/doc/quinta/README.md.gz ./usr/share/doc/quinta/NEWS.gz \
         ./usr/share/lintian/overrides/quinta; do
  grep -q " $f\$" "$tmp/contents" || fail "package lacks $f"
done
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "package does not depend on SDL2"
dpkg-deb -x "$deb" "$tmp/root"

# The release history names the version the package carries.
version=$(dpkg-deb -f "$deb" Version)
top=$(zcat "$tmp/root/usr/share/doc/quinta/changelog.Debian.gz" | sed -n '1s/^quinta (\([^)]*\)).*/\1/p')
[ "$top" = "$version" ] || fail "changelog's newest entry is '$top', the package is $version"
release=$(grep -o '<release version="[^"]*"' "$tmp/root$metainfo" | head -1 | cut -d'"' -f2)
[ "$release" = "${version%-*}" ] || fail "metainfo's newest release is '$release', the package is $version"

desktop-file-validate "$tmp/root/usr/share/applications/quinta.desktop"
# In the game's own language too.
for key in 'Name\[fr\]' 'Comment\[fr\]' 'Keywords\[fr\]'; do
  grep -q "^$key=" "$tmp/root/usr/share/applications/quinta.desktop" || fail "desktop entry lacks $key"
done
grep -q '<summary xml:lang="fr">' "$tmp/root$metainfo" || fail "metainfo has no French summary"
grep -q '<binary>quinta-solve</binary>' "$tmp/root$metainfo" || fail "metainfo does not provide quinta-solve"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$tmp/root/usr/share/man/man6/quinta.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page warnings: $warnings"

# Lintian's errors and warnings fail the test; what it says besides is shown.
suppress=()
[ "${3:-hardened}" = hardened ] ||
  suppress=(--suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-pie)
status=0
lintian --pedantic --display-info --no-cfg --fail-on error,warning "${suppress[@]}" "$deb" > "$tmp/lintian.txt" 2>&1 ||
  status=$?
if [ "$status" -ne 0 ] || grep -Eq '^[EW]: ' "$tmp/lintian.txt"; then
  cat "$tmp/lintian.txt"
  fail "lintian (status $status)"
fi
sed 's/^/lintian: /' "$tmp/lintian.txt"

# The metainfo passes the validator with nothing to say, also read together
# with the desktop entry and icons it points at; but that it requires a
# pointer, which the game does (without a mouse it says so and ends).
for check in "validate $tmp/root$metainfo" "validate-tree $tmp/root"; do
  status=0
  # shellcheck disable=SC2086
  appstreamcli $check --pedantic --no-net > "$tmp/appstream.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ] ||
    grep -v ': relation-control-in-requires$' "$tmp/appstream.txt" | grep -Eq '^[EWIP]: '; then
    cat "$tmp/appstream.txt"
    fail "appstreamcli ${check%% *}"
  fi
done

# The scalable icon is the same picture as the PNG icons.
rsvg-convert -w 256 -h 256 "$tmp/root/usr/share/icons/hicolor/scalable/apps/quinta.svg" -o "$tmp/svg.png"
rmse=$(compare -metric RMSE "$tmp/svg.png" "$tmp/root/usr/share/icons/hicolor/256x256/apps/quinta.png" null: 2>&1 |
  sed 's/.*(\(.*\)).*/\1/') || true
awk -v e="$rmse" 'BEGIN { exit !(e != "" && e < 0.025) }' || fail "the SVG icon differs from the PNG icon (RMSE $rmse)"

# The packaged program runs from where the package puts it, with the pictures
# it brings and a player's own folder.
mkdir -p "$tmp/home"
status=0
HOME="$tmp/home" XDG_DATA_HOME= "$tmp/root/usr/games/quinta" --headless --script "$2" \
  > "$tmp/out.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/out.txt"; fail "the packaged program ended with $status"; }
grep -q "Thanks for playing QUINTA" "$tmp/out.txt" || fail "the packaged program said no farewell"
[ -f "$tmp/home/.local/share/quinta/QUINTA.HSC" ] || fail "the packaged program kept no high scores"

# The packaged program opens its window with the module where the package
# puts it (lib/games/quinta, found from the program's folder), on a virtual
# X server of the test's own.
if command -v Xvfb > /dev/null && command -v xdotool > /dev/null; then
  module="$tmp/root/usr/lib/games/quinta/quinta-window.so"
  [ -f "$module" ] || fail "package lacks the window module"
  Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp -noreset 3> "$tmp/display" \
    > "$tmp/xvfb.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; rm -rf "$tmp"' EXIT
  for _ in $(seq 300); do
    grep -q '^[0-9][0-9]*$' "$tmp/display" 2> /dev/null && break
    kill -0 "$server" 2> /dev/null || break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$tmp/display" || { cat "$tmp/xvfb.log"; fail "no virtual X server came up"; }
  display=":$(cat "$tmp/display")"
  printf 'wait 3000\nquit\n' > "$tmp/window.txt"
  # In a sanitized tree the system libraries behind SDL (D-Bus) leave what
  # reads as leaks; the address checks stay on.
  env -u WAYLAND_DISPLAY DISPLAY="$display" HOME="$tmp/home" XDG_DATA_HOME= \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    XDG_CONFIG_HOME="$tmp/config" "$tmp/root/usr/games/quinta" --scale 1 --mute \
    --script "$tmp/window.txt" > "$tmp/window-out.txt" 2>&1 &
  game=$!
  shown=$(DISPLAY="$display" timeout 20 xdotool search --sync --onlyvisible --name '^QUINTA$' \
    getwindowgeometry 2> /dev/null | sed -n 's/.*Geometry: //p' | head -n1) || true
  # The module the running game has loaded is the package's.
  maps=$(grep -o '/[^ ]*quinta-window\.so$' "/proc/$game/maps" 2> /dev/null | sort -u) || true
  status=0
  wait "$game" || status=$?
  [ "$status" -eq 0 ] || { cat "$tmp/window-out.txt"; fail "the packaged program's window run ended with $status"; }
  [ "$shown" = 640x480 ] || { cat "$tmp/window-out.txt"; fail "the packaged program showed no 640x480 window ('$shown')"; }
  [ "$maps" = "$(realpath "$module")" ] || fail "the packaged program loaded '$maps', not $module"
else
  echo "package: no Xvfb or xdotool: the window run is not checked"
fi
echo "package: ok ($(basename "$deb"))"
