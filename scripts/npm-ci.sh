#!/usr/bin/env bash
# Installs a folder's npm packages as its package-lock.json pins them (npm ci), unless its
# node_modules already holds that lock's packages. No browser download: the browser tests use
# Debian's Chromium.
#
#   bash scripts/npm-ci.sh <folder>
set -euo pipefail
dir=$1
if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.tav-lock.json"; then
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$dir/node_modules/.tav-lock.json"
fi
