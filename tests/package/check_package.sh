#!/usr/bin/env bash
# The Debian package as a player gets it: built from the Release tree (scripts/package),
# unpacked into a temporary root, and checked there: its dependencies, the desktop entry and
# metainfo (desktop-file-validate, appstreamcli), the icons, the version, the full data check
# and a headless level played by the bot from the unpacked program, so that a file missing from
# the package fails here.
#   tests/package/check_package.sh RELEASE_TREE
# Exits 77 (skipped) when there is no Release tree; scripts/test always builds one.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
tree=${1:?usage: check_package.sh RELEASE_TREE}
if [[ ! -f $tree/build.ninja ]]; then
  echo "no Release tree at $tree (scripts/test builds one); skipped"
  exit 77
fi
for tool in dpkg-deb desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: SG_SETUP_EXTRAS=1 scripts/setup" >&2; exit 1; }
done
fail() { echo "FAILED: $*" >&2; exit 1; }

deb=$(BUILD=$tree "$src/scripts/package" 2>"$tree/package.log" | tail -1) || { cat "$tree/package.log" >&2; fail "scripts/package"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
[[ $(basename "$deb") == swarmgate_${version}_amd64.deb ]] || fail "the package is named $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libepoxy0 libsqlite3-0 libbullet librecast fonts-dejavu-core; do
  [[ $depends == *"$lib"* ]] || fail "the package does not depend on $lib (Depends: $depends)"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
game=$usr/bin/swarmgate
[[ -x $game ]] || fail "no usr/bin/swarmgate in the package"
# The installed program finds its data from its own place, never from a test's setting.
unset SG_DATA_DIR

[[ $("$game" --version) == "swarmgate $version" ]] || fail "--version prints \"$("$game" --version)\""

checked=$("$game" --check-data --quiet 2>&1) || fail "--check-data on the unpacked tree: $checked"
[[ $checked == *"game data at $usr/share/swarmgate is good"* ]] || fail "the data check read other data: $checked"
# --content still overrides the installed data.
checked=$("$game" --check-data --quiet --content "$src/data" 2>&1) || fail "--check-data --content: $checked"
[[ $checked == *"game data at $src/data is good"* ]] || fail "--content was not used: $checked"

mkdir -p "$work/progress"
"$game" --headless --autoplay --levels 1 --seed 1 --quiet --data-dir "$work/progress" --stats >"$work/run.txt" 2>"$work/run.err" \
  || fail "a headless level from the unpacked tree: $(head -c 400 "$work/run.err")"
[[ ! -s $work/run.err ]] || fail "the headless level logged: $(head -c 400 "$work/run.err")"
grep -q '^level-start .*ended=1 ' "$work/run.txt" || fail "the headless level did not end: $(tail -3 "$work/run.txt")"
[[ -f $work/progress/prefs.db ]] || fail "the level saved no progress"

desktop=$(ls "$usr"/share/applications/*.desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
metainfo=$(ls "$usr"/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $(basename "$metainfo")"
id=$(basename "$desktop" .desktop)
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metainfo does not launch $id.desktop"
[[ -f $usr/share/swarmgate/screenshots/menu.png ]] || fail "no screenshot in share/swarmgate/screenshots"
for size in 16 24 32 48 64 128 256 512; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  [[ $(file -b "$png") == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] || fail "$png is $(file -b "$png")"
done
# Nothing of the machine it was built on in what the desktop reads.
if grep -rl -- "$src" "$usr/share/applications" "$usr/share/metainfo"; then fail "a build path in the desktop files"; fi
echo "package $(basename "$deb") checked"
