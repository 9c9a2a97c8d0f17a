#!/usr/bin/env bash
# qemu-guest.sh OUT_DIR MORV_BINARY [REGISTER_LOOP]: the small Linux guest the QEMU integration
# test boots (REGISTER_LOOP: the test's static raw register loop, /bin/register_loop in the
# guest). Leaves in OUT_DIR:
#   vmlinuz          Debian's kernel, from its package (apt-get download, unpacked with dpkg-deb
#                    into OUT_DIR/kernel; the host's /boot is never used)
#   initramfs.gz     the guest's only file system, made here: busybox-static, the static morv,
#                    the kernel modules named below with what they depend on, a terminfo entry
#                    and the C.UTF-8 locale, and an /init that loads the modules and starts a
#                    shell on the serial console
# The kernel package is downloaded once and kept in OUT_DIR/kernel; everything else is made
# again on every run (it takes a second). MORV_QEMU_KERNEL_PACKAGE names another package
# (default: the one linux-image-amd64 depends on).
#
# Modules: the AHCI controller (ahci, sd, sg: the SATA disk the pass-through machine drives as
# /dev/sda) and virtio-blk (the exchange disk through which the guest hands files to the host).
# ata_piix is in the image but NOT loaded at boot: MORV drives the PIIX channel's ports itself,
# and the test loads the driver only when it wants the kernel's own reading of the disk.
set -euo pipefail

out=$(realpath -m "$1")
morv=$(realpath "$2")
register_loop=${3:+$(realpath "$3")}
mkdir -p "$out/kernel"

fail() { echo "qemu-guest: $*" >&2; exit 1; }

command -v busybox >/dev/null || fail "busybox is not installed (package busybox-static)"
busybox_bin=$(command -v busybox)
file -L "$busybox_bin" | grep -q 'statically linked' ||
    fail "$busybox_bin is not statically linked (install busybox-static)"
file -L "$morv" | grep -q 'statically linked' || fail "$morv is not statically linked (make static)"
if [ -n "$register_loop" ]; then
    file -L "$register_loop" | grep -q 'statically linked' ||
        fail "$register_loop is not statically linked"
fi
command -v cpio >/dev/null || fail "cpio is not installed"

# --- the kernel package ------------------------------------------------------------------------
package=${MORV_QEMU_KERNEL_PACKAGE:-}
if [ -z "$package" ]; then
    package=$(apt-cache depends linux-image-amd64 2>/dev/null |
              awk '/Depends: linux-image-[0-9]/ {print $2; exit}')
    [ -n "$package" ] || fail "apt-cache names no kernel package for linux-image-amd64"
fi
unpacked="$out/kernel/$package"
if [ ! -f "$unpacked/.complete" ]; then
    rm -rf "$unpacked" "$out/kernel/download"
    mkdir -p "$out/kernel/download"
    # apt's download sandbox user cannot write into a root-owned build folder.
    (cd "$out/kernel/download" && apt-get -q -o APT::Sandbox::User=root download "$package") ||
        fail "apt-get download $package failed"
    deb=$(ls "$out/kernel/download"/*.deb)
    mkdir -p "$unpacked"
    # Only the kernel and the module folders it could need: the whole tree is 400 MB.
    dpkg-deb --fsys-tarfile "$deb" |
        tar -x -C "$unpacked" --wildcards './boot/vmlinuz-*' './lib/modules/*/kernel/drivers/ata/*' \
            './lib/modules/*/kernel/drivers/scsi/*' './lib/modules/*/kernel/drivers/block/*' \
            './lib/modules/*/kernel/drivers/virtio/*' './lib/modules/*/kernel/block/*' \
            './lib/modules/*/kernel/lib/*' './lib/modules/*/kernel/crypto/*'
    rm -rf "$out/kernel/download"
    touch "$unpacked/.complete"
fi
cp "$(ls "$unpacked"/boot/vmlinuz-* | head -n 1)" "$out/vmlinuz"
modules_root=$(ls -d "$unpacked"/lib/modules/*/kernel | head -n 1)

