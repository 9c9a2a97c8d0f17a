// A Russian hot letter of the menu bar answers the Alt key it shares on the Russian layout ("м"
// of "Teрминал" is on V), but a key that a menu item or the status line binds as its hot key is
// theirs: Alt-V reaches the item's command and opens no menu, from the desktop, from the bar after
// F10, and from inside an open box.
#include <gtest/gtest.h>

#include "support/case_name.h"
#include "tv/backends/key_translate.h"
#include "tv/tv.h"
#include "tv/tv_fixture.h"

namespace {

constexpr ushort cmGraph = 220, cmTerminal = 221, cmDisk = 222, cmStatusKey = 223, cmOther = 224;

class LayoutApp : public TApplication {
  public:
    LayoutApp()
        : TProgInit(&LayoutApp::initStatusLine, &LayoutApp::initMenuBar, &TProgram::initDeskTop) {}
    static TMenuBar* initMenuBar(TRect r) {
        r.b.y = r.a.y + 1;
        return new TMenuBar(
            r, *new TSubMenu("~F~ile", kbAltF) +
                   *new TMenuItem("~G~raph", cmGraph, kbAltV, hcNoContext, "Alt-V") +
                   *new TSubMenu(cp866("Teр~м~инал"), kbNoKey) +  // М is on V
                   *new TMenuItem(cp866("~С~ессия"), cmTerminal, kbNoKey) +
                   *new TSubMenu(cp866("~Д~иск"), kbNoKey) +  // Д is on L
                   *new TMenuItem(cp866("~П~аспорт"), cmDisk, kbNoKey) +
                   *new TSubMenu(cp866("~Ш~ина"), kbNoKey) +  // Ш is on I, bound by nobody
                   *new TMenuItem(cp866("~О~пись"), cmOther, kbNoKey));
    }
    static TStatusLine* initStatusLine(TRect r) {
        r.a.y = r.b.y - 1;
        return new TStatusLine(r, *new TStatusDef(0, 0xFFFF) +
                                      *new TStatusItem(nullptr, kbAltL, cmStatusKey) +
                                      *new TStatusItem(nullptr, kbF10, cmMenu));
    }
    void handleEvent(TEvent& e) override {
        TApplication::handleEvent(e);
        if (e.what == evCommand && e.message.command >= cmGraph && e.message.command <= cmOther) {
            got.push_back(e.message.command);
            clearEvent(e);
        }
    }
    std::vector<ushort> got;
};

struct LayoutCase {
    const char* name;
    std::vector<TEvent> keys;
    std::vector<ushort> commands;
};

TEvent key(ushort code) {
    return tv::keyEvent(code, (code >> 8) != 0 && (code & 0xFF) == 0 ? kbAltShift : 0);
}
TEvent typed(const char* utf8) {
    TEvent e{};
    char32_t u = 0;
    tv::forEachCodePoint(utf8, [&](char32_t c) { u = c; });
    tv::keyEventFromChar(u, false, e);
    return e;
}

class LayoutKeys : public TvAppTest, public ::testing::WithParamInterface<LayoutCase> {
  protected:
    TApplication* makeApp() override { return new LayoutApp; }
};

// A menu that opened by mistake waits for input the test does not give, and fails it.
TEST_P(LayoutKeys, BoundHotKeysWinOverLayoutLetters) {
    for (const TEvent& e : GetParam().keys) input().inject(e);
    runUntilIdle();
    EXPECT_EQ(static_cast<LayoutApp&>(app()).got, GetParam().commands) << GetParam().name;
    EXPECT_FALSE(shows("Сессия"));
    EXPECT_FALSE(shows("Паспорт"));
}

INSTANTIATE_TEST_SUITE_P(
    Menus, LayoutKeys,
    ::testing::Values(
        LayoutCase{"alt v from the desktop", {key(kbAltV)}, {cmGraph}},
        LayoutCase{"alt v on the bar after f10", {key(kbF10), key(kbAltV)}, {cmGraph}},
        LayoutCase{"alt v inside another box", {key(kbAltF), key(kbRight), key(kbAltV)}, {cmGraph}},
        LayoutCase{"alt l bound by the status line", {key(kbAltL)}, {cmStatusKey}},
        LayoutCase{"alt l inside an open box", {key(kbAltF), key(kbAltL)}, {cmStatusKey}},
        // Keys nobody binds still open their Russian menus; letters typed on the bar too.
        LayoutCase{"unbound alt i opens its menu", {key(kbAltI), typed("о")}, {cmOther}},
        LayoutCase{"typed letter on the bar", {key(kbF10), typed("м"), typed("с")}, {cmTerminal}},
        LayoutCase{
            "typed letter in latin layout", {key(kbF10), typed("l"), key(kbEnter)}, {cmDisk}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return caseName(info.param.name); });

}  // namespace
