/*
 * Shows the SMART attribute table in a scrolling window. showSmartAttributes reads the sectors and
 * passes them to a TSmartWindow, whose TSmartView turns them into stored lines once and afterwards
 * draws from those alone, so an open window does not follow later changes in the drive. storedLine
 * and draw must agree on how a line packs its colour and text.
 */
#include "smart/smart_window.h"

#include <cstring>

#include "ata/drive_handle.h"
#include "text/cp866.h"
#include "tv/desktop.h"
#include "tv/nscollection.h"
#include "tv/palette.h"
#include "tv/program.h"
#include "tv/scrollbar.h"

namespace {

constexpr uchar kBlankColor = 1;
// Wide enough for the longest row and the margin column in front of it.
constexpr int kScrollWidth = 82;
constexpr short kTextColumn = 1;

char* storedLine(const SmartTextLine& line) {
    const size_t length = line.text.size();
    // Two bytes beyond the text: the colour in front and the NUL behind. "ABC" in colour 5 takes
    // five bytes, 05h 'A' 'B' 'C' 00h, and the copy of length + 1 brings the NUL along.
    char* stored = new char[length + 2];
    stored[0] = static_cast<char>(line.color);
    std::memcpy(stored + 1, line.text.c_str(), length + 1);
    return stored;
}

}  // namespace

TSmartView::TSmartView(const TRect& bounds, TScrollBar* aHScrollBar, TScrollBar* aVScrollBar,
                       const SmartAttributeSectors& sectors)
    : TScroller(bounds, aHScrollBar, aVScrollBar), lines(new TNSCollection(30, 10)) {
    growMode = gfGrowHiX | gfGrowHiY;
    for (const SmartTextLine& line : smartAttributeLines(sectors)) lines->insert(storedLine(line));
    // The limit comes after the lines are inserted, because their count is the vertical range.
    setLimit(kScrollWidth, lines->getCount());
}

TSmartView::~TSmartView() {
    lines->freeAll();
    delete lines;
}

int TSmartView::lineCount() const {
    return lines->getCount();
}

TPalette& TSmartView::getPalette() const {
    static TPalette empty("", 0);
    return empty;
}

void TSmartView::draw() {
    for (short y = 0; y < size.y; ++y) {
        // The row is blanked first, so the rows skipped below and the space after a short text
        // keep nothing of the previous picture.
        writeChar(0, y, ' ', kBlankColor, size.x);
        const auto* line = static_cast<const char*>(lines->at(delta.y + y));
        if (line == nullptr || line[0] == kSmartLineEmpty) continue;
        const size_t length = std::strlen(line + 1);
        // Scrolled past its end, a line has nothing to show. Without this test a 10-character text
        // at delta.x 12 would be read beyond its NUL.
        if (static_cast<size_t>(delta.x) >= length) continue;
        writeStr(kTextColumn, y, line + 1 + delta.x, static_cast<uchar>(line[0]));
    }
}

TSmartWindow::TSmartWindow(const TRect& bounds, const char* aTitle, short aNumber,
                           const SmartAttributeSectors& sectors)
    : TWindowInit(&TWindow::initFrame), TWindow(bounds, aTitle, aNumber) {
    TRect interior = getClipRect();
    interior.grow(-1, -1);
    // standardScrollBar inserts the bar into the window itself, so only the view is inserted
    // below. Both bars must exist first, as the view takes them in its constructor.
    TScrollBar* vertical = standardScrollBar(sbVertical | sbHandleKeyboard);
    TScrollBar* horizontal = standardScrollBar(sbHorizontal | sbHandleKeyboard);
    view = new TSmartView(interior, horizontal, vertical, sectors);
    insert(view);
}

TSmartWindow::~TSmartWindow() = default;

void showSmartAttributes() {
    SmartAttributeSectors sectors;
    if (readSmartAttributeSectors(currentDrive(), sectors) != 1) return;
    TProgram::deskTop->insert(
        new TSmartWindow(TRect(0, 0, 80, 23), cp866("SMART-атрибуты"), 3, sectors));
}
