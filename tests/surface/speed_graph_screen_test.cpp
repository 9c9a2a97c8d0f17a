// The speed graph as the user runs it, on the headless text screen and a headless graphics
// screen: the dialog, the frame, a whole run over a drive whose zones slow down towards the inner
// tracks with its screenshot, keys that reach the graph, and the ways out when the drive or the
// display fails.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "ata/status_refresh.h"
#include "gfx/backends/text_cells.h"
#include "gfx/display.h"
#include "gfx/graph_state.h"
#include "gfx/graphics.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "services/config.h"
#include "support/temp_folder.h"
#include "surface/screenshot_file.h"
#include "surface/speed_graph_params.h"
#include "surface/speed_graph_screen.h"
#include "surface_screen_fixture.h"

namespace {

// The keyboard while the graphics screen is up: no key for the first `quietPolls` looks, then
// one; a read (the final "any key") always gets one.
class GraphKeyboard final : public platform::KeySource {
  public:
    explicit GraphKeyboard(int quietPolls = INT_MAX) : quiet_(quietPolls) {
        previous_ = platform::keySource();
        platform::setKeySource(this);
    }
    ~GraphKeyboard() override { platform::setKeySource(previous_); }
    bool keyWaiting() override {
        ++polls;
        if (onPoll) onPoll(polls);
        return polls > quiet_;
    }
    int readKey() override {
        if (onRead) onRead();
        ++reads;
        return 'x';
    }
    int polls = 0;
    int reads = 0;
    // Polls come from the plot loop, one a block after the frame; the last read, with the graph
    // still up.
    std::function<void(int poll)> onPoll;
    std::function<void()> onRead;

  private:
    int quiet_;
    platform::KeySource* previous_;
};

class SpeedGraphScreenTest : public SurfaceScreenTest {
  protected:
    void SetUp() override { gfx::setDisplayPreference(gfx::DisplayForm::headless); }
    void TearDown() override {
        closegraph();
        gfx::setDisplayPreference(gfx::DisplayForm::automatic);
        SurfaceScreenTest::TearDown();
    }

    void run() {
        graphParams = GraphParams{};
        speedGraph(*app_);
    }

    static std::string fileBytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static ScreenPixels picture() {
        ScreenPixels p(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) p[y * 640 + x] = static_cast<uint8_t>(getpixel(x, y));
        return p;
    }
    static bool curveColour(unsigned c) { return c == 10 || c == 12 || c == 14; }
    // The mean row of the curve's pixels in columns [x0, x1), rows [y0, 375) (from row 95 the
    // drive panel is above, and the texts at the bottom are below); -1 without any.
    static double curveRow(int x0, int x1, int y0 = 95) {
        long sum = 0, n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < 375; ++y)
                if (curveColour(getpixel(x, y))) sum += y, ++n;
        return n ? static_cast<double>(sum) / n : -1;
    }
    // The dialog's answer: the speed typed, the measurement switched off, OK.
    void typeSpeedAndRun(const char* mbps) {
        answers_.push_back([this, mbps] {
            for (ushort k : {kbTab, kbTab}) backend_->injectKey(k);
            backend_->injectText(mbps);
            for (ushort k : {kbTab, kbSpace, kbEnter}) backend_->injectKey(k);
        });
    }
    // The graphics screen as a display that prints texts as characters has it.
    static void openRecordingGraph() {
        int driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        settextstyle(SMALL_FONT, HORIZ_DIR, 4);
        recordTexts();
    }
    static void recordTexts() {
        std::lock_guard<std::mutex> lock(gfx::graphState().mutex);
        gfx::graphState().recordTexts = true;
    }
    static const gfx::TextRun* findText(const gfx::Picture& shown, const std::string& cp866) {
        for (const gfx::TextRun& run : shown.texts)
            if (run.text == cp866) return &run;
        return nullptr;
    }
    // A drive with a serial number, a firmware revision, a model and the look-ahead off.
    static IdentifyData frameIdentify() {
        IdentifyData id;
        auto put = [&](int firstWord, const char* text) {
            for (int i = 0; text[2 * i] != 0; ++i) {
                const uint8_t hi = static_cast<uint8_t>(text[2 * i]);
                const uint8_t lo = static_cast<uint8_t>(text[2 * i + 1]);
                id.word[firstWord + i] = static_cast<uint16_t>(hi << 8 | lo);
                if (lo == 0) break;
            }
        };
        put(10, "    SERIAL-0042     ");
        put(23, "FW1.02  ");
        put(27, "VPC FRAME TEST DISK MODEL               ");
        id.word[85] = 0;  // look-ahead off
        return id;
    }
    void expectClocksBack() {
        EXPECT_EQ(platform::machine().pit().channel0Divisor(), 65536u);
        EXPECT_EQ(statusFreeze, 0);
    }

