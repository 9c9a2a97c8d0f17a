/*
 * Compares the application's menu bar, status line and palette with literal tables, then presses
 * real keys and reads the screen. The structure tests walk the live linked lists beside the
 * expected rows, converting names from CP866 to UTF-8. The key tests queue their input and answers
 * before app_->run(), which returns only when the program quits, so each queued sequence ends with
 * Alt-X.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/service_app_fixture.h"
#include "services/commands.h"
#include "tv/commands.h"
#include "tv/keys.h"
#include "tv/menus.h"
#include "tv/statusline.h"

namespace {

// One row of a drop-down box. The key code and the key text are checked separately, since an item
// can show a key it does not itself react to.
struct ExpectedItem {
    const char* name;  // null: separator
    ushort command;
    ushort key;
    const char* keyText;  // null: none shown
};

// One entry of the bar; key is the code that opens it, and items are in screen order, separators
// included.
struct ExpectedSubmenu {
    const char* name;
    ushort key;
    std::vector<ExpectedItem> items;
};

// Only the null name counts here: for a separator the test asks isSeparator() and does not compare
// the zeros.
const ExpectedItem kSeparator{nullptr, 0, 0, nullptr};

// Tildes mark the hot letter. Some titles use a Latin lookalike, such as the B of "~B~инт", so a
// retyped Cyrillic letter would fail the comparison. The exit item shows "Alt-X" but has key code
// 0: that hot key belongs to the status line.
const std::vector<ExpectedSubmenu> kMenuBar = {
    {"~Ф~айл",
     0x2100,
     {{"Выбрать файл ATA-команд", 200, 0x3D00, "F3"},
      {"Hастройки", 279, 0x5F00, "Ctrl-F2"},
      {"Калькулятор", 273, 0x6300, "Ctrl-F6"},
      kSeparator,
      {"О программе", 270, 0, nullptr},
      kSeparator,
      {"Выход нафиг", 1, 0, "Alt-X"}}},
    {"~B~инт",
     0x2300,
     {{"Выбор интерфейса", 251, 0x2600, "Alt-L"},
      {"Паспорт", 252, 0x1900, "Alt-P"},
      {"Окно регистров", 250, 0x4300, "F9"},
      {"Редактирование секторов", 275, 0x1100, "Alt-W"},
      {"Загрузка микрокода", 269, 0x1200, "Alt-E"},
      {"Остановка шпинделя", 272, 0, nullptr},
      {"Программный сброс", 253, 0x1300, "Alt-R"}}},
    {"~T~есты",
     0x1400,
     {{"Внутренняя диагностика", 268, 0, nullptr},
      kSeparator,
      {"Запись секторов", 263, 0, nullptr},
      {"Быстрая запись", 276, 0, nullptr},
      kSeparator,
      {"Верификация секторов", 265, 0x2000, "Alt-D"},
      {"Тест позиционирования", 277, 0, nullptr},
      {"График скорости доступа", 254, 0x2F00, "Alt-V"}}},
    {"~S~MART",
     0x1F00,
     {{"Включить", 255, 0, nullptr},
      {"Отключить", 256, 0, nullptr},
      {"Автосохранение...", 257, 0, nullptr},
      {"Атрибуты...", 258, 0, nullptr},
      {"Диагностика...", 259, 0, nullptr},
      kSeparator,
      {"Журнал тестов", 267, 0, nullptr},
      {"Журнал ошибок", 271, 0, nullptr}}},
    {"Teр~м~инал",
     0x3200,
     {{"Открыть терминал", 288, 0x3200, "Alt-M"},
      kSeparator,
      {"Очистка экрана", 282, 0x2E00, "Alt-C"},
      {"Режим заворота строк", 284, 0x1800, "Alt-O"},
      kSeparator,
      {"Включение лога", 286, 0, nullptr},
      {"Закрытие лога", 287, 0, nullptr},
      {"Параметры COM-порта", 285, 0, nullptr}}},
    {"~K~онфигурация",
     0x2500,
     {{"Предел LBA", 260, 0, nullptr},
      {"Уровень шума", 261, 0, nullptr},
      {"Парольная защита", 262, 0, nullptr},
      {"Режимы работы винта", 266, 0, nullptr},
      {"Установка режима обмена", 278, 0x2200, "Alt-G"}}},
};

// A null becomes "(none)" because building a std::string from a null pointer is undefined; a
// missing key text can then be compared like any other.
std::string utf8(const char* cp) {
    return cp ? cp866ToUtf8(cp) : std::string("(none)");
}

TEST_F(ServiceAppTest, MenuBarHoldsEveryItemKeyAndKeyText) {
    ASSERT_NE(TProgram::menuBar, nullptr);
    // sub and item advance in step with the tables, so a missing, extra or reordered entry shows
    // up as a mismatch.
    TMenuItem* sub = TProgram::menuBar->menu->items;
    for (const ExpectedSubmenu& expected : kMenuBar) {
        ASSERT_NE(sub, nullptr) << expected.name;
        EXPECT_EQ(utf8(sub->name), expected.name);
        EXPECT_EQ(sub->keyCode, expected.key) << expected.name;
        EXPECT_EQ(sub->helpCtx, hcNoContext);
        ASSERT_NE(sub->subMenu, nullptr);
        TMenuItem* item = sub->subMenu->items;
        for (const ExpectedItem& want : expected.items) {
            // Must be an ASSERT: the lines below dereference item, and a list that is too short
            // ends in null.
            ASSERT_NE(item, nullptr) << expected.name;
            if (!want.name) {
                EXPECT_TRUE(item->isSeparator()) << expected.name;
            } else {
                EXPECT_EQ(utf8(item->name), want.name);
                EXPECT_EQ(item->command, want.command) << want.name;
                EXPECT_EQ(item->keyCode, want.key) << want.name;
                EXPECT_EQ(utf8(item->param), want.keyText ? want.keyText : "(none)");
                EXPECT_EQ(item->helpCtx, hcNoContext);
            }
            item = item->next;
        }
        // After the last expected row the list has to end, which catches items added to the menu
        // but not to the table.
        EXPECT_EQ(item, nullptr) << expected.name << " has more items";
        sub = sub->next;
    }
    EXPECT_EQ(sub, nullptr);
}

TEST_F(ServiceAppTest, TopRowShowsTheSubmenus) {
    const std::string top = text(0);
    // Each search starts where the previous title was found, so the titles must appear in this
    // order from left to right.
    size_t at = 0;
    for (const char* title : {"Файл", "Bинт", "Tесты", "SMART", "Teрминал", "Kонфигурация"}) {
        const size_t found = top.find(title, at);
        EXPECT_NE(found, std::string::npos) << title << " in '" << top << "'";
        // A missing title leaves the position alone, so the titles after it are still checked.
        at = found == std::string::npos ? at : found;
    }
}

// Two definitions of hot keys without text: the register window's (no Esc there) and the one
// for every other context.
TEST_F(ServiceAppTest, StatusLineIsInvisibleHotKeysOnly) {
    ASSERT_NE(TProgram::statusLine, nullptr);
    struct Def {
        ushort min, max;
        std::vector<std::pair<ushort, ushort>> items;
    };
    // The order matters: Turbo Vision uses the first definition whose range contains the help
    // context, and 0..0xFFFF contains them all. With the general one first, the register window
    // would get Esc as a close key.
    const Def expected[] = {
        {hcRegisterWindow,
         hcRegisterWindow,
         {{kbAltF3, cmClose}, {kbAltX, cmQuit}, {kbF10, cmMenu}}},
        {0, 0xFFFF, {{kbEsc, cmClose}, {kbAltF3, cmClose}, {kbAltX, cmQuit}, {kbF10, cmMenu}}},
    };
    TStatusDef* def = TProgram::statusLine->defs;
    for (const Def& want : expected) {
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->min, want.min);
        EXPECT_EQ(def->max, want.max);
        TStatusItem* item = def->items;
        for (const auto& [key, cmd] : want.items) {
            ASSERT_NE(item, nullptr);
            // An item without text is not drawn, but its key still produces the command.
            EXPECT_EQ(item->text, nullptr);
            EXPECT_EQ(item->keyCode, key);
            EXPECT_EQ(item->command, cmd);
            item = item->next;
        }
        EXPECT_EQ(item, nullptr);
        def = def->next;
    }
    EXPECT_EQ(def, nullptr);
}

TEST_F(ServiceAppTest, AltXEndsTheEventLoop) {
    backend_->injectKey(kbAltX);
    // The handler runs only when the program waits with no input left. Had the first Alt-X ended
    // the loop, it is never called and the flag stays false.
    bool starvedBeforeQuit = false;
    backend_->setStarvedHandler([&] {
        starvedBeforeQuit = true;
        backend_->injectKey(kbAltX);  // a second try, so a broken hot key fails, not hangs
    });
    app_->run();
    EXPECT_FALSE(starvedBeforeQuit);
}

TEST_F(ServiceAppTest, PaletteIsTheStandardOneWithTwoMoreEntries) {
    const TPalette& palette = app_->getPalette();
    // Checked before the entries, since the indices below run from 1 up to 65 and must exist.
    ASSERT_EQ(palette.size(), 65);
    // A sample of the palette: positions from 1 to 63 for the standard part, then 64 and 65 for
    // the two added entries.
    const std::pair<int, uint8_t> entries[] = {{1, 0x71},  {3, 0x78},  {4, 0x74},  {14, 0x71},
                                               {26, 0x7A}, {40, 0x7E}, {49, 0x3E}, {63, 0x00},
                                               {64, 0x7F}, {65, 0xF7}};
    for (const auto& [index, attr] : entries) EXPECT_EQ(palette[index], attr) << index;
}

}  // namespace

namespace {

TEST_F(ServiceAppTest, AltLetterOpensASubmenuWithItsKeyTexts) {
    backend_->injectAltChar(U'B');  // "~B~инт": its hot letter is a Latin B
    // Taken at the first wait, when the box is open: the screen is kept, then Esc closes the box,
    // Esc leaves the bar and Alt-X quits.
    answerNextWait({kbEsc, kbEsc, kbAltX});
    app_->run();
    ASSERT_FALSE(screens_.empty());
    // words() drops the frame and squeezes the blanks, so a name and its key text end up one blank
    // apart however wide the box is.
    const std::string menu = words(screens_[0]);
    for (const char* line : {"Выбор интерфейса Alt-L", "Паспорт Alt-P", "Окно регистров F9",
                             "Остановка шпинделя", "Программный сброс Alt-R"}) {
        EXPECT_NE(menu.find(line), std::string::npos) << line << "\n" << screens_[0];
    }
}

}  // namespace

namespace {

// The bounds come from a static function, so no application is built. The left edge is the width
// less 18: 80 - 18 = 62 and 132 - 18 = 114. The screen height plays no part, as the result is one
// row high.
TEST(ComIndicatorPlaceTest, LastEighteenColumnsOfTheTopRow) {
    EXPECT_EQ(TServiceApp::comIndicatorBounds(TRect(0, 0, 80, 25)), TRect(62, 0, 80, 1));
    EXPECT_EQ(TServiceApp::comIndicatorBounds(TRect(0, 0, 132, 43)), TRect(114, 0, 132, 1));
}

}  // namespace

namespace {

TEST_F(ServiceAppTest, F10OpensTheMenuBar) {
    backend_->injectKey(kbF10);
    // Each wait uses up one answer and keeps one screen, so screens_[0] shows the bar alone and
    // screens_[1] the opened box.
    answerNextWait({kbEnter});  // the bar is open on "Файл": Enter drops its box
    answerNextWait({kbEsc, kbEsc, kbAltX});
    app_->run();
    // Guards the index below: if F10 did not open the bar, fewer screens would have been kept.
    ASSERT_GE(screens_.size(), 2u);
    EXPECT_NE(words(screens_[1]).find("Выбрать файл ATA-команд F3"), std::string::npos)
        << screens_[1];
}

}  // namespace
