// End to end on the virtual PC: Alt-D over the default drive finds the pending sectors it was
// built with, pass 2 narrows the block to its three sectors, and "Скрыть" hides them.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

// Alt-D on the default drive over start .. end; true once pass 1's result dialog shows.
bool runPass1(TmuxSession& morv, const char* start, const char* end) {
    if (!morv.started() || !morv.waitForText(" 170h M")) return false;
    morv.sendKey("M-d");
    if (!morv.waitForText("Верификация секторов в LBA")) return false;
    morv.sendText(start);
    morv.sendKey("Tab");
    morv.sendText(end);
    morv.sendKey("Enter");
    // The result dialog: the pass's keys are read and dropped while it runs.
    return morv.waitForText("Выход");
}

TEST(SurfaceVerifyEndToEnd, VerifyFindsThePendingSectorsAndHidesThem) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    TmuxSession morv{MORV_BINARY};
    ASSERT_TRUE(runPass1(morv, "29999900", "30000600")) << morv.capture();
    EXPECT_TRUE(morv.shows("29999872 - 30000127")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForText("Скрыть")) << morv.capture();
    for (const char* lba : {"30000000", "30000001", "30000002"}) {
        EXPECT_TRUE(morv.shows(lba)) << lba << "\n" << morv.capture();
    }
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForText("Скрытие дефектов закончено")) << morv.capture();
    EXPECT_TRUE(morv.shows("Скрыто:     3")) << morv.capture();
    EXPECT_TRUE(morv.shows("Не скрыто:  0")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForTextGone("Скрытие дефектов")) << morv.capture();
}

// The default drive's incurable sector: pass 2 finds it, and hiding, which rewrites it and
// formats its track, still counts it as not hidden, since it does not read afterwards.
TEST(SurfaceVerifyEndToEnd, AnIncurableSectorIsNotHidden) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    TmuxSession morv{MORV_BINARY};
    ASSERT_TRUE(runPass1(morv, "1234000", "1235000")) << morv.capture();
    EXPECT_TRUE(morv.shows("1234432 - 1234687")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForText("Скрыть")) << morv.capture();
    EXPECT_TRUE(morv.shows("1234567")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForText("Скрытие дефектов закончено")) << morv.capture();
    EXPECT_TRUE(morv.shows("Скрыто:     0")) << morv.capture();
    EXPECT_TRUE(morv.shows("Не скрыто:  1")) << morv.capture();
    morv.sendKey("Enter");
    ASSERT_TRUE(morv.waitForTextGone("Скрытие дефектов")) << morv.capture();
}

}  // namespace
