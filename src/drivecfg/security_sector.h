// The 512-byte data sector of the security commands (SET PASSWORD, UNLOCK, ERASE UNIT,
// DISABLE PASSWORD). The security dialog and the drive erase both build it here, so a password
// set in one is matched byte for byte by the other.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "drivecfg/password_text.h"

using SecuritySector = std::array<uint8_t, 512>;

// The drive compares bytes 2..33 as the password.
constexpr size_t kPasswordOffset = 2;
constexpr size_t kPasswordBytes = kPasswordChars;
// Bytes 34..41 follow the password: SET PASSWORD reads 34-35 as the master password revision.
constexpr size_t kPasswordPadEnd = 42;

enum class PasswordKind : uint8_t { kUser = 0, kMaster = 1 };
enum class SecurityLevel : uint8_t { kHigh = 0, kMaximum = 1 };

// Byte 0 the password identifier, byte 1 the level (SET PASSWORD only; pass kHigh otherwise),
// bytes 2..33 the text up to its first NUL padded with blanks, bytes 34..41 blanks, the rest 0.
// False, with the sector all zero, when the text is not a valid password (validPassword).
bool buildSecuritySector(SecuritySector& sector, std::string_view cp866, PasswordKind kind,
                         SecurityLevel level = SecurityLevel::kHigh);
