#!/usr/bin/env bash
# Runs a command on a private session bus with an unlocked gnome-keyring, in a
# temporary HOME that is removed afterwards; the credential tests run in it.
# Listing a test binary's tests needs neither, so that runs directly.
#
#   keyring-session.sh COMMAND [ARG...]
set -euo pipefail

for argument in "$@"; do
  [ "$argument" != --gtest_list_tests ] || exec "$@"
done

if [ "${TEVARION_KEYRING_SESSION:-}" != inside ]; then
  for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (run scripts/setup.sh)" >&2; exit 2; }
  done
  root=$(mktemp -d "${TMPDIR:-/tmp}/keyring-session.XXXXXX")
  trap 'rm -rf "$root"' EXIT
  mkdir -p "$root/home" "$root/runtime"
  chmod 700 "$root/runtime"
  # No display: the keyring must never try to prompt.
  set +e
  env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
    HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" XDG_DATA_HOME="$root/home/.local/share" \
    XDG_CONFIG_HOME="$root/home/.config" XDG_CACHE_HOME="$root/home/.cache" \
    TEVARION_KEYRING_SESSION=inside dbus-run-session -- "$0" "$@"
  status=$?
  exit "$status"
fi

# An empty password never creates the login keyring, so use a real one.
printf %s test | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true; wait "$keyring" 2>/dev/null || true' EXIT
# Until the daemon owns the name, a client call would have the bus start
# another, locked one.
for _ in $(seq 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    set +e
    "$@"
    exit $?
  fi
  kill -0 "$keyring" 2>/dev/null || break
  sleep 0.05
done
echo "$0: the keyring daemon did not start" >&2
cat "$XDG_RUNTIME_DIR/keyring.log" >&2 || true
exit 2
