#include "calculator/calculator_dialog.h"

#include <cstdio>
#include <cstring>

#include "calculator/calculator_eval.h"
#include "services/commands.h"
#include "text/cp866.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/drawbuffer.h"
#include "tv/palette.h"
#include "tv/program.h"

CalculatorRecord calculatorRecord = {};

namespace {

// The standard dialog palette (20h-3Fh) except entry 2 (30h), 10 (23h), 11 (00h: the default
// button drawn in the error attribute) and 13 (2Ah).
#define cpCalcDialog                                                                   \
    "\x20\x30\x22\x23\x24\x25\x26\x27\x28\x23\x00\x2B\x2A\x2D\x2E\x2F\x30\x31\x32\x33" \
    "\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"

// Entries of the dialog palette the display is drawn in.
constexpr uchar kDisplayBack = 22, kHexColor = 13, kSignedColor = 14, kUnsignedColor = 12;
constexpr short kValueColumn = 9;

}  // namespace

TCalcDialog::~TCalcDialog() = default;

TPalette& TCalcDialog::getPalette() const {
    static TPalette palette(cpCalcDialog, sizeof(cpCalcDialog) - 1);
    return palette;
}

void TCalcDialog::handleEvent(TEvent& event) {
    if (event.what == evCommand) {
        switch (event.message.command) {
            case cmClose:
                endModal(cmOK);
                clearEvent(event);
                return;
            case cmOK:  // "Вычислить": the line takes the result in decimal
                std::snprintf(calculatorRecord.text, sizeof calculatorRecord.text, "%lu",
                              static_cast<unsigned long>(calculatorRecord.calcResult));
                setData(&calculatorRecord);
                clearEvent(event);
                return;
            case cmValueChanged:
                getData(&calculatorRecord);
                calculatorRecord.text[CalculatorRecord::kTextSize - 1] = '\0';
                calculatorRecord.calcResult = evaluateExpression(calculatorRecord.text);
                forEachView([](TView* view) {
                    if (auto* display = dynamic_cast<TCalcDisplay*>(view))
                        display->setData(&calculatorRecord.calcResult);
                });
                clearEvent(event);
                return;
            default:
                break;
        }
    }
    TDialog::handleEvent(event);
}

TCalcInputLine::~TCalcInputLine() = default;

void TCalcInputLine::handleEvent(TEvent& event) {
    const ushort before = event.what;
    TInputLine::handleEvent(event);
    if (before == evNothing || event.what != evNothing) return;
    // Typing, deleting, moving the cursor or the mouse: the dialog evaluates the text anew.
    TEvent notice = event;
    notice.what = evCommand;
    notice.message.command = cmValueChanged;
    notice.message.infoPtr = this;
    putEvent(notice);
}

TCalcDisplay::TCalcDisplay(const TRect& bounds) : TView(bounds) {
    options = ofFramed;
}

TCalcDisplay::~TCalcDisplay() = default;

void TCalcDisplay::draw() {
    char text[24];
    for (short y = 0; y < size.y; ++y) {
        TDrawBuffer b;
        b.moveChar(0, ' ', getColor(kDisplayBack), static_cast<ushort>(size.x));
        switch (y) {
            case 0:
                b.moveStr(0, "HEX:", getColor(kDisplayBack));
                std::snprintf(text, sizeof text, "%lxh", static_cast<unsigned long>(value));
                b.moveStr(kValueColumn, text, getColor(kHexColor));
                break;
            case 1:
                b.moveStr(0, "DEC(s):", getColor(kDisplayBack));
                std::snprintf(text, sizeof text, "%li",
                              static_cast<long>(static_cast<int32_t>(value)));
                b.moveStr(kValueColumn, text, getColor(kSignedColor));
                break;
            case 2:
                b.moveStr(0, "DEC(u):", getColor(kDisplayBack));
                std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
                b.moveStr(kValueColumn, text, getColor(kUnsignedColor));
                break;
            default:
                break;
        }
        writeLine(0, y, static_cast<short>(size.x), 1, b);
    }
}

void TCalcDisplay::getData(void* rec) {
    std::memcpy(rec, &value, sizeof value);
}

void TCalcDisplay::setData(void* rec) {
    std::memcpy(&value, rec, sizeof value);
    drawView();
}

void runCalculator() {
    auto* dialog = new TCalcDialog(TRect(5, 5, 60, 15), cp866("Калькулятор"));
    auto* line = new TCalcInputLine(TRect(4, 2, 52, 3), CalculatorRecord::kTextSize);
    line->options |= ofFramed;
    dialog->insert(line);
    auto* display = new TCalcDisplay(TRect(4, 5, 26, 8));
    dialog->insert(display);
    dialog->insert(new TButton(TRect(28, 5, 41, 7), cp866("Вычислить"), cmOK, bfDefault));
    dialog->insert(new TButton(TRect(28, 7, 41, 9), cp866("Закрыть"), cmClose, bfNormal));
    dialog->selectNext(False);
    TProgram::deskTop->execView(dialog);
    TObject::destroy(dialog);
}
