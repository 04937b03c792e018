#!/usr/bin/env bash
# The Debian package as scripts/package.sh writes it: the program in the games folder, the
# manual page, the desktop entry starting the installed program by its full path with the icon,
# the icon in the hicolor theme, Depends naming the SDL2 and libpng runtime packages, and the
# packaged program running. Usage: tests/package/package_test.sh [BUILD] (as scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*"; exit 1; }
deb=$(bash scripts/package.sh "$@" | tail -n 1)
[[ $deb =~ ^dist/kalmiro_[0-9.]+_amd64\.deb$ && -f $deb ]] || fail "no package: $deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/games/kalmiro ./usr/share/man/man6/kalmiro.6 ./usr/share/applications/kalmiro.desktop \
    ./usr/share/icons/hicolor/scalable/apps/kalmiro.svg; do
    grep -qx "$file" <<<"$contents" || fail "$deb lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libpng16-16 libstdc++6 libc6; do
    grep -q "\b$package (>= " <<<"$depends" || fail "Depends lacks $package: $depends"
done
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
grep -qx "Exec=/usr/games/kalmiro" "$unpacked/usr/share/applications/kalmiro.desktop" || fail "the entry does not start /usr/games/kalmiro"
grep -qx "Icon=kalmiro" "$unpacked/usr/share/applications/kalmiro.desktop" || fail "the entry has not the icon"
[[ $("$unpacked/usr/games/kalmiro" --version) == "kalmiro "* ]] || fail "the packaged program does not run"
echo "package $deb: Depends: $depends"
