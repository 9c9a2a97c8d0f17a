/*
 * Prepares and boots a small Linux guest under QEMU, then lets tests run shell commands in it
 * through its serial console. Boot checks the host's tools, has a script make the kernel and
 * initramfs, writes three disk images and waits for the shell prompt. After that, commands are
 * typed into the tmux pane and their end is recognised by a numbered marker on the screen. File
 * contents come back through the raw images, which the host reads directly. The folder, the pane
 * and the marker counter are the state these steps share.
 */
#include "qemu/qemu_guest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kSectorSize = 512;
// 4 MiB, or 8192 sectors: both the size of the exchange image and the largest file fetch() hands
// back.
constexpr uint64_t kExchangeBytes = 4u << 20;
// The guest's first prompt: the kernel boots, the modules load and the disks are found.
constexpr std::chrono::milliseconds kBootDeadline{240000};

// The name goes into the shell line unquoted, so it must be a plain word. A shell is needed
// because command is a shell builtin.
bool commandExists(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string fileTail(const fs::path& path, size_t bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    return all.size() > bytes ? all.substr(all.size() - bytes) : all;
}

// A range that runs past the end gives a shorter string, and a file that cannot be opened gives an
// empty one, so callers must compare sizes as well as bytes.
std::string readBytes(const fs::path& path, uint64_t offset, size_t count) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::string data(count, '\0');
    in.read(data.data(), static_cast<std::streamsize>(count));
    data.resize(static_cast<size_t>(in.gcount()));
    return data;
}

// A sparse image of `sectors` zeros, with the test pattern in its patterned sectors when asked.
bool writeImage(const fs::path& path, uint64_t sectors, bool patterned) {
    {
        // Truncating drops whatever an earlier run left, so the resize below fills the file with
        // zeros. The file must also exist before it is reopened, since in|out does not create one.
        std::ofstream create(path, std::ios::binary | std::ios::trunc);
        if (!create) return false;
    }
    fs::resize_file(path, sectors * kSectorSize);
    std::fstream image(path, std::ios::binary | std::ios::in | std::ios::out);
    for (uint64_t lba = 0; lba < sectors; ++lba) {
        if (!patterned || !guestSectorPatterned(lba)) continue;
        image.seekp(static_cast<std::streamoff>(lba * kSectorSize));
        const std::string pattern = guestSectorPattern(lba);
        image.write(pattern.data(), static_cast<std::streamsize>(pattern.size()));
    }
    return static_cast<bool>(image);
}

// A variable that is set but empty counts as unset. The path is not checked here; boot() does
// that.
std::string staticMorv() {
    if (const char* given = std::getenv("MORV_STATIC_BINARY"); given != nullptr && *given)
        return given;
    return std::string(MORV_SOURCE_DIR) + "/build-static/morv";
}

// KVM where /dev/kvm opens and a guest really runs on it (a nested machine may offer the device
// and never run the guest); otherwise QEMU's own emulation. MORV_QEMU_ACCEL chooses instead.
std::string accelerator(const fs::path& kernel) {
    if (const char* chosen = std::getenv("MORV_QEMU_ACCEL"); chosen != nullptr && *chosen)
        return chosen;
    // Opening the device shows whether this user may use it; the probe below then shows whether a
    // guest runs.
    const int kvm = ::open("/dev/kvm", O_RDWR | O_CLOEXEC);
    if (kvm < 0) return "tcg";
    ::close(kvm);
    // Without a root file system the kernel panics at once, and -no-reboot ends QEMU there.
    const std::string probe =
        "timeout 10 qemu-system-x86_64 -machine pc,accel=kvm -cpu host -m 256 -nodefaults "
        "-display none -monitor none -serial stdio -no-reboot -kernel '" +
        kernel.string() +
        "' -append 'console=ttyS0 panic=-1' </dev/null 2>&1 | grep -q 'Kernel panic'";
    // The pipeline's status is grep's: no panic message within the 10 seconds means "tcg".
    return std::system(probe.c_str()) == 0 ? "kvm" : "tcg";
}

}  // namespace

std::string registerLoopProgram() {
#ifdef MORV_QEMU_REGISTER_LOOP
    return MORV_QEMU_REGISTER_LOOP;
#else
    return "";
#endif
}

