#include "surface/speed_graph_screen.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "ata/drive_handle.h"
#include "ata/identify_data.h"
#include "ata/identify_read.h"
#include "ata/status_refresh.h"
#include "ata/windows_present.h"
#include "gfx/display.h"
#include "gfx/graphics.h"
#include "services/config.h"
#include "services/dialog_run.h"
#include "services/done_beep.h"
#include "services/job_time.h"
#include "services/report.h"
#include "surface/screenshot_file.h"
#include "surface/speed_graph_dialog.h"
#include "surface/speed_graph_scan.h"
#include "surface/speed_graph_timer.h"
#include "text/cp866.h"
#include "tv/commands.h"
#include "tv/dialog.h"
#include "tv/program.h"
#include "tv/statictext.h"

namespace {

constexpr int kFontSize = 4;
constexpr int kPanelLeft = 371, kPanelRight = 583, kPanelBottom = 94;
constexpr int kDriveTextX = 415;
// In ATA identify data, word 85 bit 6 tells whether read look-ahead is enabled.
constexpr int kLookAheadWord = 85, kLookAheadBit = 6;

// Bytes [first, first + count) of the IDENTIFY data with the two bytes of every word swapped
// (the order ATA strings are read in), up to the first NUL.
std::string identifyBytes(const IdentifyData& id, int first, int count) {
    std::string text;
    for (int i = first; i < first + count; ++i) {
        // Byte 20 is the high half of word 10 and byte 21 its low half.
        const uint16_t w = id.word[i / 2];
        const char c = static_cast<char>(i % 2 == 0 ? w >> 8 : w & 0xFF);
        if (c == '\0') break;
        text += c;
    }
    return text;
}

void text(int x, int y, int colour, const char* cp866text) {
    setcolor(colour);
    outtextxy(x, y, cp866text);
}

// The five corners of a closed rectangle, as the black boxes under the changing texts are
// filled.
void blackBox(int left, int top, int right, int bottom) {
    // The fill style is the one in force, which `begin` sets to solid black; the outline is black
    // too, so no frame shows.
    const int points[] = {left, top, right, top, right, bottom, left, bottom, left, top};
    setcolor(BLACK);
    fillpoly(5, points);
}

// The line of elapsed time, time left and mean speed, in a box of its own above the extremes.
constexpr int kTimeBoxTop = 360, kTimeBoxBottom = 380;
constexpr int kTimeTextX = 15, kTimeTextY = 365;

class GraphPainter final : public SpeedGraphObserver {
  public:
    explicit GraphPainter(const GraphRun& run) : run_(run) {}

    void begin(int x, int y) override {
        setcolor(graph_colour::kNormal);
        setfillstyle(SOLID_FILL, BLACK);
        moveto(x, y);
        clock_.restart();
    }

    void point(const GraphPoint& p) override {
        setcolor(p.colour);
        lineto(p.x, p.y);
        const int penX = getx(), penY = gety();
        blackBox(10, 400, 450, 420);
        char line[128];
        std::snprintf(line, sizeof line,
                      cp866("LBA %9" PRIu64 "     Скорость: текущая      %.1f КБ/с"), p.lba,
                      p.nowSpeed);
        text(15, 405, graph_colour::kNormal, line);
        if (p.extremesChanged) {
            blackBox(235, 380, 450, 400);
            blackBox(235, 420, 450, 440);
            std::snprintf(line, sizeof line, cp866("минимальная  %.1f КБ/с"), p.minSpeed);
            text(240, 425, LIGHTCYAN, line);
            std::snprintf(line, sizeof line, cp866("максимальная %.1f КБ/с"), p.maxSpeed);
            text(240, 385, LIGHTRED, line);
        }
        // The block at p.lba is done.
        showTime(p.lba + kGraphBlockSectors - run_.start);
        moveto(penX, penY);
        setcolor(graph_colour::kNormal);
    }

    // After the plot: a whole range is all done, however far the last point was from its end.
    void finish(PlotEnd end) {
        if (end == PlotEnd::kRange && run_.start < run_.end) showTime(run_.end - run_.start);
    }

