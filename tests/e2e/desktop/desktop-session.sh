#!/usr/bin/env bash
# Runs a command inside a throwaway desktop: Xvfb, a private session bus, the
# openbox window manager (maximize and minimize do nothing without one) and an
# unlocked gnome-keyring. HOME and the XDG folders point into a temporary folder
# that is removed afterwards. Exits with the command's status.
# TEVARION_XVFB_ARGS replaces the X server's arguments (default: a 1280x800 screen).
#
#   tests/e2e/desktop/desktop-session.sh COMMAND [ARG...]
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARG...]" >&2
  exit 2
fi

if [ "${TEVARION_DESKTOP_SESSION:-}" != inside ]; then
  for tool in xvfb-run xauth dbus-run-session dbus-send setsid openbox gnome-keyring-daemon secret-tool xprop xdotool import; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing (run scripts/setup.sh)" >&2; exit 2; }
  done
  export TEVARION_DESKTOP_SESSION=inside
  # Keeps GTK's accessibility bridge off the test bus.
  export NO_AT_BRIDGE=1
  # A session bus inherited from the caller would leak into the test desktop.
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  exec xvfb-run -a -s "${TEVARION_XVFB_ARGS:--screen 0 1280x800x24}" dbus-run-session -- "$0" "$@"
fi

session_root=$(mktemp -d "${TMPDIR:-/tmp}/tevarion-desktop.XXXXXX")
log_dir="$session_root/logs"
mkdir -p "$log_dir"

# Ends whatever this script left running (its children and their children),
# deepest first, then removes the temporary folder.
descendants() {
  local child
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do
    descendants "$child"
    echo "$child"
  done
}
command_pid=
cleanup() {
  local status=$? pids
  trap - EXIT INT TERM
  # The command runs in a process group of its own, which also holds what it
  # started and then left behind (orphans are no longer our descendants).
  [ -z "$command_pid" ] || kill -- -"$command_pid" 2>/dev/null || true
  mapfile -t pids < <(descendants $$)
  if [ ${#pids[@]} -gt 0 ]; then
    kill "${pids[@]}" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "${pids[@]}" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "${pids[@]}" 2>/dev/null || true
  fi
  rm -rf "$session_root"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export HOME="$session_root/home"
export XDG_CONFIG_HOME="$session_root/config"
export XDG_DATA_HOME="$session_root/data"
export XDG_CACHE_HOME="$session_root/cache"
export XDG_RUNTIME_DIR="$session_root/runtime"
export TMPDIR="$session_root/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Polls a condition for up to $1 seconds.
wait_until() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}
fail_with_log() {
  echo "$0: $1" >&2
  cat "$2" >&2 || true
  exit 2
}

openbox --sm-disable >"$log_dir/openbox.log" 2>&1 &
wm_managing() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_until 10 wm_managing || fail_with_log "openbox did not start" "$log_dir/openbox.log"

# Services the bus starts (the keyring's unlock prompt) need the bus and the
# display, as in a real session.
dbus-update-activation-environment DBUS_SESSION_BUS_ADDRESS DISPLAY XAUTHORITY >/dev/null 2>&1 || true

# An empty password never creates the login keyring, so use a real one.
printf %s test | gnome-keyring-daemon --foreground --unlock --components=secrets \
  >"$log_dir/keyring.log" 2>&1 &
# Until our daemon owns the name, a client call would have the bus start
# another, locked one.
secrets_owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q 'boolean true'
}
wait_until 10 secrets_owned || fail_with_log "the keyring daemon did not start" "$log_dir/keyring.log"
keyring_ready() {
  printf %s ready | secret-tool store --label=probe tevarion-session probe &&
    [ "$(secret-tool lookup tevarion-session probe)" = ready ] &&
    secret-tool clear tevarion-session probe
}
wait_until 10 keyring_ready || fail_with_log "the keyring could not be unlocked" "$log_dir/keyring.log"

setsid "$@" &
command_pid=$!
set +e
wait "$command_pid"
status=$?
set -e
exit "$status"