// Exactly "1" counts; other values, such as "true", leave the tests free to skip.
bool qemuRequired() {
    const char* required = std::getenv("MORV_REQUIRE_QEMU");
    return required != nullptr && std::strcmp(required, "1") == 0;
}

// The bytes depend on the sector number alone, so a test can compute the expected content again.
// The arithmetic wraps modulo 2^64.
std::string guestSectorPattern(uint64_t lba) {
    // A different, non-repeating byte sequence in every sector.
    uint64_t x = (lba + 1) * 0x9E3779B97F4A7C15ull;
    std::string bytes(kSectorSize, '\0');
    for (char& b : bytes) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<char>(x >> 56);
    }
    return bytes;
}

bool guestSectorPatterned(uint64_t lba) {
    // Seventeen sectors: 0 to 7, 1000 to 1007 and the last one, 149999 of 150000.
    return lba < 8 || (lba >= 1000 && lba < 1008) || lba + 1 == kGuestDisk.sectors;
}

// The static pointer owns the guest until the program exits, so callers must not delete it.
QemuGuest* QemuGuest::shared(std::string* why, bool* cannotRunHere) {
    static std::string reason;
    static bool unavailable = false;
    static bool tried = false;
    static std::unique_ptr<QemuGuest> guest;
    if (!tried) {
        // Set whatever the outcome: after a failed boot, later calls return the same reason at
        // once and do not wait through another attempt.
        tried = true;
        guest = boot(&reason, &unavailable);
    }
    if (why) *why = reason;
    if (cannotRunHere) *cannotRunHere = unavailable;
    return guest.get();
}

// The flag stays true through the checks and the preparation, and turns false before the images
// are written. An early return destroys the partly built guest.
std::unique_ptr<QemuGuest> QemuGuest::boot(std::string* why, bool* cannotRunHere) {
    *cannotRunHere = true;
    for (const char* tool : {"qemu-system-x86_64", "busybox", "cpio", "tmux", "dpkg-deb"}) {
        if (!commandExists(tool)) {
            *why = std::string("no ") + tool +
                   " (make test installs qemu-system-x86, busybox-static and cpio)";
            return nullptr;
        }
    }
    const std::string morv = staticMorv();
    if (!fs::exists(morv)) {
        *why = "no static morv at " + morv +
               " (make static builds it; MORV_STATIC_BINARY names another)";
        return nullptr;
    }

    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<QemuGuest> guest(new QemuGuest);
    guest->folder_ = std::string(MORV_TEST_BINARY_DIR) + "/qemu-guest";
    const fs::path folder = guest->folder_;
    fs::create_directories(folder);
    // Single quotes keep paths with spaces whole; a path holding a single quote would break the
    // line.
    const std::string prepare = "'" + std::string(MORV_SOURCE_DIR) + "/scripts/qemu-guest.sh' '" +
                                folder.string() + "' '" + morv + "' '" + registerLoopProgram() +
                                "' >'" + (folder / "prepare.log").string() + "' 2>&1";
    if (std::system(prepare.c_str()) != 0) {
        *why = "the guest could not be made (scripts/qemu-guest.sh):\n" +
               fileTail(folder / "prepare.log", 1500);
        return nullptr;
    }

    *cannotRunHere = false;
    if (!writeImage(folder / "piix.img", kGuestDisk.sectors, true) ||
        !writeImage(folder / "sata.img", kGuestDisk.sectors, true) ||
        !writeImage(folder / "exchange.img", kExchangeBytes / kSectorSize, false)) {
        *why = "cannot write the disk images in " + folder.string();
        return nullptr;
    }

    // Starts with a comma because it is appended to an ide-hd option list. The model contains
    // spaces, which is why those device arguments are quoted in the command.
    const std::string identity = std::string(",model=") + kGuestDisk.model +
                                 ",serial=" + kGuestDisk.serial + ",ver=" + kGuestDisk.firmware;
    // -nodefaults: no CD-ROM on the secondary channel, no network card, no VGA; the serial
    // console is the only terminal.
    const std::string command =
        "qemu-system-x86_64 -machine pc,accel=" + accelerator(folder / "vmlinuz") +
        " -m 256 -nodefaults -display none -monitor none -serial stdio -no-reboot"
        " -kernel vmlinuz -initrd initramfs.gz -append 'console=ttyS0 quiet loglevel=1 panic=-1'"
        " -drive file=piix.img,format=raw,if=none,id=piix"
        " '-device' 'ide-hd,drive=piix,bus=ide.0,unit=0" +
        identity +
        "'"
        " -device ahci,id=ahci"
        " -drive file=sata.img,format=raw,if=none,id=sata"
        " '-device' 'ide-hd,drive=sata,bus=ahci.0" +
        identity +
        "'"
        " -drive file=exchange.img,format=raw,if=none,id=exchange"
        " -device virtio-blk-pci,drive=exchange";
    TmuxSession::Options options;
    // The command names the kernel and images without a path, so the session needs this folder.
    options.folder = folder.string();
    guest->pane_ = std::make_unique<TmuxSession>(command, options);
    if (!guest->pane_->started()) {
        *why = "tmux did not start the guest";
        return nullptr;
    }
    // The wait also ends when QEMU exits, so this flag, not waitFor's result, tells whether the
    // guest is up.
    bool up = false;
    guest->pane_->waitFor(
        [&](const std::string& screen) {
            const size_t ready = screen.find("MORV guest ready");
            // The prompt counts only after the ready line.
            up = ready != std::string::npos && screen.find("guest#", ready) != std::string::npos;
            return up || guest->pane_->exitCode().has_value();
        },
        kBootDeadline);
    if (!up) {
        *why = "no shell prompt on the serial console; it showed:\n" + guest->pane_->capture();
        return nullptr;
    }
    return guest;
}

