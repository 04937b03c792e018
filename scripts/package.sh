#!/usr/bin/env bash
# Builds the Debian package dist/kalmiro_VERSION_amd64.deb (CPack's DEB generator; its Depends
# found by dpkg-shlibdeps): the program in /usr/games, its manual page, the desktop entry, the
# icon, the copyright and the changelog, with packaging/'s lintian overrides. Builds in
# build-package/, or in the build folder given (the tests pass theirs, so nothing is compiled
# twice). Prints the package's name. Usage: scripts/package.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
build=${1:-build-package}
if [[ -z ${1:-} ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF >/dev/null
else
    cmake -S . -B "$build" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target kalmiro kalmiro_icon_svg kalmiro_gzipped >/dev/null
rm -f "$build"/kalmiro_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p dist
package=$(ls "$build"/kalmiro_*.deb)
cp "$package" dist/
echo "dist/$(basename "$package")"
