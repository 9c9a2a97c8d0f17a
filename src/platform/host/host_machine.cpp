#include "platform/host/host_machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/host_tsc.h"
#include "platform/host/ioports_table.h"
#include "platform/tsc_gate.h"

#if defined(__x86_64__) || defined(__i386__)
#define MORV_HOST_X86 1
#else
#define MORV_HOST_X86 0
#endif

namespace platform {

namespace {

constexpr uint32_t kFirstChannelPort = 0x100;

std::string hexRange(uint32_t first, uint32_t last) {
    char text[32];
    if (first == last) {
        std::snprintf(text, sizeof text, "%04Xh", first);
    } else {
        std::snprintf(text, sizeof text, "%04Xh-%04Xh", first, last);
    }
    return text;
}

}  // namespace

std::unique_ptr<HostMachine> HostMachine::create(const HostOptions& options, std::string* error) {
    auto refuse = [error](const std::string& why) {
        if (error) *error = why + ". Ничего не тронуто.";
        return std::unique_ptr<HostMachine>();
    };
    if (!MORV_HOST_X86) {
        return refuse(
            "Режим --direct работает только на PC с процессором x86: здесь нет портов "
            "ввода-вывода");
    }
    if (geteuid() != 0) {
        return refuse(
            "Для режима --direct нужны права root (запустите MORV от root или через "
            "sudo)");
    }
    const std::string access = DirectPortHardware::checkAccess();
    if (!access.empty()) return refuse("Режим --direct недоступен: " + access);
    return std::make_unique<HostMachine>(options, std::make_unique<DirectPortHardware>());
}

HostMachine::HostMachine(const HostOptions& options, std::unique_ptr<PortHardware> hardware)
    : Machine(std::make_unique<ScaledClock>(1.0)),
      options_(options),
      hardware_(std::move(hardware)),
      pciSource_(options.pciSysfsRoot),
      hookups_(*this, pciSource_, options.com1Device, options.com2Device) {}

HostMachine::~HostMachine() {
    closeChannels();
}

uint64_t HostMachine::readTsc() {
    return hostReadTsc();
}

bool HostMachine::tickReadsDear() const {
    return !TscGate::usable();
}

void HostMachine::closeChannel(OpenChannel& open) {
    for (const PortRange& range : open.window.ranges()) {
        bus().detach(range.first, range.count);
        hardware_->revoke(range.first, range.count);
    }
    open.window.setRanges({});
    open.lock.release();
}

void HostMachine::closeChannels() {
    for (const std::unique_ptr<OpenChannel>& open : channels_) closeChannel(*open);
    channels_.clear();
}

std::string HostMachine::modelledPortMessage(const std::vector<PortRange>& ranges) {
    for (const PortRange& range : ranges) {
        for (uint32_t i = 0; i < range.count; ++i) {
            const uint16_t port = static_cast<uint16_t>(range.first + i);
            // Below 100h sit the board's own chips, and the kernel lists only some of them in
            // /proc/ioports: port 92h resets the machine on a write with bit 0 set.
            if (port < kFirstChannelPort) {
                return "Порт " + hexRange(port, port) +
                       " принадлежит системной плате (порты ниже 0100h: DMA, клавиатура, "
                       "сброс системы); он не может быть портом канала ATA";
            }
            if (bus().decoded(port)) {
                return "Порт " + hexRange(port, port) +
                       " принадлежит таймеру, контроллеру прерываний, часам, PCI или "
                       "COM-порту, которые MORV моделирует сам; он не может быть портом "
                       "канала ATA";
            }
        }
    }
    return "";
}

std::string HostMachine::ownerMessage(uint16_t base, uint16_t control,
                                      const std::vector<PortRange>& ranges) const {
    std::string why;
    IoportsTable table;
    if (!IoportsTable::load(options_.ioportsPath, table, &why)) {
        return "Не проверить, свободны ли порты канала: " + why;
    }
    if (table.listsNothing()) {
        return "Не проверить, свободны ли порты канала: " + options_.ioportsPath +
               " не называет ни одного диапазона портов (так бывает в контейнере); без этих "
               "сведений MORV считает канал занятым";
    }
    if (table.addressesHidden()) {
        return "Не проверить, свободны ли порты канала: " + options_.ioportsPath +
               " показывает нулевые адреса (нужны права root)";
    }

    std::vector<IoportsEntry> owners;
    for (const PortRange& range : ranges) {
        for (const IoportsEntry& owner :
             table.ownersOf(range.first, range.first + range.count - 1)) {
            bool seen = false;
            for (const IoportsEntry& known : owners) {
                seen = seen || (known.first == owner.first && known.name == owner.name);
            }
            if (!seen) owners.push_back(owner);
        }
    }
    if (owners.empty()) return "";

    std::string message = "Канал " + hexRange(base, base) + "/" + hexRange(control, control) +
                          " занят ядром Linux, MORV не будет его трогать:\n";
    for (const IoportsEntry& owner : owners) {
        message += "  драйвер \"" + owner.name + "\" владеет портами " +
                   hexRange(owner.first, owner.last) + "\n";
    }
    // One way out per driver and controller: the same driver often holds both blocks.
    std::vector<std::string> ways;
    for (const IoportsEntry& owner : owners) {
        const std::string device = table.pciDeviceOf(owner);
        const std::string way = device.empty()
                                    ? "modprobe -r " + owner.name + "   (выгрузить модуль \"" +
                                          owner.name + "\", если это модуль)"
                                    : "echo " + device + " > /sys/bus/pci/devices/" + device +
                                          "/driver/unbind   (отвязать \"" + owner.name +
                                          "\" от контроллера)";
        if (std::find(ways.begin(), ways.end(), way) == ways.end()) ways.push_back(way);
    }
    message += "Освободите канал:";
    for (const std::string& way : ways) message += "\n  " + way;
    message +=
        "\nили загрузите Linux без этого драйвера (например, с параметром ядра "
        "modprobe.blacklist=" +
        owners.front().name + "). Не делайте этого с каналом диска, с которого работает система.";
    return message;
}

std::string HostMachine::openAtaChannel(uint16_t base, uint16_t control) {
    closeChannels();  // whatever happens, the previous channel is no longer reachable
    return openOneChannel(base, control);
}

std::string HostMachine::openAtaChannelAlongside(uint16_t base, uint16_t control) {
    for (const std::unique_ptr<OpenChannel>& open : channels_)
        if (open->base == base) return "";
    return openOneChannel(base, control);
}

std::string HostMachine::openOneChannel(uint16_t base, uint16_t control) {
    if (base + 7u > 0xFFFFu) return "Порты канала " + hexRange(base, base) + " выходят за 0FFFFh";
    const std::vector<PortRange> ranges = {{base, 8}, {control, 1}};
    std::string refusal = modelledPortMessage(ranges);
    if (refusal.empty()) refusal = ownerMessage(base, control, ranges);
    if (!refusal.empty()) return refusal;
    // A port of a channel already open (a control port shared by a careless choice) stays
    // with that channel.
    for (const std::unique_ptr<OpenChannel>& other : channels_)
        for (const PortRange& range : ranges)
            if (other->window.covers(range.first, 1))
                return "Порты " + hexRange(range.first, range.first) + " уже заняты другим каналом";
    auto open = std::make_unique<OpenChannel>(*hardware_);
    open->base = base;
    open->lock = DriveLock::forChannel(base, options_.lockDir, &refusal);
    if (!open->lock.held()) return refusal;

    std::vector<PortRange> granted;
    for (const PortRange& range : ranges) {
        const std::string denied = hardware_->grant(range.first, range.count);
        if (!denied.empty()) {
            open->window.setRanges(granted);
            closeChannel(*open);
            return denied;
        }
        granted.push_back(range);
    }
    open->window.setRanges(granted);
    open->window.setStatusPorts(static_cast<uint16_t>(base + 7), control);
    for (const PortRange& range : granted) bus().attach(range.first, range.count, &open->window);
    // A byte access always lies in the channel: the bus makes it on the port itself.
    if (hardware_->isProcessorPorts()) {
        for (const PortRange& range : granted)
            bus().routeBytesToProcessor(range.first, range.count);
        bus().routeBytesToProcessor(static_cast<uint16_t>(base + 7), 1, true);
        bus().routeBytesToProcessor(control, 1, true);
    }
    channels_.push_back(std::move(open));
    return "";
}

}  // namespace platform
