/*
 * Builds the ATA and the ATAPI command table on first use, each from its own command families, and
 * hands out the same constant table from then on.
 */
#include "sim/command_table.h"

namespace sim {

const CommandTable& ataCommandTable() {
    static const CommandTable table = [] {
        CommandTable t;
        // A later add() for an opcode replaces the earlier entry.
        addReadWriteCommands(t);
        addIdentifyCommands(t);
        addFeatureCommands(t);
        addMaxAddressCommands(t);
        addSmartCommands(t);
        addSecurityCommands(t);
        addDeviceCommands(t);
        addGeometryCommands(t);
        return t;
    }();
    return table;
}

const CommandTable& atapiCommandTable() {
    static const CommandTable table = [] {
        CommandTable t;
        addPacketDeviceCommands(t);
        addPacketCommands(t);
        return t;
    }();
    return table;
}

}  // namespace sim
