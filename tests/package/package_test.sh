#!/usr/bin/env bash
# The Debian package as scripts/package.sh writes it: the program in the games folder, the
# manual page and the changelog gzipped as Debian keeps them, the copyright (the MIT licence and
# the licences of the libraries the program links or carries), the desktop entry
# starting the installed program by its full path with the icon, the icon in the hicolor theme,
# Depends naming the SDL2, libpng and libuchardet runtime packages, and the packaged program running.
# lintian finds no error and no warning in it. Installed with dpkg (as root, or through sudo),
# the program runs from /usr/games and man finds its page; removed and purged, nothing of it is
# left. A kalmiro package already installed is left alone: then the installing is skipped, or
# fails where every check must run (KALMIRO_NO_SKIP=1, as scripts/test.sh sets).
# Usage: tests/package/package_test.sh [BUILD] (as scripts/package.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "FAIL: $*"; exit 1; }
deb=$(bash scripts/package.sh "$@" | tail -n 1)
[[ $deb =~ ^dist/kalmiro_[0-9.]+_amd64\.deb$ && -f $deb ]] || fail "no package: $deb"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/games/kalmiro ./usr/share/man/man6/kalmiro.6.gz ./usr/share/applications/kalmiro.desktop \
    ./usr/share/icons/hicolor/scalable/apps/kalmiro.svg ./usr/share/doc/kalmiro/copyright \
    ./usr/share/doc/kalmiro/changelog.gz ./usr/share/lintian/overrides/kalmiro; do
    grep -qx "$file" <<<"$contents" || fail "$deb lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libsdl2-2.0-0 libpng16-16 libuchardet0 libstdc++6 libc6; do
    grep -q "\b$package (>= " <<<"$depends" || fail "Depends lacks $package: $depends"
done
unpacked=$(mktemp -d)
installed=0
as_root=()
[[ $(id -u) == 0 ]] || as_root=(sudo -n)
# However the test ends, a package it installed does not stay.
trap '((installed)) && "${as_root[@]}" dpkg --purge kalmiro >/dev/null 2>&1; rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
grep -qx "Exec=/usr/games/kalmiro" "$unpacked/usr/share/applications/kalmiro.desktop" || fail "the entry does not start /usr/games/kalmiro"
grep -qx "Icon=kalmiro" "$unpacked/usr/share/applications/kalmiro.desktop" || fail "the entry has not the icon"
[[ $("$unpacked/usr/games/kalmiro" --version) == "kalmiro "* ]] || fail "the packaged program does not run"
# The licence: MIT (Expat, as the machine-readable format names it) for the program's files, in
# full and as the LICENSE file has it, and a paragraph naming each library the program links or
# carries with its licence; --version says it too.
copyright=$unpacked/usr/share/doc/kalmiro/copyright
head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in the machine-readable format"
grep -q "^License: unstated" "$copyright" && fail "the copyright file still names no licence"
awk '/^Files: \*$/{f=1} f&&/^License:/{print; exit}' "$copyright" | grep -qx "License: Expat" ||
    fail "the program's files are not under the MIT licence (Expat) in the copyright file"
grep -q "^Copyright: 2026-2027 KALMIRO developers$" "$copyright" || fail "the copyright file lacks the developers' years"
# The licence's own words, as in LICENSE (the format's continuation lines, one space in).
awk 'prev=="" && $0=="License: Expat"{p=1; prev=$0; next} p&&!/^ /{exit} p{sub(/^ /, ""); sub(/^\.$/, ""); print} {prev=$0}' \
    "$copyright" >"$unpacked/expat"
sed -n '/^Permission is hereby granted/,$p' LICENSE | diff -q - "$unpacked/expat" >/dev/null ||
    fail "the copyright file's Expat text is not LICENSE's"
for library in "SDL2:Zlib" "zlib:Zlib" "libpng:libpng" "libuchardet:MPL-1.1 or GPL-2+ or LGPL-2.1+" \
    "nlohmann/json:Expat" "CLI11:BSD-3-clause"; do
    name=${library%%:*} licence=${library#*:}
    # The library is named in the Comment of its licence's own paragraph.
    awk -v l="License: $licence" -v n="$name" '$0==l{p=1;next} p&&/^$/{p=0} p&&index($0,n){found=1} END{exit !found}' \
        "$copyright" || fail "the copyright file does not give $name's licence ($licence)"
done
"$unpacked/usr/games/kalmiro" --version | grep -q "MIT licence" || fail "--version does not name the MIT licence"
# The changelog's newest entry is this version.
version=$(dpkg-deb -f "$deb" Version)
[[ $(zcat "$unpacked/usr/share/doc/kalmiro/changelog.gz" | head -n 1) == "kalmiro ($version) "* ]] ||
    fail "the changelog's newest entry is not version $version"

# Debian's own judge, at its default level: the tags it lets pass are in the package's
# overrides, each with its reason.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps.sh --tests)"
lintian_said=$(lintian --fail-on error,warning "$deb" 2>&1) || fail "lintian: $lintian_said"
! grep -q '^[EW]: ' <<<"$lintian_said" || fail "lintian: $lintian_said"

if dpkg-query -W -f='${Status}' kalmiro 2>/dev/null | grep -q "install ok installed"; then
    [[ ${KALMIRO_NO_SKIP:-} == 1 ]] && fail "a kalmiro package is installed here; the test would replace it"
    echo "package $deb: Depends: $depends; lintian clean; not installed, as a kalmiro package already is"
    exit 0
fi
[[ ${#as_root[@]} == 0 ]] || sudo -n true 2>/dev/null || {
    [[ ${KALMIRO_NO_SKIP:-} == 1 ]] && fail "installing the package needs root or sudo"
    echo "package $deb: Depends: $depends; lintian clean; not installed, for want of root or sudo"
    exit 0
}
installed=1
"${as_root[@]}" dpkg -i "$deb" >/dev/null || fail "dpkg -i $deb failed"
files=$(dpkg -L kalmiro)
[[ $(/usr/games/kalmiro --version | head -n 1) == "kalmiro $version" ]] || fail "the installed program does not run"
played=$(mktemp -d)
(cd "$played" && : >empty && /usr/games/kalmiro --headless --script empty --screenshot title.png && [[ -s title.png ]]) ||
    fail "the installed program does not play headless"
rm -rf "$played"
[[ $(man -w kalmiro) == /usr/share/man/man6/kalmiro.6.gz ]] || fail "man does not find the installed page"
"${as_root[@]}" dpkg -r kalmiro >/dev/null || fail "dpkg -r kalmiro failed"
# Removed, a package with no settings of its own is gone already; purged, any is.
if [[ $(dpkg-query -W -f='${db:Status-Status}' kalmiro 2>/dev/null) == config-files ]]; then
    "${as_root[@]}" dpkg --purge kalmiro >/dev/null || fail "dpkg --purge kalmiro failed"
fi
installed=0
status=$(dpkg-query -W -f='${db:Status-Status}' kalmiro 2>/dev/null || true)
[[ -z $status || $status == not-installed ]] || fail "dpkg still has kalmiro after the purge: $status"
left=()
while read -r file; do
    # The folders it shares with other packages (/usr, /usr/share/man, ...) stay; its own go.
    if [[ -e $file && ! -d $file ]] || [[ $file == */kalmiro && -e $file ]]; then left+=("$file"); fi
done <<<"$files"
((${#left[@]} == 0)) || fail "left after the purge: ${left[*]}"
echo "package $deb: Depends: $depends; lintian clean; installed, run, removed and purged without a trace"
