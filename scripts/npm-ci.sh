#!/usr/bin/env bash
# Installs a folder's npm packages as its package-lock.json pins them (npm ci), unless its
# node_modules already holds that lock's packages. No browser download: the browser tests use
# Debian's Chromium.
#
# Every package the lock pins must run on Debian 12's own Node.js (18.20.4), which the set-up
# installs where a machine has none: a lock whose package asks for a newer Node.js in its
# `engines` stops here, even on a machine whose own Node.js is newer.
#
#   bash scripts/npm-ci.sh <folder>
set -euo pipefail
dir=$1
node - "$dir/package-lock.json" 18.20.4 <<'EOF'
// Each `engines.node` in the lock must be comparisons `>=x[.y[.z]]` (joined by spaces, or
// alternatives joined by `||`, one of which holds) that the given version meets, where `*`
// stands for any version and a trailing `.*` for any rest (`>=10.*`, or `18.*`: that major
// version); any other form of range is refused rather than guessed at.
const [lockFile, oldest] = process.argv.slice(2);
const lock = JSON.parse(require('fs').readFileSync(lockFile, 'utf8'));
const number = (v) => v.split('.').concat(['0', '0']).slice(0, 3).map(Number);
const atLeast = (a, b) => {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] > b[i];
  return true;
};
const meets = (range) => range.split('||').some((alternative) => {
  const parts = alternative.replace(/>=\s+/g, '>=').trim().split(/\s+/);
  return parts.every((part) => {
    if (part === '*') return true;
    const major = /^v?(\d+)\.\*$/.exec(part);
    if (major) return number(oldest)[0] === Number(major[1]);
    const m = /^>=v?(\d+(?:\.\d+){0,2})(?:\.\*)?$/.exec(part);
    if (!m) throw new Error(`cannot tell whether "${range}" allows Node.js ${oldest}`);
    return atLeast(number(oldest), number(m[1]));
  });
});
let refused = 0;
for (const [where, entry] of Object.entries(lock.packages || {})) {
  const range = entry.engines && entry.engines.node;
  if (!range) continue;
  let ok = false;
  try {
    ok = meets(range);
  } catch (e) {
    console.error(`npm-ci: ${lockFile}: ${where}: ${e.message}`);
  }
  if (!ok) {
    console.error(`npm-ci: ${lockFile}: ${where}@${entry.version} asks for Node.js ${range}, ` +
                  `not ${oldest} (Debian 12's): pin a release that allows it`);
    refused++;
  }
}
process.exit(refused ? 1 : 0);
EOF
if ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.tav-lock.json"; then
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$dir/node_modules/.tav-lock.json"
fi
