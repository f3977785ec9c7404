#!/usr/bin/env bash
# run_web_test.sh parts|browser SOURCE_DIR SITE_DIR OUTPUT_DIR
# Runs one of the browser build's tests; 77 (skipped) when what it needs is
# not there: node, the node packages of package.json (npm ci), the built site.
set -u
kind=$1 source=$2 site=$3 output=$4
command -v node >/dev/null || { echo "skipped: no node"; exit 77; }
case $kind in
  parts)
    exec node --test "$source/tests/web/parts_test.js"
    ;;
  browser)
    [ -d "$source/node_modules/playwright-core" ] || { echo "skipped: no playwright-core (npm ci)"; exit 77; }
    [ -f "$site/tavine.wasm" ] || { echo "skipped: no site in $site (scripts/web --build-only)"; exit 77; }
    command -v chromium >/dev/null || [ -x /usr/bin/chromium ] || { echo "skipped: no chromium"; exit 77; }
    rm -rf "$output" && mkdir -p "$output"
    echo "screenshots in $output"
    exec node "$source/tests/web/browser_test.js" "$site" "$output"
    ;;
esac
exit 2
