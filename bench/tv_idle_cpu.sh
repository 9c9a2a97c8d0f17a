#!/bin/sh
# An idle framework program in tmux: the CPU time it uses over a measuring period (10 s unless
# given) and the bytes it writes to the terminal meanwhile. Run after building:
#   bench/tv_idle_cpu.sh [build-dir] [seconds]
set -eu
build=${1:-build}
period=${2:-10}
demo=$(cd "$build/tests" && pwd)/tv_demo
[ -x "$demo" ] || { echo "no $demo: build the target tv_demo first" >&2; exit 1; }
socket=morv-idle-$$
dir=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$dir"' EXIT

tmux -u -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 \
    "echo \$\$ > $dir/pid; TERM=xterm-256color LANG=C.UTF-8 exec $demo"
tmux -L "$socket" set-option -g status off >/dev/null
sleep 2  # start-up and the first screen
tmux -L "$socket" pipe-pane -t idle -o "cat > $dir/out"
sleep 0.5
pid=$(cat "$dir/pid")
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$period"
after=$(ticks)
bytes=$(wc -c < "$dir/out")
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v p="$period" -v b="$bytes" 'BEGIN {
    printf "idle program: %.3f s CPU in %d s = %.2f%% of a core; %d bytes written to the terminal\n",
        t / hz, p, 100 * t / hz / p, b }'
