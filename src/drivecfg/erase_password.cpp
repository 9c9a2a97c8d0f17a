/*
 * Keeps the erase password in the settings record, where an empty field stands for the default.
 * New text is checked before the record is touched.
 */
#include "drivecfg/erase_password.h"

#include <algorithm>
#include <cstring>

#include "drivecfg/password_text.h"
#include "services/config.h"

std::string storedErasePassword() {
    const char* stored = configRecord.erasePassword;
    // The length stops one byte short of the field, so a field without a NUL is not overrun.
    return std::string(stored, strnlen(stored, sizeof configRecord.erasePassword - 1));
}

std::string erasePasswordSetting() {
    const std::string stored = storedErasePassword();
    return stored.empty() ? kDefaultErasePassword : stored;
}

bool storeErasePassword(const std::string& cp866) {
    const std::string_view text = passwordBeforeNul(cp866);
    if (!validPassword(text)) return false;
    char* field = configRecord.erasePassword;
    // Clearing the whole field leaves no tail of a longer old password behind a shorter one.
    std::fill(field, field + sizeof configRecord.erasePassword, '\0');
    // The default is stored as nothing, so a later change of the default reaches it too.
    if (text != kDefaultErasePassword) std::copy(text.begin(), text.end(), field);
    return true;
}
