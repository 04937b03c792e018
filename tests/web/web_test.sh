#!/bin/bash
# The web page in headless Debian chromium: builds build-web/ (scripts/web.sh --build), installs
# the test's npm packages into tests/web/node_modules (git-ignored) and runs web_test.js against
# the headless driver. Skipped (77) where emscripten, chromium or npm is missing
# (a failure with KALMIRO_NO_SKIP=1).
# Usage: web_test.sh PATH_TO_KALMIRO [TEST_SCRIPT]   (web_test.js unless named: shape_test.js)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
kalmiro=$(realpath "$1")
for tool in emcc chromium npm node; do
  command -v "$tool" >/dev/null && continue
  # Where scripts/test.sh installed every tool, a missing one is a failure, not a skip.
  [[ ${KALMIRO_NO_SKIP:-} == 1 ]] && { echo "FAIL: no $tool (KALMIRO_NO_SKIP=1)"; exit 1; }
  echo "skipped: no $tool (bash scripts/install-deps.sh --tests)"; exit 77
done
# Warnings are errors here, as in every test build.
KALMIRO_WERROR=ON bash "$root/scripts/web.sh" --build
cd "$here"
[ -f node_modules/puppeteer-core/package.json ] || npm ci --no-audit --no-fund --loglevel=error
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "${2:-web_test.js}" "$kalmiro" "$root/build-web" "$work" || {
  keep=$(mktemp -d /tmp/kalmiro-web-XXXXXX)
  cp -r "$work"/. "$keep"
  echo "pictures and files of the failed run kept in $keep"
  exit 1
}
