#!/usr/bin/env bash
# Web-mode end-to-end tests: the static export (web/out) served on loopback,
# driven in Debian's chromium through playwright-core by node's test runner.
#
#   tests/e2e/web/run.sh [test-file...]
# Without test files every *.test.mjs here runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tests_root=$(cd "$here/../.." && pwd)
repo_root=$(cd "$tests_root/.." && pwd)

chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || { echo "$0: $chromium is missing (apt-get install chromium)" >&2; exit 2; }
[ -d "$tests_root/node_modules/playwright-core" ] || { echo "$0: run npm ci in $tests_root first" >&2; exit 2; }
[ -f "$repo_root/web/out/index.html" ] || { echo "$0: no static export: run npm run build in $repo_root/web first" >&2; exit 2; }

# A throwaway home: chromium writes its crash and font caches there.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/data"
export CHROMIUM="$chromium" PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1

files=()
for file in "$@"; do files+=("$(realpath "$file")"); done
[ ${#files[@]} -gt 0 ] || files=("$here"/*.test.mjs)
cd "$here"
node --test --test-reporter=spec --test-concurrency=1 --test-timeout=120000 "${files[@]}"
