// End to end on the virtual PC: Alt-D over the default drive finds the pending sectors it was
// built with, pass 2 narrows the block to its three sectors, and "Скрыть" hides them.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

TEST(SurfaceVerifyEndToEnd, VerifyFindsThePendingSectorsAndHidesThem) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    TmuxSession morv{MORV_BINARY};
    ASSERT_TRUE(morv.started());
    ASSERT_TRUE(morv.waitForText(" 170h M")) << morv.capture();
    morv.sendKey("M-d");
    ASSERT_TRUE(morv.waitForText("Верификация секторов в LBA")) << morv.capture();
    morv.sendText("29999900");
    morv.sendKey("Tab");
    morv.sendText("30000600");
    morv.sendKey("Enter");
    // The result dialog: the pass's keys are read and dropped while it runs.
    ASSERT_TRUE(morv.waitForText("Выход")) << morv.capture();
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

}  // namespace
