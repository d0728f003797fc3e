#!/usr/bin/env bash
# A release names one version and one date everywhere: the project in CMake,
# the release notes, the newest entry of the changelog and the metainfo's
# newest release.
set -euo pipefail
src=$1
fail() { echo "FAIL: $*"; exit 1; }

cmake=$(sed -n 's/^project(quinta VERSION \([^ )]*\).*/\1/p' "$src/CMakeLists.txt")
read -r news news_date < <(sed -n '1s/^Quinta \([^ ]*\) (\(.*\))$/\1 \2/p' "$src/packaging/NEWS")
changelog=$(sed -n '1s/^quinta (\([^)]*\)-[^-)]*).*/\1/p' "$src/debian/changelog")
changelog_date=$(sed -n 's/^ -- .*>  //p' "$src/debian/changelog" | head -1)
release=$(grep -o '<release version="[^"]*" date="[^"]*"' "$src/packaging/quinta.metainfo.xml.in" | head -1)
metainfo=$(echo "$release" | cut -d'"' -f2)
metainfo_date=$(echo "$release" | cut -d'"' -f4)

[ -n "$cmake" ] || fail "no version in CMakeLists.txt's project()"
for pair in "NEWS:$news" "debian/changelog:$changelog" "metainfo:$metainfo"; do
  [ "${pair#*:}" = "$cmake" ] || fail "${pair%%:*} names version '${pair#*:}', CMake $cmake"
done
day() { date -u -d "$1" +%F 2> /dev/null || echo "unreadable date '$1'"; }
for pair in "NEWS:$news_date" "debian/changelog:$changelog_date"; do
  [ "$(day "${pair#*:}")" = "$metainfo_date" ] ||
    fail "${pair%%:*} dates the release '${pair#*:}', the metainfo $metainfo_date"
done
echo "version $cmake of $metainfo_date: ok"
