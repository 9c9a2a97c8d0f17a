// IDENTIFY DEVICE data from a drive that may say anything: 512 bytes, then the two answers the
// passport window asks the hardware for (native maximum, controller state).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ata/identify_data.h"
#include "ata/passport_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IdentifyData id;
    std::memcpy(id.word, data, size < sizeof id.word ? size : sizeof id.word);
    const uint8_t* rest = data + (size < sizeof id.word ? size : sizeof id.word);
    const size_t restSize = size - static_cast<size_t>(rest - data);

    PassportFacts facts;
    if (restSize >= 8) std::memcpy(&facts.nativeMax, rest, 8);
    if (restSize >= 11) {
        IntelIdeState controller;
        std::memcpy(&controller.deviceId, rest + 8, 2);
        controller.timingHigh = rest[10];
        facts.controller = controller;
    }

    for (const PassportLine& line : passportLines(id, facts)) {
        if (line.row < 1 || line.row > 25) std::abort();
        if (line.value.find('\0') != std::string::npos) std::abort();
    }
    passportNeedsNativeMax(id);
    identifyCapacity(id);
    identifyAamValue(id);
    identifySecurityStatus(id);
    if (identifySectors48(id) >> 48) std::abort();

    // Every text field at every width the program reads, from every start that fits.
    for (int first : {0, idw::kSerial, idw::kFirmware, idw::kModel, 128, 236}) {
        for (int words = 0; first + words <= 256; words += 5) {
            const std::string text = identifyText(id, first, words);
            if (text.size() > static_cast<size_t>(2 * words)) std::abort();
        }
    }
    return 0;
}
