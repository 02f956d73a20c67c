#!/usr/bin/env bash
# Fails when clang-tidy (.clang-tidy) finds anything in the host's own C++
# sources, each read with the flags it is built with in the test build.
#
#   scripts/check-tidy.sh [build-dir]     (default build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-test}
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "$0: $database is missing: configure $build with CMake first" >&2
  exit 2
fi

root=$(pwd)
# Translation units of src/, shell/, tools/ and manifest/; their headers are
# checked through them (HeaderFilterRegex).
mapfile -t files < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
  grep -E "^$root/(src|shell|tools|manifest)/" | sort -u)
if [ ${#files[@]} -eq 0 ]; then
  echo "$0: no host sources in $database" >&2
  exit 2
fi

start=$SECONDS
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
    >"$log" 2>&1 || status=$?
# clang-tidy counts its suppressed warnings on stderr even when quiet.
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^[0-9]+ warnings? treated as errors?$' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy: findings in the files above ($((SECONDS - start)) s)" >&2
  exit 1
fi
echo "clang-tidy: ${#files[@]} files clean ($((SECONDS - start)) s)"
