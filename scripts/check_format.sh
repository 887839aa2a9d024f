#!/usr/bin/env bash
# Fails when a C or C++ source of ours is not laid out as .clang-format says.
# Fix with: git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror
echo "format: clean"
