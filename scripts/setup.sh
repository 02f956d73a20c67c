#!/usr/bin/env bash
# Installs what the build and the tests need and is not there yet: Debian
# packages with apt-get, npm packages with npm ci. Quick when nothing is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config clang-format clang-tidy
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev
  libbrotli-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev libicu-dev libsecret-1-dev
  nlohmann-json3-dev libfmt-dev libasio-dev fonts-dejavu-extra fonts-droid-fallback
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox dbus gnome-keyring libsecret-tools webkit2gtk-driver xdotool x11-utils imagemagick
  gstreamer1.0-libav ca-certificates chromium poppler-utils qpdf ffmpeg
  unzip libxml2-utils libreoffice-writer-nogui libreoffice-calc-nogui
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$package")
done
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
for dir in web tests; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.tevarion-lock"
  want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
    echo "$want" >"$stamp"
  fi
done
