#!/usr/bin/env bash
# Runs every benchmark against a build folder and prints each figure with its
# budget. Figures over budget are marked, not failed: this is no test. A
# benchmark that fails to run to its end is named and the others still run;
# the script then ends non-zero with the list of the failed ones.
#
#   bench/run.sh <build-dir>
set -euo pipefail

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
if [ ! -x "$build/tevarion" ]; then
  echo "$0: no executable at $build/tevarion" >&2
  exit 2
fi
minibrowser=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser
[ -x "$minibrowser" ] || { echo "$0: $minibrowser is missing (package libwebkit2gtk-4.1-0)" >&2; exit 2; }
[ -f "$root/web/out/index.html" ] || { echo "$0: no web export at web/out (run scripts/build-web.sh)" >&2; exit 2; }
[ -d "$root/tests/node_modules/selenium-webdriver" ] || { echo "$0: run npm ci in tests/ first (scripts/setup.sh does)" >&2; exit 2; }

failed=()
# Runs one benchmark; a failure is reported with its name and remembered.
bench() {
  local name=$1 status=0
  shift
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "BENCHMARK FAILED: $name (exit status $status)"
    failed+=("$name")
  fi
}
# bench/<script> in a throwaway desktop of its own; the other arguments are
# settings for its environment.
desktop() {
  local script=$1
  shift
  env TEVARION_BIN="$build/tevarion" "$@" "$root/tests/e2e/desktop/desktop-session.sh" node "$root/bench/$script"
}
vitest_bench() {
  (cd "$root/web" && NEXT_TELEMETRY_DISABLED=1 npx vitest bench --run --dir ../bench "$1")
}

# Asset requests: lookup + Brotli decode up to the response's start, for the
# largest file (its first 64 KiB; the rest is decoded as the engine reads it)
# and for the largest one decoded whole first, then every byte of the largest
# file (budget ≤ 3 ms each; the benchmark prints each line with its verdict).
asset_bench=$(find "$build" -name asset_bench -type f -perm -u+x -print -quit)
if [ -n "$asset_bench" ]; then
  bench asset_bench "$asset_bench" --benchmark_time_unit=ms
else
  echo "asset request: skipped, no asset_bench in $build (cmake --build $build --target asset_bench)"
fi

tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
read -ra x11_flags <<<"$(pkg-config --cflags --libs x11 xext)"
g++ -std=c++20 -O2 -o "$tools/first_paint" "$root/bench/first_paint.cpp" "${x11_flags[@]}"
read -ra gtk_flags <<<"$(pkg-config --cflags --libs gtk+-3.0)"
gcc -O2 -o "$tools/clipboard_owner" "$root/bench/clipboard_owner.c" "${gtk_flags[@]}"

# A white 800x600 screen: the app's window covers it exactly, MiniBrowser in
# full screen too, so the first paint reads the same way for both.
bench desktop desktop desktop.mjs TEVARION_XVFB_ARGS="-screen 0 800x600x24 -wr" \
  FIRST_PAINT="$tools/first_paint" MINIBROWSER="$minibrowser" EXPORT_URL="file://$root/web/out/index.html"

# CPU at rest: the launch screen, then the shell with the connection
# indicator connected to a local fake Ollama, 10 s each once their animations
# have ended (budget < 1 % of one core, host and web process alike).
bench idle-cpu desktop idle-cpu.mjs

# Closing the window with nothing pending: Alt+F4 to the process gone, the
# page's flush answered on the way (budget ≤ 300 ms).
bench close desktop close.mjs

# 1,000 inserts and a 1,000-row select through the SQL bridge, next to SQLite
# natively (aim: the select within 5x).
sql_bench=$(find "$build" -name sql_bench -type f -perm -u+x -print -quit)
if [ -n "$sql_bench" ]; then
  bench sql desktop sql.mjs SQL_BENCH="$sql_bench"
else
  echo "SQL bridge: skipped, no sql_bench in $build (cmake --build $build --target sql_bench)"
fi

# Our own overhead of one generation with the model answering at once: prompt
# building, validation, step cleaning and traceability for a 60-case answer
# (budget ≤ 300 ms per generation; the mean column is per generation).
echo "generation overhead, 60-case answer   [budget: ≤ 300 ms]"
bench generation.bench vitest_bench generation.bench

