/*
 * Translates a SMART attribute identifier into its display name by a linear search of a constant
 * table. The record with identifier 0 ends the table, so the search needs no length, and a record
 * added after it would not be found.
 */
#include "smart/smart_attr_names.h"

// The names are ASCII: they are the same in CP866. Some identifiers share a name because
// vendors number the same counter differently.
const SmartAttrName SmartAttrNames[] = {
    {1, "Raw Read Error Rate"},
    {2, "Throughput Performance"},
    {3, "Spin Up Time"},
    {4, "Start/Stop Count"},
    {5, "Reallocated Sector Count"},
    {6, "Read Channel Margin"},
    {7, "Seek Error Rate"},
    {8, "Seek Time Performance"},
    {9, "Power-On Hours Count"},
    {10, "Spin Retry Count"},
    {11, "Recalibration Retries"},
    {12, "Device Power Cycle Count"},
    {13, "Soft Read Error Rate"},
    {191, "G-Sense Error Rate"},
    {192, "Power-Off Retract Count"},
    {193, "Load/Unload Cycle Count"},
    {194, "Temperature"},
    {196, "Reallocation Event Count"},
    {197, "Current Pending Sector Count"},
    {198, "Uncorrectable Sector Count"},
    {199, "UltraDMA CRC Error Count"},
    {200, "Write Error Rate"},
    {220, "Disk Shift"},
    {221, "G-Sense Error Rate"},
    {222, "Loaded Hours"},
    {223, "Load Retry Count"},
    {224, "Load Friction"},
    {225, "Load Cycle Count"},
    {226, "Load-in Time"},
    {227, "Torque Amplification Count"},
    {228, "Power-Off Retract Count"},
    {229, "Fly Height Measurement"},
    {230, "GMR Head Amplitude"},
    {231, "Temperature"},
    {0, ""},
};

// The end test comes before the comparison, so id 0 gives "" without matching the end record. An
// id missing from the table, such as 195, runs through to the same result. The names are string
// literals, so the returned pointer stays valid and must not be freed.
const char* smartAttrName(uint8_t id) {
    for (const SmartAttrName* entry = SmartAttrNames; entry->id != 0; ++entry) {
        if (entry->id == id) return entry->name;
    }
    return "";
}