# --- the modules and their dependencies, in load order ------------------------------------------
declare -A module_file=()
while IFS= read -r -d '' f; do
    name=$(basename "$f" .ko)
    module_file[${name//-/_}]=$f
done < <(find "$modules_root" -name '*.ko' -print0)

declare -A placed=()
order=()
place() {  # place <module>: its dependencies first, then itself
    local name=${1//-/_}
    [ -n "${placed[$name]:-}" ] && return 0
    local f=${module_file[$name]:-}
    [ -n "$f" ] || fail "module $1 is not in $package"
    placed[$name]=1
    local depends
    depends=$(tr '\0' '\n' < "$f" | sed -n 's/^depends=//p' | head -n 1)
    local dep
    for dep in ${depends//,/ }; do place "$dep"; done
    order+=("$name")
}
boot_modules=(sd_mod sg ahci virtio_pci virtio_blk)
for m in "${boot_modules[@]}"; do place "$m"; done
boot_count=${#order[@]}
place ata_piix

# --- the initramfs ------------------------------------------------------------------------------
root="$out/initramfs"
rm -rf "$root"
mkdir -p "$root"/{bin,sbin,usr/bin,usr/sbin,dev,proc,sys,tmp,root,lib/modules,lib/terminfo/x,usr/lib/locale}
cp "$busybox_bin" "$root/bin/busybox"
cp "$morv" "$root/bin/morv"
[ -z "$register_loop" ] || cp "$register_loop" "$root/bin/register_loop"
for name in "${order[@]}"; do cp "${module_file[$name]}" "$root/lib/modules/$name.ko"; done
printf '%s\n' "${order[@]:0:$boot_count}" > "$root/lib/modules/boot.order"
printf '%s\n' "${order[@]:$boot_count}" > "$root/lib/modules/ata_piix.order"
terminfo=$(ls /lib/terminfo/x/xterm-256color /usr/share/terminfo/x/xterm-256color 2>/dev/null |
           head -n 1) || true
[ -n "$terminfo" ] || fail "no terminfo entry for xterm-256color on this machine (ncurses-base)"
cp "$terminfo" "$root/lib/terminfo/x/"
[ -d /usr/lib/locale/C.utf8 ] || fail "no /usr/lib/locale/C.utf8 on this machine (libc-bin)"
cp -r /usr/lib/locale/C.utf8 "$root/usr/lib/locale/"

cat > "$root/init" <<'INIT'
#!/bin/busybox sh
/bin/busybox --install -s
# No modprobe: nothing may load a driver behind the test's back (ata_piix would take the
# channel MORV drives).
rm -f /sbin/modprobe
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
# Where MORV keeps its channel locks, as on any installed system.
mkdir -p /run/lock
echo 1 > /proc/sys/kernel/printk
# libata must not change the drives' transfer modes: the test compares IDENTIFY as the disk
# gives it.
for m in $(cat /lib/modules/boot.order); do
    case $m in
        libata) insmod /lib/modules/$m.ko force=nosetxfer ;;
        *) insmod /lib/modules/$m.ko ;;
    esac
done
# The disks behind the AHCI controller and virtio are found asynchronously.
for i in $(seq 100); do
    [ -b /dev/vda ] && break
    sleep 0.1
done
export HOME=/root TERM=xterm-256color TERMINFO=/lib/terminfo LANG=C.UTF-8 PS1='guest# '
cd /root
stty -F /dev/ttyS0 rows 25 cols 80
echo "MORV guest ready"
exec setsid cttyhack sh
INIT
chmod +x "$root/init"

(cd "$root" && find . | LC_ALL=C sort | cpio -o -H newc --quiet | gzip -1) > "$out/initramfs.gz"
echo "qemu-guest: $out/vmlinuz, $out/initramfs.gz (${order[*]})"