  private:
    void showTime(uint64_t doneSectors) {
        const uint64_t total = run_.end - run_.start;
        doneSectors = std::min(doneSectors, total);
        blackBox(10, kTimeBoxTop, 450, kTimeBoxBottom);
        text(kTimeTextX, kTimeTextY, LIGHTGRAY,
             clock_.text(doneSectors, total, doneSectors * kSectorBytes).c_str());
    }

    static constexpr uint64_t kSectorBytes = 512;
    const GraphRun& run_;
    JobTime clock_;
};

// Returns one byte per pixel, the colour number, row by row from the top: pixel (x, y) is at y ×
// width + x.
ScreenPixels screenPixels() {
    ScreenPixels pixels(static_cast<size_t>(kScreenshotWidth) * kScreenshotHeight);
    for (int y = 0; y < kScreenshotHeight; ++y)
        for (int x = 0; x < kScreenshotWidth; ++x)
            pixels[static_cast<size_t>(y) * kScreenshotWidth + x] =
                static_cast<uint8_t>(getpixel(x, y));
    return pixels;
}

// The reference speed as the run asks for it, with the measurement window while it is measured.
bool takeReferenceSpeed(DriveHandle& drive, GraphRun& run) {
    if (!run.autoSpeed) return true;
    auto* window = new TDialog(TRect(5, 5, 50, 10), "");
    window->insert(
        new TStaticText(TRect(2, 2, 43, 3), cp866("Измерение среднего времени доступа")));
    showNotice(window);
    const int measured = measureReferenceSpeed(drive, run);
    TObject::destroy(window);
    return measured != 0;
}

// The DOS time is set right along with the timer rate.
void restoreClocks() {
    restoreSystemTimer();
    restoreDosTime();
}

// The screenshot files; the names of those that could not be written.
std::string saveScreenshots(const IdentifyData& id) {
    const std::string base = screenshotBaseName(identifyBytes(id, 20, 20));
    // One capture for both files: reading the screen back takes 640x480 pixel reads.
    const ScreenPixels pixels = screenPixels();
    std::string failed;
    if (!writeScreenshotFile(base + ".bmp", encodeScreenBmp(pixels))) failed = base + ".bmp";
    // A build without PNG support skips this file and does not count it as failed.
    if (pngScreenshotsBuilt() && !writeScreenshotFile(base + ".png", encodeScreenPng(pixels))) {
        if (!failed.empty()) failed += ", ";
        failed += base + ".png";
    }
    return failed;
}

}  // namespace

// Draws back to front: the grid, then the two axis strips over it, then the labels and the drive
// panel. Graphics mode must be on.
void drawGraphFrame(const GraphScale& scale, const IdentifyData& id, bool readMode) {
    const int maxx = getmaxx(), maxy = getmaxy();
    setcolor(BLUE);
    for (int y = 0; y < maxy; y += maxy / 10) line(0, y, maxx, y);
    for (int x = 0; x < maxx; x += maxx / 20) line(x, 0, x, maxy);

    setcolor(DARKGRAY);
    setfillstyle(SOLID_FILL, DARKGRAY);
    rectangle(0, maxy, maxx, maxy - 20);
    // The fill stops at dark gray, the colour of the outline, and so covers the blue grid lines
    // inside. The seed point must lie within the rectangle.
    floodfill(1, maxy - 5, DARKGRAY);
    setcolor(CYAN);
    for (const GraphLabel& label : lbaAxisLabels(scale))
        outtextxy(label.x, label.y, label.text.c_str());
    text(maxx - 40, maxy - 15, LIGHTCYAN, cp866("МБ"));

    setcolor(DARKGRAY);
    setfillstyle(SOLID_FILL, DARKGRAY);
    rectangle(maxx - 55, 0, maxx, maxy - 20);
    // The same fill for the speed strip, which ends where the LBA strip begins.
    floodfill(maxx - 5, maxy - 35, DARKGRAY);
    setcolor(GREEN);
    for (const GraphLabel& label : speedAxisLabels(scale))
        outtextxy(label.x, label.y, label.text.c_str());
    text(maxx - 50, 10, LIGHTGREEN, cp866("КБ/c"));

    text(140, 6, WHITE,
         readMode ? cp866("Скорость чтения в LBA") : cp866("Скорость верификации в LBA"));

    setcolor(BROWN);
    setfillstyle(SOLID_FILL, BLACK);
    // Four corners are enough, as fillpoly closes the outline itself, here in brown.
    const int panel[] = {kPanelLeft,   0,          kPanelRight, 0, kPanelRight,
                         kPanelBottom, kPanelLeft, kPanelBottom};
    fillpoly(4, panel);
    text(411, 6, LIGHTMAGENTA, " MORV  v3.10");

    text(374, 24, LIGHTGRAY, cp866("Винт:"));
    text(374, 39, LIGHTGRAY, "S/N: ");
    text(374, 54, LIGHTGRAY, "F/W: ");
    // Takes the first 17 of the model's 40 characters, to fit the panel.
    const std::string model = identifyBytes(id, 54, 17);
    std::string serial = identifyBytes(id, 20, 20);
    // Serial numbers are often padded on the left. If the text is all blanks, the search gives
    // npos and the whole text is erased.
    serial.erase(0, serial.find_first_not_of(' '));
    const std::string firmware = identifyBytes(id, 46, 8);
    text(kDriveTextX, 24, LIGHTCYAN, model.c_str());
    text(kDriveTextX, 39, LIGHTCYAN, serial.c_str());
    text(kDriveTextX, 54, LIGHTCYAN, firmware.c_str());

    if (id.bit(kLookAheadWord, kLookAheadBit)) {
        text(384, 74, LIGHTGREEN, cp866("Предвыборка чтения активна"));
    } else {
        text(384, 74, LIGHTRED, cp866("Предвыборка чтения отключена!"));
    }
}