# listTestSuites and the suites store's first load with 1,000 suites of 20
# cases, in the page through the real SQL bridge (budget ≤ 150 ms).
bench storage desktop storage.mjs

# The dashboard's first frame over 1,000 suites and 500 runs on a first visit
# with nothing read yet (budget < 150 ms) and once the stores have loaded
# (budget < 300 ms); the Suites page's first visit to its list beside it.
bench dashboard desktop dashboard.mjs

# The executions home's first useful frame from a fresh page load over 1,000
# suites and 500 runs, beside the bare reads it waits for (budget ≤ 150 ms).
bench executions-home desktop executions-home.mjs

# A 10,000-case suite opened on Suites and on the test plan page, searched,
# sorted and reordered (budget ≤ 500 ms to open, no frame gap over 100 ms),
# and a 500-case suite scrolled (budget: no dropped frame).
bench large-suite desktop large-suite.mjs

# Typing 20 characters into the Knowledge search over 500 articles of 2.4 KB
# in 5 unfolded categories, the Kanban search over 300 cards and the Evidence
# search over 400 cases: each keystroke to its painted result (budget ≤ 50 ms)
# and the longest frame gap (budget ≤ 100 ms).
bench search-lists desktop search-lists.mjs

# Download Backup, Delete Everything and Restore of 1,000 suites and 200 MB
# of evidence through the Settings page, with the longest frame gap of each.
bench backup desktop backup.mjs

# 200 concurrent HTTP bridge calls to a loopback server; the main thread's
# longest stall meanwhile (aim: ≤ 100 ms).
bench http-bridge desktop http-bridge.mjs

# Peak memory while a large answer crosses the HTTP and local model bridges:
# the commands alone, then the whole host with the page (aim: near one copy of
# the body for the commands).
http_memory_bench=$(find "$build" -name http_memory_bench -type f -perm -u+x -print -quit)
if [ -n "$http_memory_bench" ]; then
  bench http_memory_bench "$http_memory_bench" 16 48
else
  echo "HTTP bridge memory: skipped, no http_memory_bench in $build (cmake --build $build --target http_memory_bench)"
fi
bench http-memory desktop http-memory.mjs

# Export of one 500-case suite with a full analysis: the Excel workbook, the
# Test Plan PDF and the Execution Summary Report of a run over all its cases,
# each built to its final bytes (budgets ≤ 2 s / ≤ 4 s / < 4 s; the mean
# column is per export, in ms).
echo "export of a 500-case suite: Excel / Test Plan PDF / Execution Summary Report   [budget: ≤ 2 s / ≤ 4 s / < 4 s]"
bench exports.bench vitest_bench exports.bench

# Trends, flaky detection and risk over 200 runs of a 500-case suite, all
# three together (budget ≤ 200 ms; the mean column is per pass, in ms).
echo "execution analyses, 200 runs x 500 cases   [budget: ≤ 200 ms]"
bench analysis.bench vitest_bench analysis.bench

# A 200 MiB file of each kind through the File Generator in the real window:
# the total time and the page thread's longest stall meanwhile (budget: no
# stall over 100 ms).
bench file-generator desktop file-generator.mjs

# The text tools with big inputs through their own controls: JSON Formatter
# with 1 MB and 10 MB, JWT Decoder with a 6.7 MB token, Regex Tester with the
# date pattern over 1,025,000 characters, JSON Diff with two 10 MB documents.
# Each row: paste, the work, then 20 typed characters, with the longest frame
# gap of each; the big JSON and the token also with Ctrl+V through the system
# clipboard (budget: no stall over 100 ms; keystroke to paint ≤ 50 ms).
bench text-tools desktop text-tools.mjs CLIPBOARD_OWNER="$tools/clipboard_owner"

# A 50 MB and a 100 MB file picked into an Evidence case, and a 6000 x 6000
# PNG padded to 150 MB made and saved by the image test data tool: the work's
# time and the page thread's longest frame gap (budget: no gap over 100 ms).
bench big-files desktop big-files.mjs

if [ ${#failed[@]} -gt 0 ]; then
  echo "${#failed[@]} benchmark(s) failed to run to their end: ${failed[*]}"
  exit 1
fi
echo "every benchmark ran to its end"
