// Menus: the bar and its boxes as drawn, hot letters (Latin and Russian), key texts, separators,
// shortcut keys, Esc, arrows and the mouse.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "tv/backends/key_translate.h"
#include "tv/tv.h"
#include "tv/tv_fixture.h"

namespace {

// Runs an application with its own menu bar and drives it through injected keys and mouse events.
// Each test queues input and calls runUntilIdle; the menus turn the input into commands, which the
// application collects in a list for the test to compare. Screen text and attributes are read back
// to check the drawing. An open menu keeps reading input until it is closed, so a test has to
// supply the keys that end it.
constexpr ushort cmOpenIt = 210, cmSaveIt = 211, cmRussian = 212, cmOff = 213, cmDeep = 214;

class MenuApp : public TApplication {
  public:
    MenuApp()
        : TProgInit(&TProgram::initStatusLine, &MenuApp::initMenuBar, &TProgram::initDeskTop) {
        // Enabled commands are shared by all views, not kept per application, so the destructor
        // must turn cmOff back on or the next test would start with it disabled.
        TView::disableCommand(cmOff);
    }
    ~MenuApp() override { TView::enableCommand(cmOff); }
    static TMenuBar* initMenuBar(TRect r) {
        r.b.y = r.a.y + 1;
        // Items added with + belong to the sub-menu before them, until the next TSubMenu starts a
        // new title. "More" takes a TMenu instead of a command and so opens a box of its own.
        return new TMenuBar(
            r, *new TSubMenu("~F~ile", kbAltF) +
                   *new TMenuItem("~O~pen", cmOpenIt, kbF3, hcNoContext, "F3") +
                   *new TMenuItem("~S~ave", cmSaveIt, kbF2, hcNoContext, "F2") + newLine() +
                   *new TMenuItem("O~f~f", cmOff, kbNoKey) +
                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt-X") +
                   *new TSubMenu(cp866("~Д~иск"), kbAltL) +
                   *new TMenuItem(cp866("~П~аспорт"), cmRussian, kbNoKey) +
                   *new TMenuItem("~M~ore", kbNoKey,
                                  new TMenu(*new TMenuItem("~D~eep", cmDeep, kbNoKey))));
    }
    // The base class goes first so that menus and shortcut keys get the event; a command still
    // left afterwards is recorded and cleared.
    void handleEvent(TEvent& e) override {
        TApplication::handleEvent(e);
        // The test relies on the command numbers being consecutive, 210 to 214. One added outside
        // that range would not be recorded.
        if (e.what == evCommand && e.message.command >= cmOpenIt && e.message.command <= cmDeep) {
            got.push_back(e.message.command);
            clearEvent(e);
        }
    }
    std::vector<ushort> got;
};

class Menu : public TvAppTest {
  protected:
    TApplication* makeApp() override { return new MenuApp; }
    // The cast holds because makeApp creates a MenuApp.
    std::vector<ushort>& got() { return static_cast<MenuApp&>(app()).got; }
};

// The tildes take no column: "File" starts at column 2 and "Диск" at 2 + 4 + 2 = 8.
TEST_F(Menu, BarShowsTheTitlesWithHotLetters) {
    EXPECT_EQ(text(0, 0, 14), "  File  Диск  ");
    EXPECT_EQ(attrAt(2, 0), 0x74);  // F
    EXPECT_EQ(attrAt(3, 0), 0x70);
    EXPECT_EQ(attrAt(8, 0), 0x74);  // Д
}

TEST_F(Menu, AltLetterOpensTheBoxWhichShowsItemsKeysAndSeparators) {
    // Only Alt-F is queued, so the open box is bound to run out of input, which is expected here.
    allowInputToRunOut();
    input().injectKey(kbAltF);
    // The box waits for more; when the input runs out, look at it, then Esc closes it.
    std::vector<std::string> rows;
    std::vector<uchar> attrs;
    input().setStarvedHandler([&] {
        // The handler can run more than once, and only its first call sees the box as it opened.
        if (rows.empty()) {
            for (int y = 1; y <= 7; ++y) rows.push_back(text(y, 0, 17));
            // text takes the row first, attrAt the column first. The box's border is on row 1, so
            // "Open" is on row 2, "Save" on row 3 and "Off" on row 5. Column 4 there is the hot
            // "f", which shows that a disabled item's hot letter gets the disabled colour too.
            attrs = {attrAt(3, 2), attrAt(4, 2), attrAt(3, 3), attrAt(4, 5)};
        }
        // The first Esc closes the box, the second leaves the bar; with just one, the bar would go
        // on waiting.
        input().injectKey(kbEsc);
        input().injectKey(kbEsc);
    });
    runUntilIdle();
    // Ends the test before rows and attrs are indexed if the handler never ran.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], " ┌─────────────┐ ");
    EXPECT_EQ(rows[1], " │ Open     F3 │ ");
    EXPECT_EQ(rows[2], " │ Save     F2 │ ");
    EXPECT_EQ(rows[3], " ├─────────────┤ ");
    EXPECT_EQ(rows[4], " │ Off         │ ");
    EXPECT_EQ(rows[5], " │ Exit  Alt-X │ ");
    EXPECT_EQ(rows[6], " └─────────────┘ ");
    EXPECT_EQ(attrs[0], 0x24);  // the current item's hot letter, selected
    EXPECT_EQ(attrs[1], 0x20);
    EXPECT_EQ(attrs[2], 0x74);    // another item's hot letter
    EXPECT_EQ(attrs[3], 0x78);    // a disabled item
    EXPECT_FALSE(shows("Open"));  // closed again
    EXPECT_TRUE(got().empty());
}

struct MenuKeys {
    const char* name;
    std::vector<TEvent> keys;
    std::vector<ushort> commands;
};

TEvent key(ushort code) {
    return tv::keyEvent(code);
}
// Goes through the same translation as typed input, so a Russian letter arrives as CP866 with the
// scan code of its key.
TEvent typed(const char* utf8) {
    TEvent e{};
    char32_t u = 0;
    tv::forEachCodePoint(utf8, [&](char32_t c) { u = c; });
    tv::keyEventFromChar(u, false, e);
    return e;
}

class MenuChoices : public Menu, public ::testing::WithParamInterface<MenuKeys> {};

TEST_P(MenuChoices, GiveTheirCommand) {
    for (const TEvent& e : GetParam().keys) input().inject(e);
    runUntilIdle();
    EXPECT_EQ(got(), GetParam().commands) << GetParam().name;
    // No menu may still be executing once the keys are used up.
    EXPECT_EQ(TView::TheTopView, nullptr);
}

// In the wrapping case, Up goes from Open to Exit, then to Off, then over the separator to Save.
// "п" and "g" share a key, so either picks the same item. In the last case F2 acts as a plain
// shortcut, as both the box and the bar are closed by then.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuChoices,
    ::testing::Values(
        MenuKeys{"enter on the first item", {key(kbAltF), key(kbEnter)}, {cmOpenIt}},
        MenuKeys{"down then enter", {key(kbAltF), key(kbDown), key(kbEnter)}, {cmSaveIt}},
        // Down from Save skips the separator; the disabled item can be current but not chosen.
        MenuKeys{"disabled item",
                 {key(kbAltF), key(kbDown), key(kbDown), key(kbEnter), key(kbEsc), key(kbEsc)},
                 {}},
        MenuKeys{"up wraps to the last",
                 {key(kbAltF), key(kbUp), key(kbUp), key(kbUp), key(kbEnter)},
                 {cmSaveIt}},
        MenuKeys{"hot letter in the box", {key(kbAltF), typed("s")}, {cmSaveIt}},
        MenuKeys{"shortcut key without the menu", {key(kbF3)}, {cmOpenIt}},
        MenuKeys{"shortcut key inside the open menu", {key(kbAltF), key(kbF2)}, {cmSaveIt}},
        MenuKeys{"russian menu by its alt key", {key(kbAltL), typed("п")}, {cmRussian}},
        MenuKeys{
            "russian letter typed in the latin layout", {key(kbAltL), typed("g")}, {cmRussian}},
        MenuKeys{
            "right moves to the next menu", {key(kbAltF), key(kbRight), key(kbEnter)}, {cmRussian}},
        MenuKeys{"f10 then enter opens the first menu",
                 {key(kbF10), key(kbEnter), key(kbEnter)},
                 {cmOpenIt}},
        MenuKeys{
            "sub-menu of a box", {key(kbAltL), key(kbDown), key(kbEnter), key(kbEnter)}, {cmDeep}},
        MenuKeys{"esc closes the box, esc the bar",
                 {key(kbAltF), key(kbEsc), key(kbEsc), key(kbF2)},
                 {cmSaveIt}}),
    [](const ::testing::TestParamInfo<MenuKeys>& info) { return caseName(info.param.name); });

