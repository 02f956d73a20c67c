#!/usr/bin/env bash
# Desktop end-to-end tests: the real executable in a throwaway desktop, driven
# through WebKitWebDriver by node's test runner. Exits with the runner's status.
#
#   tests/e2e/desktop/run.sh <path-to-tevarion> [test-file...]
# Without test files every *.test.mjs here runs.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 <path-to-tevarion> [test-file...]" >&2
  exit 2
fi
if [ ! -x "$1" ] || [ -d "$1" ]; then
  echo "$0: not an executable: $1" >&2
  exit 2
fi
command -v WebKitWebDriver >/dev/null || { echo "$0: WebKitWebDriver is missing (run scripts/setup.sh)" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
tests_root=$(cd "$here/../.." && pwd)
if [ ! -d "$tests_root/node_modules/selenium-webdriver" ]; then
  echo "$0: run npm ci in $tests_root first (scripts/setup.sh does)" >&2
  exit 2
fi

export TEVARION_BIN
TEVARION_BIN=$(realpath "$1")

# The tests start one WebKitWebDriver per app home (see harness.mjs), and files
# run one at a time: they share one screen and one keyboard focus.
shift
if [ $# -gt 0 ]; then
  files=()
  for file in "$@"; do files+=("$(realpath "$file")"); done
else
  files=("$here"/*.test.mjs)
fi
exec "$here/desktop-session.sh" node --test --test-reporter=spec --test-concurrency=1 --test-timeout=300000 "${files[@]}"
