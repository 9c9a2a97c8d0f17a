/*
 * Assembles a simulated PC from a profile and connects it to the ports, serial lines and PCI
 * mechanism of the platform's Machine. create() constructs the object and build() fills it in a
 * fixed order: PCI functions, channels, drives, hostile buses, port decoding, serial lines. After
 * that, changes to a PCI function's decoding come back through followBars(), which moves the
 * channels behind it. The channels and lines are owned here, while the base class and the PCI list
 * hold plain pointers to them.
 */
#include "sim/virtual_pc.h"

#include "platform/clock.h"
#include "sim/drive_console.h"
#include "sim/printable_text.h"
#include "sim/pty_line.h"

namespace sim {

VirtualPc::VirtualPc(std::unique_ptr<platform::Clock> clock)
    : platform::Machine(clock ? std::move(clock) : std::make_unique<platform::ScaledClock>(1.0)) {
    // The cast gives null for a clock of any other type, and setTimeScale() then does nothing.
    clock_ = dynamic_cast<platform::ScaledClock*>(&this->clock());
    pciMechanism().setSource(&pci_);
}

// The base class is destroyed after this class's members, so its UARTs, bus and PCI mechanism must
// let go of the lines, channels and PCI functions first. This also runs when build() fails
// halfway.
VirtualPc::~VirtualPc() {
    com1().setLine(nullptr);
    com2().setLine(nullptr);
    for (auto& c : channels_) c->detach(bus());
    pciMechanism().setSource(nullptr);
}

std::unique_ptr<VirtualPc> VirtualPc::create(const Profile& profile, std::string* error,
                                             std::unique_ptr<platform::Clock> clock) {
    std::unique_ptr<VirtualPc> pc(new VirtualPc(std::move(clock)));
    if (!pc->build(profile, error)) return nullptr;
    return pc;
}

bool VirtualPc::build(const Profile& profile, std::string* error) {
    for (const auto& f : profile.pci) pci_.add(f);
    for (const auto& c : profile.channels) {
        auto channel = std::make_unique<AtaChannel>(c.name, c.base, c.control);
        if (!c.pciSlot.empty()) {
            // The plain pointer stays valid when the unique_ptr is moved into channels_ below,
            // because the channel itself does not move.
            pciChannels_.push_back(
                {channel.get(), c.pci.bus, c.pci.device, c.pci.function, c.bar, c.controlOffset});
        }
        channels_.push_back(std::move(channel));
    }
    for (const auto& d : profile.drives) {
        AtaChannel* channel = channelNamed(d.channel);
        if (!channel) {
            if (error) *error = "no channel named '" + d.channel + "'";
            return false;
        }
        std::string why;
        auto drive = Drive::create(d, clock(), &why);
        if (!drive) {
            if (error) *error = d.channel + (d.unit ? " slave: " : " master: ") + why;
            return false;
        }
        channel->setDrive(d.unit, std::move(drive));
    }
    // Needs every drive in place, since it looks for units that no drive occupies.
    makeHostile(profile);
    // Channels at fixed ports attach before those behind PCI, so followBars() finds their ports
    // taken and they win a conflict.
    for (auto& c : channels_) {
        bool behindPci = false;
        for (const auto& pc : pciChannels_) behindPci = behindPci || pc.channel == c.get();
        if (!behindPci) c->attach(bus());
    }
    for (const auto& pc : pciChannels_) {
        if (PciFunction* f = pci_.find(pc.bus, pc.device, pc.function)) followBars(*f);
    }
    // From here on each reported decode change places the channels again; the loop above did the
    // first placement.
    pci_.setDecodeListener([this](PciFunction& f) { followBars(f); });
    return wireSerial(1, profile.com1, error) && wireSerial(2, profile.com2, error);
}

void VirtualPc::makeHostile(const Profile& profile) {
    for (const auto& d : profile.drives) {
        if (!d.hostile) continue;
        AtaChannel* channel = channelNamed(d.channel);
        // Both units of a channel share one HostileBus, so a second hostile drive must not replace
        // it.
        if (!channel->hostile()) channel->setHostile(std::make_unique<HostileBus>(clock()));
        channel->hostile()->enable(d.unit, *d.hostile);
        // The place beside a hostile drive that no device takes answers at random as well.
        const int other = d.unit ^ 1;
        // A drive present in the other unit is left to its own profile entry.
        if (!channel->drive(other) && !channel->hostile()->enabled(other))
            channel->hostile()->enable(other, *d.hostile);
    }
}

void VirtualPc::followBars(PciFunction& f) {
    for (const auto& pc : pciChannels_) {
        if (pc.bus != f.bus() || pc.device != f.device() || pc.function != f.function()) continue;
        uint16_t base = f.ioBar(pc.bar), controlBlock = f.ioBar(pc.bar + 1);
        // Detached before the checks, or the channel's own old ports would count as taken. A
        // channel that fails a check below stays detached until a later decode change.
        pc.channel->detach(bus());
        if (!f.ioEnabled() || base == 0 || controlBlock == 0) continue;
        uint16_t control = static_cast<uint16_t>(controlBlock + pc.controlOffset);
        // Ports some other device decodes stay with it: the channel is then not reachable, as
        // with a resource conflict on a real bus.
        bool free = true;
        // The counter is 32 bits wide because the end can be 0x10000: for a base of 0xFFF8, a
        // 16-bit one would wrap and never reach it.
        for (uint32_t p = base; p < base + 8u; ++p)
            free = free && !bus().decoded(static_cast<uint16_t>(p));
        free = free && !bus().decoded(control);
        if (free) pc.channel->move(bus(), base, control);
    }
}

bool VirtualPc::wireSerial(int com, SerialPeer peer, std::string* error) {
    platform::Uart16550& uart = com == 1 ? com1() : com2();
    std::unique_ptr<platform::SerialLine> line;
    if (peer == SerialPeer::DriveConsole) {
        // The console belongs to the drive on the default channel (the secondary master), or to
        // the first drive there is.
        Drive* drive = this->drive(0x170, 0);
        // Goes in channel order, unit 0 before unit 1, skips ATAPI devices and keeps the first
        // match.
        for (auto& c : channels_)
            for (int u = 0; u < 2 && !drive; ++u)
                if (c->drive(u) && !c->drive(u)->isAtapi()) drive = c->drive(u);
        line = std::make_unique<DriveConsole>(clock(), drive);
    } else if (peer == SerialPeer::Pty) {
        auto pty = PtyLine::open(clock(), error);
        if (!pty) return false;
        // Read before the move below empties pty.
        ptyPaths_[com - 1] = pty->path();
        line = std::move(pty);
    }
    if (line) line->setSpeed(uart.baud());
    // The UART gets the new line before lines_ takes ownership, so a line replaced there is no
    // longer in use when it is destroyed. Without a peer the pointer is null and the port has no
    // line.
    uart.setLine(line.get());  // which connects the line to the UART
    lines_[com - 1] = std::move(line);
    return true;
}

uint64_t VirtualPc::readTsc() {
    return clock().nowNs() * 3 + tscOffset_;
}

// The subtraction may wrap, and the addition in readTsc() undoes it: a preset of 0 at 1000 ns
// stores 2^64 - 3000, so the counter reads 0 then and 3 one nanosecond later.
void VirtualPc::presetTsc(uint64_t value) {
    tscOffset_ = value - clock().nowNs() * 3;
}

void VirtualPc::setTimeScale(double speedup) {
    if (clock_) clock_->setSpeedup(speedup);
}

std::string VirtualPc::openAtaChannel(uint16_t, uint16_t) {
    return {};
}

AtaChannel* VirtualPc::channel(uint16_t base) {
    for (auto& c : channels_)
        if (c->base() == base) return c.get();
    return nullptr;
}

AtaChannel* VirtualPc::channelNamed(const std::string& name) {
    for (auto& c : channels_)
        if (c->name() == name) return c.get();
    return nullptr;
}

Drive* VirtualPc::drive(uint16_t base, int unit) {
    AtaChannel* c = channel(base);
    return c ? c->drive(unit) : nullptr;
}

std::string VirtualPc::serialPath(int com) const {
    return com == 1 || com == 2 ? ptyPaths_[com - 1] : std::string();
}

// Null as well when the port has a pty or no line. The console remains owned by this object, so
// the pointer must not outlive it.
DriveConsole* VirtualPc::console(int com) const {
    if (com != 1 && com != 2) return nullptr;
    return dynamic_cast<DriveConsole*>(lines_[com - 1].get());
}

std::unique_ptr<VirtualPc> makeVirtualPc(const std::string& profilePath, std::string* error) {
    Profile profile;
    if (profilePath.empty()) {
        profile = defaultProfile();
    } else if (!loadProfile(profilePath, &profile, error)) {
        return nullptr;
    }
    // No clock is passed, so the PC runs on the default ScaledClock and setTimeScale() takes
    // effect.
    auto pc = VirtualPc::create(profile, error);
    // A reason may quote a name from the profile: it reaches the terminal escaped.
    if (!pc && error) *error = printableText(*error);
    return pc;
}

}  // namespace sim
