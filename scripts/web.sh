#!/usr/bin/env bash
# Builds the game for the browser into build-web/site/: the libraries first (once per machine,
# scripts/deps/web.sh) and Closure Compiler (npm), then the `web` preset. With --serve, serves
# the site on 127.0.0.1 and prints its address (PORT picks the port, 8896 unless set).
#
#   bash scripts/web.sh            # build
#   bash scripts/web.sh --serve    # build, then play at the printed address
set -euo pipefail
cd "$(dirname "$0")/.."

TAV_WEB_DEPS=$(nice -n 10 bash scripts/deps/web.sh | tail -n 1)
export TAV_WEB_DEPS
# Closure Compiler for the program's JavaScript, as cmake/web/closure/package-lock.json pins it.
bash scripts/npm-ci.sh cmake/web/closure
export TAV_CLOSURE_COMPILER=$PWD/cmake/web/closure/node_modules/google-closure-compiler-linux/compiler
cmake --preset web >/dev/null
cmake --build build-web -j "$(nproc)"

if [ "${1:-}" = "--serve" ]; then
    port=${PORT:-8896}
    exec node tests/web/server.js build-web/site "$port"
fi
