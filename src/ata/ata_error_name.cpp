#include "ata/ata_error_name.h"

#include <cstdio>

#include "ata/ata_codes.h"
#include "text/cp866.h"

namespace {

struct ErrorName {
    int code;
    const char* text;  // UTF-8
};

// Only single bits and the time-out have names; a combination is shown by its value.
constexpr ErrorName kErrorNames[] = {
    {ata_error::kAmnf, "AMNF - нет адреса сектора"},
    {ata_error::kTk0nf, "T0NF - не найдена дорожка 0"},
    {ata_error::kAbrt, "ABRT - винт отверг команду"},
    {ata_error::kMcr, "08 - странная ошибка"},
    {ata_error::kIdnf, "IDNF - нет заголовка сектора"},
    {ata_error::kMc, "20 - странная ошибка"},
    {ata_error::kUnc, "UNC - некорректируемая ошибка"},
    {ata_error::kBbk, "BBK - х. знает"},
    {kAtaTimeoutCode, "Время ожидания истекло"},
};

}  // namespace

std::string ataErrorName(int code) {
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) return cp866(entry.text);
    }
    // Reached by combined bits and by 0: code 0x05 gives "облом 05". Even a full 32-bit value
    // needs only 8 digits, so the buffer cannot overflow.
    char text[32];
    std::snprintf(text, sizeof text, "%02x", code);
    return cp866("облом ") + std::string(text);
}
