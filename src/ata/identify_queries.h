// Single IDENTIFY values for the windows that need one: each query reads IDENTIFY afresh from
// the current drive. When it cannot be read they show " Ошибка чтения паспорта" and return
// their fixed failure value.
#pragma once

#include <cstdint>

#include "ata/identify_data.h"

class DriveHandle;

// Words 60-61; 0 on failure.
uint32_t identifySectors();
// Words 100-103, the whole 48-bit count; 0 on failure.
uint64_t identifySectors48();
// The same two, IDENTIFY sent to `drive`.
uint32_t readIdentifySectors(DriveHandle& drive);
uint64_t readIdentifySectors48(DriveHandle& drive);
// The low byte of word 94; FFFFh on failure.
uint16_t identifyAamValue();
// Word 128; FFFFh on failure.
uint16_t identifySecurityStatus();
