/*
 * Converts between the stored COM settings and the dialog's record. comParamsSpeed alone decides
 * which speed a record means, and applyComParams relies on it before storing anything.
 */
#include "terminal/com_params.h"

#include <cstdio>
#include <cstring>

#include "services/config.h"
#include "terminal/uart.h"

ComParamsRecord comParamsFromConfig() {
    // Zeroed, so the text stays empty when the speed is found in the table.
    ComParamsRecord record{};
    const uint32_t baud = configRecord.comBaud;
    record.speedIndex = kOtherSpeedIndex;
    for (int i = 0; i < kComSpeedCount; ++i) {
        if (kComSpeeds[i] == baud) record.speedIndex = static_cast<ushort>(i);
    }
    if (record.speedIndex == kOtherSpeedIndex) {
        std::snprintf(record.speedText, sizeof record.speedText, "%lu",
                      static_cast<unsigned long>(baud));
    }
    record.portIndex = configRecord.comPort == uart_port::kCom2 ? 1 : 0;
    return record;
}

ComSpeedReading comParamsSpeed(const ComParamsRecord& record, uint32_t& baud) {
    if (record.speedIndex < kComSpeedCount) {
        baud = kComSpeeds[record.speedIndex];
        return ComSpeedReading::kValid;
    }
    // One byte longer than the field, so the text ends in a NUL even if the field is full.
    char text[sizeof record.speedText + 1] = {};
    std::memcpy(text, record.speedText, sizeof record.speedText);
    long long value = 0;
    if (std::sscanf(text, "%lli", &value) != 1) return ComSpeedReading::kNoNumber;
    // The range is tested on the wide value: cast first, -1 would turn into 4294967295.
    if (value < 0 || value > 0xFFFFFFFFll || !uartSpeedValid(static_cast<uint32_t>(value))) {
        return ComSpeedReading::kUnusable;
    }
    baud = static_cast<uint32_t>(value);
    return ComSpeedReading::kValid;
}

bool applyComParams(const ComParamsRecord& record) {
    // Preset with the current speed, which survives when the text is no number; the port is still
    // stored then.
    uint32_t baud = configRecord.comBaud;
    const ComSpeedReading reading = comParamsSpeed(record, baud);
    if (reading == ComSpeedReading::kUnusable) return false;
    configRecord.comBaud = baud;
    configRecord.comPort = record.portIndex == 1 ? uart_port::kCom2 : uart_port::kCom1;
    return true;
}
