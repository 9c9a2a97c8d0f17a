// The drive erase's temporary user password, a setting kept in morv.cfg. It is a secret: shown
// masked in the settings dialog, never written anywhere but the settings file.
#pragma once

#include <string>

// The built-in value; blanks after it are the same password, as the drive pads with blanks.
constexpr const char* kDefaultErasePassword = "qzvx";

// The password in use (CP866): the stored one, or the default when none is stored.
std::string erasePasswordSetting();

// What the settings hold (CP866): empty while the default is in use, so the settings dialog's
// masked field shows as many asterisks as the user typed, and none for the default.
std::string storedErasePassword();

// Stores `cp866` into the record (not the file); an empty text brings back the default. False,
// with the record unchanged, for a text that cannot be a password.
bool storeErasePassword(const std::string& cp866);
