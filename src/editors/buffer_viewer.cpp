#include "editors/buffer_viewer.h"

#include "calculator/calculator_dialog.h"
#include "editors/buffer_edit_window.h"
#include "editors/buffer_save_dialog.h"
#include "editors/draw_row.h"
#include "editors/dump_layout.h"
#include "editors/external_handler.h"
#include "editors/goto_address_dialog.h"
#include "xms/xms_block.h"

namespace {

// Entries 1 to 15 of the viewer are entries 1 to 15 of its window.
#define cpBufferViewer "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"

}  // namespace

TBufferViewer::TBufferViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                             XmsBlock* aBlock, uint32_t length)
    : TScroller(bounds, hScrollBar, vScrollBar), block(aBlock) {
    options |= ofSelectable;
    growMode = gfGrowHiX | gfGrowHiY;
    settings.length = length;
    // The length must be stored before this call, because dumpLineCount divides it by the line
    // width: 1000 bytes at 16 per line give 62 + 1 = 63 lines.
    setLimit(DumpViewSettings::kHorizontalLimit, dumpLineCount(settings));
}

TPalette& TBufferViewer::getPalette() const {
    static TPalette palette(cpBufferViewer, sizeof(cpBufferViewer) - 1);
    return palette;
}

uint32_t TBufferViewer::firstShownOffset() const {
    return dumpLineOffset(settings, delta.y);
}

void TBufferViewer::updateLineLimit() {
    setLimit(limit.x, dumpLineCount(settings));
}

void TBufferViewer::scrollToLine(int line, int column) {
    scrollTo(column, line);
    drawView();
}

void TBufferViewer::draw() {
    // delta.y is the first dump line, and delta.x counts bytes skipped inside each line, not
    // screen columns. The result is padded to size.y rows, so the loop below can index a row for
    // each y.
    const std::vector<DumpRow> rows = layoutDump(
        settings, [this](uint32_t offset) { return block->readByte(offset); }, delta.y, delta.x,
        size.y);
    TDrawBuffer line;
    for (int y = 0; y < size.y; ++y) {
        moveDumpRow(*this, line, rows[static_cast<size_t>(y)], dump_colour::kHex);
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, line);
    }
}

void TBufferViewer::openEditor() {
    const uint32_t start = firstShownOffset();
    // The last line offered by the scroll bar may start at or past the end.
    if (start >= settings.length) return;
    auto* window = new TBufferEditWindow(TRect(0, 0, 80, 23), cp866("Редактирование буфера"), 3,
                                         block, start, settings.length - start);
    // The flag is set but not reset here, so one accepted run still counts after later cancelled
    // ones.
    if (TProgram::deskTop->execView(window) == cmOK) edited = true;
    TObject::destroy(window);
    drawView();
}

bool TBufferViewer::handleKey(const TEvent& event) {
    switch (event.keyDown.keyCode) {
        case kbF2:
            bufferSaveDialog(*block, settings);
            return true;
        case kbF4:
            openEditor();
            return true;
        case kbF5:
            if (const auto scroll = askGotoAddress(settings)) {
                scrollToLine(scroll->line, scroll->column);
            }
            return true;
        case kbF6:
            if (runExternalHandler(*block, settings.length)) drawView();
            return true;
        case kbCtrlF6:
            runCalculator();
            return true;
        case kbF8:
            settings.blockRelative = !settings.blockRelative;
            drawView();
            return true;
        default:
            break;
    }
    switch (event.keyDown.charScan.charCode) {
        case '+':
            if (widenDumpLine(settings)) updateLineLimit();
            drawView();
            return true;
        case '-':
            if (narrowDumpLine(settings)) updateLineLimit();
            drawView();
            return true;
        case '*':
            shiftDumpForward(settings);
            drawView();
            return true;
        case '/':
            shiftDumpBack(settings);
            drawView();
            return true;
        default:
            return false;
    }
}

void TBufferViewer::handleEvent(TEvent& event) {
    TScroller::handleEvent(event);
    // If the scroller has consumed the key, event.what is no longer evKeyDown and handleKey is not
    // called.
    if (event.what == evKeyDown && handleKey(event)) clearEvent(event);
}