    TempFolder folder_{TempFolder::kCurrent};
};

TEST_F(SpeedGraphScreenTest, DialogShowsTheRangeAndTheModesAndCancelLeavesTheTimer) {
    start("", 1000000);
    run();  // Esc at the first wait
    ASSERT_GE(screens_.size(), 1u);
    for (const char* text : {"Выбор LBA", "Hачальный LBA:  0", "Конечный  LBA:  1000000",
                             "Макс.скорость:    0    Мб/с", "[X] Автоопределение скорости",
                             "[ ] Режим LBA-48", "Верификация", "( ) Чтение", "OK", "Отмена"}) {
        EXPECT_TRUE(waitShowed(0, text)) << text << "\n" << waitScreen(0);
    }
    EXPECT_EQ(platform::machine().pit().channel0Divisor(), 65536u);
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(SpeedGraphScreenTest, FrameHasItsGridBandsPanelAndLabels) {
    openRecordingGraph();
    const IdentifyData id = frameIdentify();
    drawGraphFrame(graphScale(1000000, 40960), id, true);

    struct Pixel {
        int x, y;
        unsigned colour;
        const char* what;
    } pixels[] = {
        {31, 200, BLUE, "vertical grid line"}, {200, 47, BLUE, "horizontal grid line"},
        {1, 474, DARKGRAY, "bottom band"},     {300, 470, DARKGRAY, "bottom band"},
        {600, 200, DARKGRAY, "right band"},    {371, 50, BROWN, "panel, left"},
        {583, 50, BROWN, "panel, right"},      {450, 94, BROWN, "panel, bottom"},
        {580, 90, BLACK, "inside the panel"},  {200, 200, BLACK, "plot area"},
    };
    for (const Pixel& p : pixels) EXPECT_EQ(getpixel(p.x, p.y), p.colour) << p.what;

    struct Text {
        const char* utf8;
        int colour;
    } texts[] = {
        {"Скорость чтения в LBA", WHITE},
        {" MORV  v3.10", LIGHTMAGENTA},
        {"Винт:", LIGHTGRAY},
        {"S/N: ", LIGHTGRAY},
        {"VPC FRAME TEST DI", LIGHTCYAN},
        {"SERIAL-0042     ", LIGHTCYAN},
        {"FW1.02  ", LIGHTCYAN},
        {"Предвыборка чтения отключена!", LIGHTRED},
        {" 5888", GREEN},
        {"52992", GREEN},
        {"КБ/c", LIGHTGREEN},
        {"55", CYAN},
        {"496", CYAN},
        {"МБ", LIGHTCYAN},
    };
    const gfx::Picture shown = gfx::snapshotPicture();
    for (const Text& t : texts) {
        const gfx::TextRun* run = findText(shown, toCp866(t.utf8));
        ASSERT_NE(run, nullptr) << t.utf8;
        EXPECT_EQ(run->colour, t.colour) << t.utf8;
    }
}

// A burst of speed clamps the curve at the top of the screen, through the drive panel: on a text
// screen the model, serial number and firmware stay characters, not the line's cells.
TEST_F(SpeedGraphScreenTest, SpikeThroughTheDrivePanelLeavesItsValuesReadable) {
    openRecordingGraph();
    drawGraphFrame(graphScale(1000000, 40960), frameIdentify(), false);
    setcolor(LIGHTGREEN);
    moveto(440, 300);
    lineto(445, 0);
    setcolor(LIGHTRED);
    lineto(452, 300);
    ASSERT_EQ(getpixel(446, 43), static_cast<unsigned>(LIGHTRED));  // across the serial number

    const gfx::Picture shown = gfx::snapshotPicture();
    for (const char* value : {"VPC FRAME TEST DI", "SERIAL-0042     ", "FW1.02  "})
        EXPECT_NE(findText(shown, value), nullptr) << value;
    const std::vector<gfx::Cell> cells = gfx::cellsOf(shown, gfx::CellShape::quadrant, 80, 25);
    auto row = [&](int r) {
        std::string text;
        for (int c = 0; c < 80; ++c) {
            const char32_t g = cells[static_cast<size_t>(r) * 80 + c].glyph;
            text += g < 0x80 ? static_cast<char>(g) : '#';
        }
        return text;
    };
    EXPECT_NE(row(1).find("VPC FRAME TEST DI"), std::string::npos) << row(1);
    EXPECT_NE(row(2).find("S/N: "), std::string::npos) << row(2);
    EXPECT_NE(row(2).find("SERIAL-0042"), std::string::npos) << row(2);
    EXPECT_NE(row(3).find("FW1.02"), std::string::npos) << row(3);
}

// The whole path: the dialog as it opens, the measurement, a curve that falls from the outer to
// the inner zone, the screenshot named after the serial number, the key, the text screen back.
TEST_F(SpeedGraphScreenTest, RunDrawsTheFallingCurveAndSavesTheScreenshot) {
    // One command a column, each some tens of milliseconds of drive time; the speed is typed
    // (4 MB/s), which fixes the scale.
    startOnManualClock("serial \"  GRAPHSER0042\"\nzones 4 3 2\nlook-ahead on\nseek 0 0 0\nrpm 0",
                       150000);
    typeSpeedAndRun("4");
    GraphKeyboard keys;
    run();
    EXPECT_EQ(keys.reads, 1);  // "Hажмите любую клавишу"
    EXPECT_EQ(graphParams.autoSpeed & 1, 0);
    EXPECT_EQ(std::string(graphParams.maxSpeedText), "4");

    // The picture stays readable after closegraph: the file holds it as it was before
    // "Hажмите любую клавишу" was written under the curve.
    const std::string bmp = fileBytes("HSER0042.bmp");
    ASSERT_EQ(bmp.size(), kBmpFileBytes);
    const std::string now = encodeScreenBmp(picture());
    const size_t promptRows = kBmpHeaderBytes + (479 - 430) * 320;  // from the bottom: y 430..479
    EXPECT_EQ(bmp.substr(0, kBmpHeaderBytes), now.substr(0, kBmpHeaderBytes));
    EXPECT_TRUE(bmp.compare(promptRows, std::string::npos, now, promptRows) == 0);
    EXPECT_NE(bmp, now);
    if (pngScreenshotsBuilt()) {
        EXPECT_GT(fileBytes("HSER0042.png").size(), 100u);
    }

    // 150000 sectors: 256 a column, the end at column 585; 12 KB/s a row, so 4 MB/s at row 154
    // and 2 MB/s at row 317.
    const double outer = curveRow(10, 100);
    const double inner = curveRow(480, 570);
    ASSERT_GT(outer, 0);
    ASSERT_GT(inner, 0);
    // Each point is timed in whole ticks, so the rows of one zone vary a little about its row;
    // the fall from the outer zone to the inner is most of the 163 rows between them.
    EXPECT_GT(inner - outer, 150) << "outer row " << outer << ", inner row " << inner;
    EXPECT_EQ(curveRow(590, 639), -1);  // nothing past the end of the range
    expectClocksBack();
}

// Elapsed time, time left and the mean speed in a line of their own above the extremes, while the
// plot runs and at its end; the current speed and the extremes keep their places.
TEST_F(SpeedGraphScreenTest, RunShowsElapsedTimeTimeLeftAndSpeedAboveTheExtremes) {
    // 150000 sectors at 4 MB/s: 19.2 s of drive time, one command a column.
    startOnManualClock("serial \"TIMELINE\"\nzones 4\nlook-ahead on\nseek 0 0 0\nrpm 0", 150000);
    typeSpeedAndRun("4");
    GraphKeyboard keys;
    gfx::Picture halfway, atTheEnd;
    keys.onPoll = [&](int poll) {
        if (poll == 1) recordTexts();
        if (poll == 300) halfway = gfx::snapshotPicture();
    };
    keys.onRead = [&] { atTheEnd = gfx::snapshotPicture(); };
    run();
    ASSERT_EQ(keys.reads, 1);

    struct Line {
        uint64_t elapsedS = 0, leftS = 0;
        double mbps = 0;
    };
    auto timeLine = [](const gfx::Picture& shown, Line& line) {
        const std::regex form(
            "Прошло (\\d+):(\\d\\d):(\\d\\d)  Осталось (\\d+):(\\d\\d):(\\d\\d)  (\\d+\\.\\d) "
            "МБ/с");
        for (const gfx::TextRun& run : shown.texts) {
            std::smatch m;
            const std::string text = cp866ToUtf8(run.text);
            if (!std::regex_match(text, m, form)) continue;
            EXPECT_EQ(run.x, 15);
            EXPECT_EQ(run.y, 365);
            EXPECT_EQ(run.colour, LIGHTGRAY);
            auto s = [&](int i) { return std::stoull(m[i].str()); };
            line.elapsedS = s(1) * 3600 + s(2) * 60 + s(3);
            line.leftS = s(4) * 3600 + s(5) * 60 + s(6);
            line.mbps = std::stod(m[7].str());
            return true;
        }
        return false;
    };
    Line middle, last;
    ASSERT_TRUE(timeLine(halfway, middle));
    ASSERT_TRUE(timeLine(atTheEnd, last));
    // The drive's own time: 300 columns of 256 sectors in 9.8 s, 9.4 s to go; the whole range
    // in 19.2 s.
    EXPECT_EQ(middle.elapsedS, 9u);
    EXPECT_EQ(middle.leftS, 9u);
    EXPECT_EQ(last.elapsedS, 19u);
    EXPECT_EQ(last.leftS, 0u);
    EXPECT_EQ(last.mbps, 4.0);

    // The lines of the current speed and of the extremes where they always were.
    struct Place {
        const char* prefix;
        int x, y;
    } places[] = {{"LBA ", 15, 405}, {"минимальная", 240, 425}, {"максимальная", 240, 385}};
    for (const Place& p : places) {
        bool found = false;
        for (const gfx::TextRun& run : atTheEnd.texts)
            if (cp866ToUtf8(run.text).rfind(p.prefix, 0) == 0) {
                found = true;
                EXPECT_EQ(run.x, p.x) << p.prefix;
                EXPECT_EQ(run.y, p.y) << p.prefix;
            }
        EXPECT_TRUE(found) << p.prefix;
    }
}

// Every pixel of a failed block's red segment shows in the text cell that covers it, whatever
// else the cell holds.
TEST_F(SpeedGraphScreenTest, FailedBlocksShowInTheTextCells) {
    startOnManualClock(
        "serial \"REDMARKS\"\nzones 4\nlook-ahead on\nseek 0 0 0\nrpm 0\n"
        "defect unc 30000\ndefect unc 60000\ndefect unc 90000\ndefect unc 120000",
        150000);
    typeSpeedAndRun("4");
    GraphKeyboard keys;
    run();
    const gfx::Picture shown = gfx::snapshotPicture();
    for (gfx::CellShape shape : {gfx::CellShape::sextant, gfx::CellShape::quadrant}) {
        const int ch = gfx::cellHeight(shape);
        const std::vector<gfx::Cell> cells = gfx::cellsOf(shown, shape, 80, 25);
        int red = 0, lost = 0;
        // The plot area between the drive panel and the texts at the bottom.
        for (int y = 95; y < 360; ++y)
            for (int x = 0; x < 584; ++x) {
                if (shown.at(x, y) != LIGHTRED) continue;
                ++red;
                int gy = 0;  // the cell pixel row whose area holds y
                while ((gy + 1) * 480 / (25 * ch) <= y) ++gy;
                const gfx::Cell& cell = cells[static_cast<size_t>(gy / ch) * 80 + x / 8];
                lost += cell.fg != LIGHTRED && cell.bg != LIGHTRED;
            }
        EXPECT_GT(red, 0) << "no failed block was drawn";
        EXPECT_EQ(lost, 0) << "of " << red << " red pixels, shape " << static_cast<int>(shape);
    }
}

TEST_F(SpeedGraphScreenTest, KeyEndsThePlotEarlyAndTheScreenshotShowsWhatWasDrawn) {
    startOnManualClock("serial \"KEYSTOP1\"\nzones 4\nseek 0 0 0\nrpm 0", 150000);
    typeSpeedAndRun("4");
    GraphKeyboard keys(20);  // 20 commands of one a column
    run();
    EXPECT_EQ(keys.reads, 2);  // the key that stopped the plot, then the final one
    EXPECT_GT(curveRow(5, 19), 0);
    EXPECT_EQ(curveRow(30, 580), -1);
    EXPECT_EQ(fileBytes("KEYSTOP1.bmp").size(), kBmpFileBytes);
    expectClocksBack();
}

TEST_F(SpeedGraphScreenTest, FailuresAreReportedOnTheTextScreenWithTheClocksBack) {
    struct Case {
        const char* what;
        const char* profile;
        const char* inTheWay;  // a folder where the screenshot would go
        gfx::DisplayForm form;
        const char* message;
        int box = 1;  // the modal run that shows it: after the parameter dialog
    } cases[] = {
        {"silent drive", "fault busy command 40", nullptr, gfx::DisplayForm::headless,
         "Винт не отозвался за 10 секунд"},
        // IDENTIFY never offers its data: the graph would show and name the screenshot after
        // words that were never read.
        {"no passport", "fault no-drq command EC", nullptr, gfx::DisplayForm::headless,
         "Ошибка чтения паспорта", 0},
        {"screenshot cannot be written", "serial \"NOWRITE1\"", "NOWRITE1.bmp",
         gfx::DisplayForm::headless, "Ошибка создания файла NOWRITE1.bmp"},
        {"no display for the form", "", nullptr, gfx::DisplayForm::kitty,
         "Ошибка инициализации графики -2"},
    };
    for (const Case& c : cases) {
        if (c.form == gfx::DisplayForm::kitty && isatty(STDOUT_FILENO)) continue;
        startOnManualClock(c.profile, 20000);
        gfx::setDisplayPreference(c.form);
        if (c.inTheWay) std::filesystem::create_directory(c.inTheWay);
        answerKeys({kbEnter});  // the dialog
        answerKeys({kbEnter});  // the error box
        GraphKeyboard keys;
        run();
        EXPECT_TRUE(waitShowed(c.box, c.message)) << c.what << "\n" << waitScreen(c.box);
        expectClocksBack();
        gfx::setDisplayPreference(gfx::DisplayForm::headless);
        SurfaceScreenTest::TearDown();
        screens_.clear();
        answers_.clear();
        next_ = 0;
        app_ = nullptr;
    }
}

}  // namespace