void speedGraph(TProgram& app) {
    if (windowsPresent()) {
        reportError(cp866("\x03 Функция не поддерживается под M$ Windows"));
        return;
    }
    // The drive's texts on the graph (and the screenshot's name) come from this read: a drive
    // that does not answer it ends the test, as a failed capacity query does.
    IdentifyData id;
    if (readIdentify(id) != 1) {
        reportError(cp866(" Ошибка чтения паспорта"));
        return;
    }
    const uint32_t capacity = identifySectors(id);
    if (capacity == 0) return;
    fillGraphParams(graphParams, capacity);
    if (runGraphParamsDialog(graphParams) != cmOK) return;

    DriveHandle& drive = currentDrive();
    GraphRun run;
    takeGraphParams(graphParams, run);
    statusFreeze = 1;
    speedUpSystemTimer();
    if (!takeReferenceSpeed(drive, run)) {
        restoreClocks();
        reportError(cp866(" Винт не отозвался за 10 секунд"));
        return;
    }

    app.suspend();
    registerbgidriver(EGAVGA_driver);
    registerbgifont(small_font);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    settextstyle(SMALL_FONT, HORIZ_DIR, kFontSize);
    const int error = graphresult();
    if (error != grOk) {
        restoreClocks();
        app.resume();
        char message[64];
        std::snprintf(message, sizeof message, cp866(" Ошибка инициализации графики %i"), error);
        reportError(message);
        return;
    }

    const GraphScale scale = graphScale(run.end, run.refSpeed);
    drawGraphFrame(scale, id, run.readMode);
    // Failed and slow blocks are one pixel wide: a smaller view of the screen must keep them.
    gfx::setMarkColours({graph_colour::kFailed, graph_colour::kSlow});
    GraphPainter painter(run);
    const PlotEnd end = plotSpeedGraph(drive, run, scale, painter);
    painter.finish(end);
    setcolor(WHITE);
    restoreClocks();
    std::string unsaved;
    if (configRecord.saveGraphics == 1) unsaved = saveScreenshots(id);
    doneBeep();
    outtextxy(200, getmaxy() - 35, cp866("Hажмите любую клавишу"));
    graphWaitKey();
    closegraph();
    app.resume();
    app.redraw();
    // The text screen is back: what went wrong can be seen now.
    if (end == PlotEnd::kSilent) reportError(cp866(" Винт не отозвался за 10 секунд"));
    if (!unsaved.empty()) {
        std::string message = toCp866("Ошибка создания файла ");
        message += unsaved;
        reportError(message.c_str());
    }
}
