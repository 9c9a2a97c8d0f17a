// The ATAPI device's commands: PACKET (A0h) with its 12-byte command packet, IDENTIFY PACKET
// DEVICE (A1h), DEVICE RESET (08h), and the ATA commands a packet device shares with disks.
// IDENTIFY DEVICE aborts and leaves the ATAPI signature in the task file, which is how a host
// tells the two kinds apart.
//
// PACKET: BSY, then DRQ with interrupt reason C/D=1 I/O=0 (sector count 01h) for the packet;
// then, for a command returning data, DRQ blocks with C/D=0 I/O=1 (02h) of at most the byte count
// the host put in LBA mid/high, each block's size in LBA mid/high; finally status with C/D=1
// I/O=1 (03h), ERR and the sense key in the error register's high nibble for CHECK CONDITION.
#include <algorithm>
#include <cstring>

#include "sim/atapi_unit.h"
#include "sim/command_table.h"
#include "sim/drive.h"
#include "sim/identify_commands.h"

namespace sim {

namespace {

constexpr uint8_t kReasonCommand = 0x01, kReasonDataIn = 0x02, kReasonStatus = 0x03;

void packetStatus(Drive& d) {
    AtapiUnit& unit = *d.atapi();
    TaskFile& tf = d.taskFile();
    if (unit.reply.good) {
        d.complete();
    } else {
        uint8_t key = unit.sense().key;
        d.fail(static_cast<uint8_t>((key << 4) |
                                    (key == sense_key::kIllegalRequest ? error::kAbrt : 0)));
    }
    tf.count = kReasonStatus;
}

void sendChunk(Drive& d) {
    AtapiUnit::Reply& r = d.atapi()->reply;
    size_t left = r.data.size() - r.sent;
    if (left == 0) return packetStatus(d);
    size_t chunk = std::min<size_t>({left, r.byteLimit, d.bufferSize()});
    std::memcpy(d.buffer(), r.data.data() + r.sent, chunk);
    r.sent += chunk;
    TaskFile& tf = d.taskFile();
    tf.count = kReasonDataIn;
    tf.lbaMid = static_cast<uint8_t>(chunk);
    tf.lbaHigh = static_cast<uint8_t>(chunk >> 8);
    // Odd lengths go out as whole words, the last one padded.
    d.sendBlock((chunk + 1) & ~size_t{1}, sendChunk);
}

void packetReceived(Drive& d) {
    AtapiUnit& unit = *d.atapi();
    uint8_t packet[12];
    std::memcpy(packet, d.buffer(), sizeof packet);
    unit.reply.good = unit.execute(packet, unit.reply.data);
    unit.reply.sent = 0;
    d.after(0, sendChunk);
}

void packet(Drive& d) {
    TaskFile& tf = d.taskFile();
    if (tf.features & 0x01) return d.abort();  // DMA data phases need a bus master: PIO only
    uint32_t limit = tf.lbaMid | (static_cast<uint32_t>(tf.lbaHigh) << 8);
    if (limit == 0 || limit == 0xFFFF) limit = 0xFFFE;
    d.atapi()->reply = AtapiUnit::Reply{};
    d.atapi()->reply.byteLimit = limit & ~1u;
    tf.count = kReasonCommand;
    d.receiveBlock(12, packetReceived);
}

void identifyPacket(Drive& d) {
    sendWords(d, d.identifyTemplate());
}

void identifyDevice(Drive& d) {
    d.loadSignature();
    d.abort();
}

void deviceReset(Drive& d) {
    d.atapi()->reset();
    d.loadSignature();
    d.complete();
    d.taskFile().error = 0x01;
}

}  // namespace

void addPacketCommands(CommandTable& t) {
    using namespace cmd_flag;
    t.add(op::kPacket, "PACKET", 0, packet);
    t.add(op::kIdentifyPacket, "IDENTIFY PACKET DEVICE", 0, identifyPacket);
    t.add(op::kIdentify, "IDENTIFY DEVICE", 0, identifyDevice);
    t.add(op::kDeviceReset, "DEVICE RESET", kAllowedWhileBusy | kNoOverhead, deviceReset);
}

void addPacketDeviceCommands(CommandTable& t) {
    const CommandTable& ata = ataCommandTable();
    for (uint8_t opcode : {op::kExecuteDiagnostic, op::kStandbyImmediate, op::kIdleImmediate,
                           op::kCheckPowerMode, op::kSetFeatures, op::kNop}) {
        const CommandEntry& e = ata[opcode];
        t.add(opcode, e.name, e.flags, e.handler);
    }
}

}  // namespace sim
