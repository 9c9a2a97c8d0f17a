#!/usr/bin/env bash
# smoke-start.sh BINARY: the first minute of a user's session with one built morv. Prints its
# --version, starts it in an 80x25 tmux pane (a private tmux server, a fresh folder), waits for
# the first screen (the menu bar and the register status line), quits with Alt-X and checks
# the exit code and the saved morv.cfg. Used by `make test` for the Release and static builds.
set -euo pipefail

binary=$(realpath "$1")
"$binary" --version

work=$(mktemp -d)
socket="$work/tmux.sock"
cleanup() { tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

cd "$work"
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -s smoke \
  "env TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 '$binary'; echo \"exit=\$?\" > '$work/rc'; sleep 600"

screen() { tmux -S "$socket" capture-pane -p -t smoke; }
wait_for() {  # wait_for <text> <seconds>
  local deadline=$((SECONDS + $2))
  while [ $SECONDS -lt "$deadline" ]; do
    if screen | grep -qF "$1"; then return 0; fi
    sleep 0.2
  done
  echo "smoke-start: '$1' never showed; the pane was:" >&2
  screen >&2
  return 1
}

wait_for "170h" 30      # the register status line names the channel MORV starts on
sleep 1                 # the stopwatch calibration that follows the first screen
tmux -S "$socket" send-keys -t smoke M-x
deadline=$((SECONDS + 30))
while [ ! -s "$work/rc" ] && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
if [ "$(cat "$work/rc" 2>/dev/null)" != "exit=0" ]; then
  echo "smoke-start: $binary did not end with exit code 0 after Alt-X ($(cat "$work/rc" 2>/dev/null))" >&2
  screen >&2
  exit 1
fi
if [ "$(stat -c %s "$work/morv.cfg")" != 707 ]; then
  echo "smoke-start: morv.cfg was not saved as 707 bytes" >&2
  exit 1
fi
echo "smoke-start: $binary started, showed its first screen and quit cleanly"
