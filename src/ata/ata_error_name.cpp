#include "ata/ata_error_name.h"

#include <cstdio>

#include "tv/cp866.h"

namespace {

struct ErrorName {
    int code;
    const char* text;  // UTF-8
};

// Only single bits and the time-out have names; a combination is shown by its value.
constexpr ErrorName kErrorNames[] = {
    {0x01, "AMNF - нет адреса сектора"},         {0x02, "T0NF - не найдена дорожка 0"},
    {0x04, "ABRT - винт отверг команду"},        {0x08, "08 - странная ошибка"},
    {0x10, "IDNF - нет заголовка сектора"},      {0x20, "20 - странная ошибка"},
    {0x40, "UNC - некорректируемая ошибка"},     {0x80, "BBK - х. знает"},
    {kAtaTimeoutCode, "Время ожидания истекло"},
};

}  // namespace

std::string ataErrorName(int code) {
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) return cp866(entry.text);
    }
    char text[32];
    std::snprintf(text, sizeof text, "%02x", code);
    return cp866("облом ") + std::string(text);
}
