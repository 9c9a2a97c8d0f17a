#include "services/erase_password.h"

#include <algorithm>
#include <cstring>

#include "services/config.h"
#include "services/password_text.h"

std::string erasePasswordSetting() {
    const char* stored = configRecord.erasePassword;
    const size_t length = strnlen(stored, sizeof configRecord.erasePassword - 1);
    if (length == 0) return kDefaultErasePassword;
    return std::string(stored, length);
}

bool storeErasePassword(const std::string& cp866) {
    const std::string_view text = passwordBeforeNul(cp866);
    if (!validPassword(text)) return false;
    char* field = configRecord.erasePassword;
    std::fill(field, field + sizeof configRecord.erasePassword, '\0');
    // The default is stored as nothing, so a later change of the default reaches it too.
    if (text != kDefaultErasePassword) std::copy(text.begin(), text.end(), field);
    return true;
}
