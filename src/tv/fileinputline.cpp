/*
 * Lets the name line follow the file list by rewriting its text on each cmFileFocused broadcast. A
 * selected line is left alone, so what the user is typing is not overwritten.
 */
#include "tv/fileinputline.h"

#include <cstdio>
#include <string>

#include "text/cp866.h"
#include "tv/dirscan.h"
#include "tv/filelist.h"
#include "tv/filelisting.h"

const char* const TFileInputLine::name = "TFileInputLine";

TFileInputLine::TFileInputLine(const TRect& bounds, int aMaxLen) : TInputLine(bounds, aMaxLen) {
    eventMask |= evBroadcast;
}

void TFileInputLine::handleEvent(TEvent& event) {
    TInputLine::handleEvent(event);
    if (event.what != evBroadcast || event.message.command != cmFileFocused ||
        (state & sfSelected) != 0)
        return;
    const TSearchRec* rec = static_cast<const TSearchRec*>(event.message.infoPtr);
    if (rec == nullptr) return;
    std::string text = toCp866(rec->name);
    if ((rec->attr & FA_DIREC) != 0) {
        const auto* listing = dynamic_cast<const TFileListing*>(owner);
        text += '/';
        if (listing != nullptr) text += listing->listedWildCard();
    }
    // The text is cut to maxLen characters plus the NUL. A record with an empty name empties the
    // line.
    std::snprintf(data, static_cast<size_t>(maxLen) + 1, "%s", text.c_str());
    drawView();
}

TStreamable* TFileInputLine::build() {
    return new TFileInputLine(streamableInit);
}

TStreamableClass RFileInputLine(TFileInputLine::name, TFileInputLine::build,
                                __DELTA(TFileInputLine));
