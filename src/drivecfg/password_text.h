// What text can be an ATA security password: the drive compares 32 bytes, so at most 32
// characters, each one a printable CP866 character that the user can type again to unlock.
#pragma once

#include <cstddef>
#include <string_view>

constexpr size_t kPasswordChars = 32;

// The text up to its first NUL (all of it when there is none).
std::string_view passwordBeforeNul(std::string_view text);

// Whether the text before its first NUL is at most 32 characters, none a control code
// (00h-1Fh, 7Fh: they have no character on the keyboard or the screen).
bool validPassword(std::string_view cp866);
