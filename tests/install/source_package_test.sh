#!/usr/bin/env bash
# Builds the source package as a Debian maintainer would, from a clean copy
# of the sources: the binary package and its debug symbols by
# dpkg-buildpackage -b, then the source package; lintian on both, the binary
# package holding the files of CPack's package, and the program playing.
set -euo pipefail
src=$1
script=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

version=$(sed -n '1s/^quinta (\([^)]*\)-[^-)]*).*/\1/p' "$src/debian/changelog")
tree=$tmp/quinta-$version
mkdir -p "$tree"
# The files of the sources, as a clone would have them (and any not yet
# committed), never the build trees; without git's list (no checkout, or one
# that git will not read as this user), all but what .gitignore names.
if git -C "$src" ls-files --error-unmatch CMakeLists.txt > /dev/null 2>&1; then
  git -C "$src" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do if [ -e "$src/$f" ]; then printf '%s\0' "$f"; fi; done |
    tar -C "$src" --null -T - -c | tar -x -C "$tree"
else
  tar -C "$src" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./Testing \
    --exclude=./shots --exclude=./tests/web/node_modules -c . | tar -x -C "$tree"
fi
tar -C "$tmp" --exclude="quinta-$version/debian" -czf "$tmp/quinta_$version.orig.tar.gz" "quinta-$version"

export DEB_BUILD_OPTIONS="nocheck parallel=4"
(cd "$tree" && dpkg-buildpackage -us -uc -b > "$tmp/binary.log" 2>&1) ||
  { tail -40 "$tmp/binary.log"; fail "dpkg-buildpackage -b"; }
# CPack's package of the tree debhelper configured (prefix /usr, as the
# release tree), before the source package's clean takes the tree away.
obj=$tree/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
(cd "$obj" && cpack -G DEB -B "$tmp/cpack" > "$tmp/cpack.log") || { cat "$tmp/cpack.log"; fail "cpack"; }
cpack_deb=$(ls "$tmp"/cpack/*.deb)
(cd "$tree" && dpkg-buildpackage -us -uc -S > "$tmp/source.log" 2>&1) ||
  { tail -40 "$tmp/source.log"; fail "dpkg-buildpackage -S"; }
arch=$(dpkg --print-architecture)
deb=$tmp/quinta_$version-1_$arch.deb
dbgsym=$tmp/quinta-dbgsym_$version-1_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb")"
[ -f "$dbgsym" ] || fail "no $(basename "$dbgsym")"

# Lintian's errors and warnings, of the source and of the binaries, fail.
status=0
lintian --pedantic --display-info --no-cfg --fail-on error,warning \
  "$tmp/quinta_$version-1_source.changes" "$tmp/quinta_$version-1_$arch.changes" > "$tmp/lintian.txt" 2>&1 ||
  status=$?
if [ "$status" -ne 0 ] || grep -Eq '^[EW]: ' "$tmp/lintian.txt"; then
  cat "$tmp/lintian.txt"
  fail "lintian (status $status)"
fi
sed 's/^/lintian: /' "$tmp/lintian.txt"

# The same files as CPack's package, with the same bytes but for the
# programs (built with the distribution's flags here), and the same fields.
listing() { dpkg-deb -c "$1" | awk '$6 != "./" { print $1, $6, $7, $8 }' | sort -k2; }
diff <(listing "$cpack_deb") <(listing "$deb") || fail "the packages hold other files (<: CPack's, >: the source package's)"
elf='^[0-9a-f]*  usr/(games|lib/games/quinta)/'
contents() {
  mkdir -p "$tmp/control/$2"
  dpkg-deb -e "$1" "$tmp/control/$2"
  grep -Ev "$elf" "$tmp/control/$2/md5sums" | sort -k2
}
diff <(contents "$cpack_deb" cpack) <(contents "$deb" dh) || fail "the packages' files differ"
for field in Package Version Architecture Maintainer Depends Section Priority Homepage Description; do
  [ "$(dpkg-deb -f "$cpack_deb" "$field")" = "$(dpkg-deb -f "$deb" "$field")" ] ||
    fail "the packages' $field differ: '$(dpkg-deb -f "$cpack_deb" "$field")' and '$(dpkg-deb -f "$deb" "$field")'"
done

# The debug symbols are those of every program and of the window's module.
dpkg-deb -x "$deb" "$tmp/root"
dpkg-deb -x "$dbgsym" "$tmp/debug"
for f in usr/games/quinta usr/games/quinta-solve usr/lib/games/quinta/quinta-window.so; do
  id=$(readelf -n "$tmp/root/$f" | sed -n 's/^ *Build ID: //p')
  [ -n "$id" ] || fail "$f has no build id"
  [ -f "$tmp/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug" ] || fail "no debug symbols for $f"
  ! readelf -S "$tmp/root/$f" | grep -Eq ' \.(debug_info|symtab|comment) ' || fail "$f is not stripped"
done

mkdir -p "$tmp/home"
status=0
(cd "$tmp" && HOME="$tmp/home" XDG_DATA_HOME='' "$tmp/root/usr/games/quinta" --headless --script "$script" \
  > "$tmp/out.txt" 2>&1) || status=$?
[ "$status" -eq 0 ] || { cat "$tmp/out.txt"; fail "the packaged program ended with $status"; }
grep -q "Thanks for playing QUINTA" "$tmp/out.txt" || fail "the packaged program said no farewell"
echo "source package: ok ($(basename "$deb"), $(basename "$dbgsym"))"
