// End to end on the virtual PC: Alt-V over a drive whose zones slow down towards the inner
// tracks, the graph shown as text cells in the terminal, a curve that falls from the outer to the
// inner zone, the screenshot <serial>.bmp in the current folder, and the text screen back after a
// key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// 512 MB at 100, 75 and 50 MB/s: some seven seconds of drive time.
constexpr const char* kProfile = R"([machine]
com1 none
[channel primary]
base 1F0
control 3F6
[drive primary master]
model "E2E GRAPH DISK"
serial "   E2EGRAPH"
firmware "1.0"
sectors 1000000
zones 100 75 50
seek 0 0 0
rpm 0
look-ahead on
)";

// The colour of pixel (x, y) of a 640x480 4-bit BMP with bottom-up rows.
int bmpPixel(const std::string& bmp, int x, int y) {
    const uint8_t b = static_cast<uint8_t>(bmp[118 + static_cast<size_t>(479 - y) * 320 + x / 2]);
    return x % 2 == 0 ? b >> 4 : b & 0x0F;
}

// The mean row of the curve's pixels (green, yellow or red) in columns [x0, x1), rows [y0, 375).
double curveRow(const std::string& bmp, int x0, int x1, int y0) {
    long sum = 0, n = 0;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < 375; ++y) {
            const int c = bmpPixel(bmp, x, y);
            if (c == 10 || c == 12 || c == 14) sum += y, ++n;
        }
    return n ? static_cast<double>(sum) / n : -1;
}

TEST(SpeedGraphEndToEnd, AltVDrawsTheFallingCurveAndWritesTheScreenshot) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
    const TempFolder temp;
    ASSERT_TRUE(temp.ok());
    const fs::path& folder = temp.path();
    std::ofstream(folder / "pc.profile") << kProfile;
    TmuxSession::Options options;
    options.folder = folder.string();
    auto morv = std::make_unique<TmuxSession>(
        std::string(MORV_BINARY) + " --sim=pc.profile --graph=text f", options);
    ASSERT_TRUE(morv->started());
    ASSERT_TRUE(morv->waitForText(" 1f0h M")) << morv->capture();

    morv->sendKey("M-v");
    ASSERT_TRUE(morv->waitForText("Выбор LBA")) << morv->capture();
    EXPECT_TRUE(morv->shows("1000000")) << morv->capture();
    morv->sendKey("Enter");
    // The texts of the graph are printed as text over its cells.
    ASSERT_TRUE(morv->waitForText("Скорость верификации в LBA")) << morv->capture();
    EXPECT_TRUE(morv->waitForText("E2EGRAPH")) << morv->capture();
    ASSERT_TRUE(morv->waitForText("Hажмите любую клавишу", std::chrono::seconds(90)))
        << morv->capture();

    std::ifstream in(folder / "E2EGRAPH.bmp", std::ios::binary);
    const std::string bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bmp.size(), 153718u);
    // 1792 sectors a column: the range ends at column 558. The outer tracks sit higher on the
    // screen (a smaller row) than the inner ones; the drive panel covers the top right.
    const double outer = curveRow(bmp, 5, 150, 0);
    const double inner = curveRow(bmp, 420, 555, 95);
    ASSERT_GT(outer, 0);
    ASSERT_GT(inner, 0);
    EXPECT_GT(inner - outer, 40) << "outer row " << outer << ", inner row " << inner;

    morv->sendKey("x");
    ASSERT_TRUE(morv->waitForTextGone("Hажмите любую клавишу")) << morv->capture();
    ASSERT_TRUE(morv->waitForText(" 1f0h M")) << morv->capture();
    EXPECT_FALSE(morv->shows("MORV  v3.10")) << morv->capture();
    morv->sendKey("M-x");
    EXPECT_TRUE(morv->waitForExit()) << morv->capture();
}

}  // namespace