// The press on the bar at column 2 opens the "File" box; row 3 is then its second item.
TEST_F(Menu, ClickOnTheBarAndOnAnItem) {
    input().injectMouse(evMouseDown, TPoint{2, 0}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{2, 0}, 0);
    input().injectMouse(evMouseDown, TPoint{5, 3}, mbLeftButton);  // "Save"
    input().injectMouse(evMouseUp, TPoint{5, 3}, 0);
    runUntilIdle();
    EXPECT_EQ(got(), (std::vector<ushort>{cmSaveIt}));
}

// Column 60, row 15 is outside both the bar and the box, so the press closes the menu without
// choosing an item.
TEST_F(Menu, ClickOutsideClosesTheMenu) {
    input().injectKey(kbAltF);
    input().injectMouse(evMouseDown, TPoint{60, 15}, mbLeftButton);
    input().injectMouse(evMouseUp, TPoint{60, 15}, 0);
    runUntilIdle();
    EXPECT_FALSE(shows("Open"));
    EXPECT_TRUE(got().empty());
}

TEST_F(Menu, EnablingACommandEnablesItsItem) {
    TView::enableCommand(cmOff);
    // Lets the application pass on the changed command set, so that the item is enabled before the
    // menu opens.
    runUntilIdle();
    input().injectKey(kbAltF);
    // The hot letter of "O~f~f" is its second letter, so "f" chooses it.
    input().injectText("f");
    runUntilIdle();
    EXPECT_EQ(got(), (std::vector<ushort>{cmOff}));
}

}  // namespace
