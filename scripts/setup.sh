#!/usr/bin/env bash
# Installs what is missing: Debian packages with apt-get, npm packages with
# npm ci. Quick when nothing is missing.
#
#   scripts/setup.sh run    what building and running the app needs (make run, make build)
#   scripts/setup.sh test   that, and what the tests and benchmarks need (make test, make bench)
#
# TEVARION_SETUP_DRY_RUN=1 takes every package as missing and prints what
# would be installed, installing nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-test}
dry_run=${TEVARION_SETUP_DRY_RUN:-}

run_packages=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev
  libbrotli-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev libicu-dev libsecret-1-dev
  nlohmann-json3-dev libfmt-dev libasio-dev fonts-dejavu-extra fonts-droid-fallback
  gstreamer1.0-libav ca-certificates
)
test_packages=(
  clang-format clang-tidy libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox dbus gnome-keyring libsecret-tools webkit2gtk-driver xdotool x11-utils imagemagick
  chromium poppler-utils qpdf ffmpeg
  unzip libxml2-utils libreoffice-writer-nogui libreoffice-calc-nogui
)
case $mode in
  run)
    packages=("${run_packages[@]}")
    npm_dirs=(web)
    ;;
  test)
    packages=("${run_packages[@]}" "${test_packages[@]}")
    npm_dirs=(web tests)
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
if [ -n "$dry_run" ] || ! command -v node >/dev/null 2>&1; then packages+=(nodejs npm); fi

# One query for all: asking package by package takes seconds.
installed=" "
[ -n "$dry_run" ] || installed+=$(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null | sed -n 's/^installed //p' | tr '\n' ' ' || true)
missing=()
for package in "${packages[@]}"; do
  [[ $installed == *" $package "* ]] || missing+=("$package")
done
if [ -n "$dry_run" ]; then
  echo "$mode would install (${#missing[@]} packages): ${missing[*]}"
  echo "$mode would run npm ci in: ${npm_dirs[*]}"
  exit 0
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm ci only when the lock changed since the last install.
export NEXT_TELEMETRY_DISABLED=1
for dir in "${npm_dirs[@]}"; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.tevarion-lock"
  want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$want" >"$stamp"
  fi
done
