// IDENTIFY read for a window, told to the user when it fails, and single IDENTIFY values for the
// windows that need one: each readIdentify… query sends IDENTIFY to the current drive afresh.
// When it cannot be read they show " Ошибка чтения паспорта" and return their fixed failure
// value.
#pragma once

#include <cstdint>

#include "ata/identify_data.h"

class DriveHandle;

// IDENTIFY from `drive` into `id` (the BSY dialog may ask); false after the error " Ошибка
// чтения паспорта".
bool readIdentifyOrReport(DriveHandle& drive, IdentifyData& id);

// Words 60-61; 0 on failure.
uint32_t readIdentifySectors();
// Words 100-103, the whole 48-bit count; 0 on failure.
uint64_t readIdentifySectors48();
// The same two, IDENTIFY sent to `drive`.
uint32_t readIdentifySectors(DriveHandle& drive);
uint64_t readIdentifySectors48(DriveHandle& drive);
// The low byte of word 94; FFFFh on failure.
uint16_t readIdentifyAamValue();
// Word 128; FFFFh on failure.
uint16_t readIdentifySecurityStatus();
