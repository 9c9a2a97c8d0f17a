/*
 * Draws the listed path and the focused entry's details, one line each. The path is fetched from
 * the owner at every draw, while the entry is a copy kept in file_block and replaced on each
 * cmFileFocused broadcast, which also triggers the redraw.
 */
#include "tv/fileinfopane.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "text/cp866.h"
#include "tv/filelist.h"
#include "tv/filelisting.h"

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Columns of the second line.
constexpr int kSizeColumn = 14;
// The fields fit these columns exactly: "Jan" fills 25-27, "05," 29-31, the year 32-35, "12:"
// 38-40, the minutes 41-42 and the a or p 43. Widening one means moving those after it.
constexpr int kMonthColumn = 25;
constexpr int kDayColumn = 29;
constexpr int kYearColumn = 32;
constexpr int kHourColumn = 38;
constexpr int kMinuteColumn = 41;
constexpr int kAmPmColumn = 43;

}  // namespace

const char* const TFileInfoPane::name = "TFileInfoPane";

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) {
    eventMask |= evBroadcast;
}

TPalette& TFileInfoPane::getPalette() const {
    static TPalette palette(cpInfoPane, sizeof(cpInfoPane) - 1);
    return palette;
}

void TFileInfoPane::draw() {
    ushort color = getColor(1);
    TDrawBuffer b;

    std::string path;
    // An owner that is not a TFileListing leaves the path line blank.
    if (const auto* listing = dynamic_cast<const TFileListing*>(owner))
        path = toCp866(listing->listedDirectory()) + listing->listedWildCard();
    b.moveChar(0, ' ', color, size.x);
    // In a pane 47 cells wide, a path of more than 44 characters is cut to ".." and its last 43.
    if (static_cast<int>(path.size()) + 3 > size.x && size.x > 4) {
        // A long path keeps its end, where the directory's own name is.
        b.moveStr(1, "..", color);
        b.moveStr(3, path.c_str() + path.size() - (size.x - 4), color);
    } else {
        b.moveStr(1, path.c_str(), color);
    }
    writeLine(0, 0, size.x, 1, b);

    b.moveChar(0, ' ', color, size.x);
    if (file_block.name[0] != '\0') {
        std::string shownName = toCp866(file_block.name);
        std::string sizeText = std::to_string(file_block.size);
        // A long name pushes the size right, but never into the date. A 20-character name with a
        // 7-digit size asks for column 22 and is held at 25 - 1 - 7 = 17; the name is then cut to
        // 15 characters, leaving a blank before the size.
        int sizeColumn =
            std::clamp(static_cast<int>(shownName.size()) + 2, kSizeColumn,
                       std::max(kSizeColumn, kMonthColumn - 1 - static_cast<int>(sizeText.size())));
        b.moveStr(1, shownName.c_str(), color, sizeColumn - 2);
        b.moveStr(sizeColumn, sizeText.c_str(), color);

        std::tm t{};
        time_t when = file_block.time;
        // A time that cannot be converted leaves the date columns blank.
        if (localtime_r(&when, &t) != nullptr) {
            char text[16];
            b.moveStr(kMonthColumn, kMonths[t.tm_mon], color);
            std::snprintf(text, sizeof text, "%02d,", t.tm_mday);
            b.moveStr(kDayColumn, text, color);
            std::snprintf(text, sizeof text, "%d", t.tm_year + 1900);
            b.moveStr(kYearColumn, text, color);
            // On the 12-hour clock, hour 0 shows as 12 with "a", 12 as 12 with "p" and 13 as 1
            // with "p".
            int hour = t.tm_hour % 12;
            std::snprintf(text, sizeof text, "%2d:", hour == 0 ? 12 : hour);
            b.moveStr(kHourColumn, text, color);
            std::snprintf(text, sizeof text, "%02d", t.tm_min);
            b.moveStr(kMinuteColumn, text, color);
            b.moveStr(kAmPmColumn, t.tm_hour >= 12 ? "p" : "a", color);
        }
    }
    writeLine(0, 1, size.x, 1, b);
    b.moveChar(0, ' ', color, size.x);
    if (size.y > 2) writeLine(0, 2, size.x, size.y - 2, b);
}

void TFileInfoPane::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmFileFocused &&
        event.message.infoPtr != nullptr) {
        // A copy is kept because draw needs the record after the broadcast is over, when the list
        // may have replaced its own.
        file_block = *static_cast<const TSearchRec*>(event.message.infoPtr);
        drawView();
    }
}

TStreamable* TFileInfoPane::build() {
    return new TFileInfoPane(streamableInit);
}

TStreamableClass RFileInfoPane(TFileInfoPane::name, TFileInfoPane::build, __DELTA(TFileInfoPane));
