#!/usr/bin/env bash
# Builds the static export in web/out unless it is newer than every source.
set -euo pipefail
cd "$(dirname "$0")/../web"
export NEXT_TELEMETRY_DISABLED=1
# The fonts PDFs embed come from the system's font packages.
node scripts/pdf-fonts.mjs
stamp=out/.tevarion-built
if [ -f "$stamp" ] && [ -z "$(find . \( -path ./node_modules -o -path ./out -o -path ./.next \) -prune -o -type f -newer "$stamp" -print -quit)" ]; then
  exit 0
fi
# The stamp takes the time the build started, so a source edited while it
# runs still counts as newer next time.
started=$(mktemp)
trap 'rm -f "$started"' EXIT
npm run build --silent
touch -r "$started" "$stamp"