QemuGuest::~QemuGuest() = default;

int QemuGuest::begin(const std::string& command) {
    // Each call gets a new tag, the first being 1001, typed as 1000+1. A marker left by an earlier
    // command therefore cannot end the wait for this one.
    const int tag = 1000 + ++lastTag_;
    // The typed line holds "$((tag - 1 + 1))", never the tag's digits: only the shell's own
    // output can show "end-<tag>".
    pane_->sendText("clear; " + command + "; echo \"status=$? end-$((" + std::to_string(tag - 1) +
                    "+1))\"");
    pane_->sendKey("Enter");
    return tag;
}

std::optional<int> QemuGuest::finish(int tag, std::chrono::milliseconds deadline) {
    // The word boundary keeps tag 1001 from matching inside end-10010.
    const std::regex end("status=([0-9]+) end-" + std::to_string(tag) + "\\b");
    std::smatch found;
    // The match holds iterators into the searched string, so the text is copied here to outlive
    // the callback.
    std::string screen;
    if (!pane_->waitFor(
            [&](const std::string& shown) {
                screen = shown;
                return std::regex_search(screen, found, end);
            },
            deadline)) {
        return std::nullopt;
    }
    return std::stoi(found[1].str());
}

std::optional<int> QemuGuest::run(const std::string& command, std::chrono::milliseconds deadline) {
    return finish(begin(command), deadline);
}

// The path is typed unquoted and must hold no spaces. A 1300-byte file fills three blocks, 1536
// bytes, and the reported size cuts off the 236 bytes of padding. Each fetch overwrites the disk
// from its start.
std::optional<std::string> QemuGuest::fetch(const std::string& guestPath) {
    // dd pads the last block with zeros (sync) and writes it through to the disk (fsync), so
    // the host reads the file's bytes from the image; the size says where they end.
    const int tag =
        begin("dd if=" + guestPath +
              " of=/dev/vda bs=512 conv=sync,fsync 2>/dev/null && stat -c 'size=%s.' " + guestPath);
    // An empty optional also differs from 0, so a timeout fails here just like a nonzero status.
    if (finish(tag) != 0) return std::nullopt;
    std::smatch found;
    const std::string screen = pane_->capture();
    // The typed line shows size=%s, which has no digits and cannot match; the dot proves the
    // number is complete.
    if (!std::regex_search(screen, found, std::regex("size=([0-9]+)\\."))) return std::nullopt;
    const uint64_t size = std::stoull(found[1].str());
    if (size > kExchangeBytes) return std::nullopt;
    return readBytes(fs::path(folder_) / "exchange.img", 0, static_cast<size_t>(size));
}

// The offset is in bytes: sector 1005 starts at 1005 * 512 = 514560.
std::string QemuGuest::piixImageBytes(uint64_t offset, size_t count) const {
    return readBytes(fs::path(folder_) / "piix.img", offset, count);
}

std::string QemuGuest::sataImageBytes(uint64_t offset, size_t count) const {
    return readBytes(fs::path(folder_) / "sata.img", offset, count);
}
