// The names of the SMART attributes the program knows, by identifier.
#pragma once

#include <cstdint>

struct SmartAttrName {
    uint8_t id;
    const char* name;
};

// 34 records and an end record with identifier 0; searched from the start, first match wins.
extern const SmartAttrName SmartAttrNames[];

// The name of attribute `id`, or "" for one the table does not know (and for 0).
const char* smartAttrName(uint8_t id);
