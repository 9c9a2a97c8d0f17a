/*
 * Builds the password sector in layers: zeros, the two leading bytes, blanks, and the text last. A
 * 5-character password takes bytes 2 to 6 and leaves blanks in 7 to 41.
 */
#include "drivecfg/security_sector.h"

#include <algorithm>

bool buildSecuritySector(SecuritySector& sector, std::string_view cp866, PasswordKind kind,
                         SecurityLevel level) {
    sector.fill(0);
    if (!validPassword(cp866)) return false;
    const std::string_view text = passwordBeforeNul(cp866);
    sector[0] = static_cast<uint8_t>(kind);
    sector[1] = static_cast<uint8_t>(level);
    std::fill(sector.begin() + kPasswordOffset, sector.begin() + kPasswordPadEnd, ' ');
    std::copy(text.begin(), text.end(), sector.begin() + kPasswordOffset);
    return true;
}
