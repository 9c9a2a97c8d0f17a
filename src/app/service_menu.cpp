// The menu bar and the hot-key status line of the application object. The texts keep their
// Latin look-alike letters ("Hастройки", "Teр~м~инал", "~B~инт", "~T~есты", "~K~онфигурация")
// as the program has always shown them.
#include "app/service_app.h"
#include "services/commands.h"
#include "text/cp866.h"
#include "tv/commands.h"
#include "tv/keys.h"
#include "tv/menus.h"
#include "tv/statusline.h"

namespace {

// The item stays on the heap and comes back by reference because Turbo Vision's + operators take
// references and link the objects into the menu, which deletes them later. The key is what
// triggers the command, while keyText is only the label drawn beside the entry, so the two must be
// changed together.
TMenuItem& item(const char* text, ushort command, ushort key = kbNoKey,
                const char* keyText = nullptr) {
    return *new TMenuItem(cp866(text), command, key, hcNoContext, keyText);
}

// Begins a new pull-down: items added with + after it go under it until the next submenu is added.
TSubMenu& submenu(const char* text, ushort key) {
    return *new TSubMenu(cp866(text), key);
}

}  // namespace

TMenuBar* TServiceApp::initMenuBar(TRect r) {
    // Turbo Vision passes the whole screen area, and the bar keeps only its top row.
    r.b.y = r.a.y + 1;
    // The + chain runs from left to right and each item joins the submenu added last, so its place
    // in this expression decides where it appears. For example, the cmSmartEnable item lands under
    // SMART because that submenu comes just before it.
    TSubMenu& menu =
        submenu("~Ф~айл", kbAltF) +
        item("Выбрать файл ATA-команд", cmSelectCommandFile, kbF3, "F3") +
        item("Hастройки", cmSettings, kbCtrlF2, "Ctrl-F2") +
        item("Калькулятор", cmCalculator, kbCtrlF6, "Ctrl-F6") + newLine() +
        item("О программе", cmAbout) + newLine() +
        // Alt-X is the status line's hot key; the menu only shows it.
        item("Выход нафиг", cmQuit, kbNoKey, "Alt-X") + submenu("~B~инт", kbAltH) +
        item("Выбор интерфейса", cmSelectInterface, kbAltL, "Alt-L") +
        item("Паспорт", cmPassport, kbAltP, "Alt-P") +
        item("Окно регистров", cmRegisterWindow, kbF9, "F9") +
        item("Редактирование секторов", cmSectorEditor, kbAltW, "Alt-W") +
        item("Загрузка микрокода", cmMicrocode, kbAltE, "Alt-E") +
        item("Остановка шпинделя", cmSpindleStop) +
        item("Программный сброс", cmSoftReset, kbAltR, "Alt-R") + submenu("~T~есты", kbAltT) +
        item("Внутренняя диагностика", cmInternalDiagnostics) + newLine() +
        item("Запись секторов", cmWriteSectors) + item("Быстрая запись", cmFastWrite) + newLine() +
        item("Верификация секторов", cmVerifySectors, kbAltD, "Alt-D") +
        item("Тест позиционирования", cmSeekTest) +
        item("График скорости доступа", cmSpeedGraph, kbAltV, "Alt-V") +
        submenu("~S~MART", kbAltS) + item("Включить", cmSmartEnable) +
        item("Отключить", cmSmartDisable) + item("Автосохранение...", cmSmartAutosave) +
        item("Атрибуты...", cmSmartAttributes) + item("Диагностика...", cmSmartDiagnostics) +
        newLine() + item("Журнал тестов", cmSmartTestLog) + item("Журнал ошибок", cmSmartErrorLog) +
        submenu("Teр~м~инал", kbAltM) + item("Открыть терминал", cmTerminal, kbAltM, "Alt-M") +
        newLine() + item("Очистка экрана", cmTerminalClear, kbAltC, "Alt-C") +
        item("Режим заворота строк", cmTerminalWrap, kbAltO, "Alt-O") + newLine() +
        item("Включение лога", cmLogOpen) + item("Закрытие лога", cmLogClose) +
        item("Параметры COM-порта", cmComParams) + submenu("~K~онфигурация", kbAltK) +
        item("Предел LBA", cmMaxLba) + item("Уровень шума", cmNoiseLevel) +
        item("Парольная защита", cmPassword) + item("Режимы работы винта", cmDriveModes) +
        item("Установка режима обмена", cmTransferMode, kbAltG, "Alt-G");
    // The reference is to the first submenu, with the others linked behind it; the bar takes over
    // the chain and deletes it with itself.
    return new TMenuBar(r, menu);
}

// Turbo Vision uses the first definition whose range holds the current help context, so the one
// for hcRegisterWindow must stand before the catch-all 0 to 0xFFFF; behind it, it would not be
// reached. The lists are not merged, so keys wanted in both contexts appear in both.
TStatusLine* TServiceApp::initStatusLine(TRect r) {
    // Keeps the bottom row, y = 24 on a 25-row screen; the register status view is inserted over
    // the same row.
    r.a.y = r.b.y - 1;
    // Items without text: only their keys work. In the register window Esc does nothing, so
    // there only Alt-F3 closes (as it closes every window).
    return new TStatusLine(
        r,
        *new TStatusDef(hcRegisterWindow, hcRegisterWindow) +
            *new TStatusItem(nullptr, kbAltF3, cmClose) +
            *new TStatusItem(nullptr, kbAltX, cmQuit) + *new TStatusItem(nullptr, kbF10, cmMenu) +
            *new TStatusDef(0, 0xFFFF) + *new TStatusItem(nullptr, kbEsc, cmClose) +
            *new TStatusItem(nullptr, kbAltF3, cmClose) +
            *new TStatusItem(nullptr, kbAltX, cmQuit) + *new TStatusItem(nullptr, kbF10, cmMenu));
}
