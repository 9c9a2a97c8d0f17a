#!/usr/bin/env bash
# fresh-check.sh: the README's two commands on a machine that has nothing yet. Builds a minimal
# Debian 12 root with mmdebstrap from this machine's own apt sources, adds only git and make,
# clones this checkout into it and runs there, as root of that machine would:
#   make run    up to the first screen (in a tmux pane of this machine), then Alt-X
#   make test   to green
# Needs root (chroot and the mounts of /proc, /sys and /dev). FRESH_ROOT names the folder to
# build the root in (default: a new temporary folder, removed afterwards).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check needs root (it builds a Debian root and chroots into it)" >&2
  exit 1
fi
if ! command -v mmdebstrap >/dev/null 2>&1 || ! command -v tmux >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap tmux
fi

root=${FRESH_ROOT:-$(mktemp -d /tmp/morv-fresh.XXXXXX)}
socket=$(mktemp -u /tmp/morv-fresh-tmux.XXXXXX)
mounted=()
cleanup() {
  tmux -S "$socket" kill-server 2>/dev/null || true
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[$i]}" 2>/dev/null || true; done
  # Never remove the root while anything is still mounted inside it: the bind mounts are this
  # machine's own /dev, /proc and /sys.
  if [ -z "${FRESH_ROOT:-}" ]; then
    if grep -qF " $root/" /proc/mounts; then
      echo "fresh-check: mounts remain under $root; it is left in place" >&2
    else
      rm -rf "$root"
    fi
  fi
}
trap cleanup EXIT

# The apt sources of this machine, in the one-line form every mmdebstrap reads.
sources=$(mktemp)
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  awk '/^URIs:/{u=$2} /^Suites:/{s=""; for(i=2;i<=NF;i++) s=s" "$i} /^Components:/{c=""; for(i=2;i<=NF;i++) c=c" "$i}
       /^$/{if(u!=""){n=split(s,a," "); for(i=1;i<=n;i++) print "deb "u" "a[i]c}; u=""}
       END{if(u!=""){n=split(s,a," "); for(i=1;i<=n;i++) print "deb "u" "a[i]c}}' \
    /etc/apt/sources.list.d/debian.sources > "$sources"
fi
if [ -f /etc/apt/sources.list ]; then grep -E '^deb ' /etc/apt/sources.list >> "$sources" || true; fi
if [ ! -s "$sources" ]; then echo "deb http://deb.debian.org/debian bookworm main" > "$sources"; fi
echo "== a minimal Debian 12 root in $root, from:"; cat "$sources"

mmdebstrap --variant=minbase --include=git,make bookworm "$root" "$sources"
rm -f "$sources"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done

# The checkout as a newcomer gets it: a clone (what has been committed), with the shared real-
# drive corpus beside it where this checkout has one.
git clone -q "$here" "$root/work/morv"
if [ -d "$here/../shared/corpus-libatasmart" ]; then
  mkdir -p "$root/work/shared" && cp -r "$here/../shared/corpus-libatasmart" "$root/work/shared/"
fi

in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
            LANG=C.UTF-8 TERM=xterm-256color "$@"; }

echo "== make run, up to the first screen"
tmux -S "$socket" -f /dev/null new-session -d -x 80 -y 25 -s fresh \
  "chroot '$root' /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=xterm-256color bash -c 'cd /work/morv && make run'; echo \"exit=\$?\" > '$root/run.rc'; sleep 600"
deadline=$((SECONDS + 3600))
until tmux -S "$socket" capture-pane -p -t fresh | grep -qF "170h"; do
  if [ -s "$root/run.rc" ] || [ $SECONDS -ge $deadline ]; then
    echo "fresh-check: make run never showed MORV's first screen:" >&2
    tmux -S "$socket" capture-pane -p -S -60 -t fresh >&2
    exit 1
  fi
  sleep 1
done
sleep 1
tmux -S "$socket" send-keys -t fresh M-x
deadline=$((SECONDS + 60))
while [ ! -s "$root/run.rc" ] && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
if [ "$(cat "$root/run.rc" 2>/dev/null)" != "exit=0" ]; then
  echo "fresh-check: make run did not end cleanly after Alt-X" >&2
  tmux -S "$socket" capture-pane -p -S -60 -t fresh >&2
  exit 1
fi

echo "== make test"
in_root bash -c 'cd /work/morv && make test'
echo "fresh-check: both README commands work on a fresh Debian 12 root"
