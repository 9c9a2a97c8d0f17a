/*
 * Checks the text for ATA error codes: single bits, the time-out value FFh, and the fallback that
 * prints zero or a combination of bits as two hex digits.
 */
#include "ata/ata_error_name.h"

#include <gtest/gtest.h>

#include "text/cp866.h"

namespace {

TEST(AtaErrorNameTest, NamedCodesAndTheRest) {
    const std::pair<int, const char*> cases[] = {
        {0x01, "AMNF - нет адреса сектора"},
        {0x02, "T0NF - не найдена дорожка 0"},
        {0x04, "ABRT - винт отверг команду"},
        {0x08, "08 - странная ошибка"},
        {0x10, "IDNF - нет заголовка сектора"},
        {0x20, "20 - странная ошибка"},
        {0x40, "UNC - некорректируемая ошибка"},
        {0x80, "BBK - х. знает"},
        {0xFF, "Время ожидания истекло"},
        {0x03, "облом 03"},
        {0x41, "облом 41"},
        {0x00, "облом 00"},
    };
    // The names are CP866, so they are converted before being compared with the UTF-8 literals.
    for (const auto& [code, text] : cases) {
        EXPECT_EQ(cp866ToUtf8(ataErrorName(code)), text) << code;
    }
}

}  // namespace
