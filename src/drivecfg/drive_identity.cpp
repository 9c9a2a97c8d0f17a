/*
 * Names a drive from the model and serial words of its IDENTIFY data, reading that data first when
 * asked to.
 */
#include "drivecfg/drive_identity.h"

#include "ata/identify_read.h"
#include "text/cp866.h"

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // An all-blank text has already returned. For "  AB " the positions are 2 and 3, so the length
    // is 3 - 2 + 1 = 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::string driveIdentityLine(const IdentifyData& id) {
    return trimmed(identifyText(id, idw::kModel, idw::kModelWords)) + ", S/N " +
           trimmed(identifyText(id, idw::kSerial, idw::kSerialWords));
}

std::string readDriveIdentityLine(DriveHandle& drive, IdentifyData* read) {
    IdentifyData id{};
    const bool done = readIdentify(drive, id, DriveWait::kQuiet) == 1;
    if (!done) id = IdentifyData{};
    if (read) *read = id;
    return done ? driveIdentityLine(id) : cp866("паспорт винта не прочитан");
}
