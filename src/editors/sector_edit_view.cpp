/*
 * Edits one sector through two copies: typed keys change the edited copy, draw compares it with
 * the reference copy, and a successful write makes the two equal. handleEvent passes keys to
 * handleKey, which moves the cursor, scrolls, or reads, writes and changes sectors. The top line,
 * screen row and cursor column together pick the byte being typed over, while the modified and
 * unread flags decide whether a write happens and which question comes before it.
 */
#include "editors/sector_edit_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ata/ata_operations.h"
#include "editors/draw_row.h"
#include "editors/edit_keys.h"
#include "editors/edit_line_layout.h"
#include "services/dialog_run.h"
#include "services/parse_number.h"
#include "tv/inputline.h"

namespace {

constexpr int kTitleColumn = 5;

bool confirmWrite() {
    auto* dialog = new TDialog(TRect(12, 10, 46, 17), cp866("Запись"));
    dialog->insert(new TStaticText(TRect(4, 2, 33, 3), cp866("Записать изменения на диск?")));
    dialog->insert(new TButton(TRect(16, 4, 26, 6), cp866("Hет"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(5, 4, 15, 6), cp866("Да"), cmOK, bfDefault));
    return runDialog(dialog, nullptr) == cmOK;
}

// Writing a buffer that the drive never filled puts the zeros of the failed read (and whatever
// was typed over them) on the sector, so the question names the sector and Enter declines.
bool confirmUnreadWrite(uint64_t lba) {
    // The leading \x03 makes TStaticText centre the line.
    char named[80];
    std::snprintf(named, sizeof named, cp866("\x03Сектор %llu (%llxh) не прочитан."),
                  static_cast<unsigned long long>(lba), static_cast<unsigned long long>(lba));
    auto* dialog = new TDialog(TRect(12, 8, 68, 16), cp866("Запись"));
    dialog->insert(new TStaticText(TRect(2, 2, 54, 3), named));
    dialog->insert(new TStaticText(TRect(2, 3, 54, 4), cp866("\x03Записать изменения на диск?")));
    dialog->insert(new TButton(TRect(16, 5, 26, 7), cp866("Да"), cmOK, bfNormal));
    dialog->insert(new TButton(TRect(30, 5, 40, 7), cp866("Hет"), cmCancel, bfDefault));
    return runDialog(dialog, nullptr) == cmOK;
}

}  // namespace

TSectorEditView::TSectorEditView(const TRect& bounds, uint64_t aLba) : TView(bounds), lba(aLba) {
    options |= ofSelectable | ofTopSelect;
    growMode = gfGrowHiX | gfGrowHiY;
    showCursor();
    placeCursor();
    // readSector is virtual, but a call from the constructor runs this class's version even when a
    // derived object is being built.
    readSector();
}

void TSectorEditView::readSector() {
    unread = !ataReadSectors(lba, reference, 1);
    if (unread) {
        messageBox(mfError | mfOKButton, cp866("Ошибка чтения сектора %llu (%llxh)"),
                   static_cast<unsigned long long>(lba), static_cast<unsigned long long>(lba));
    }
    // Copied after a failed read as well, so that both copies agree and no byte is drawn as
    // changed.
    std::memcpy(edited, reference, sizeof edited);
    modified = false;
    drawView();
}

SectorWriteResult TSectorEditView::writeSector(bool noConfirm) {
    if (!modified) return SectorWriteResult::kUnchanged;
    // The unread test comes first, so noConfirm cannot skip that question; it skips only the
    // ordinary one.
    const bool confirmed = unread ? confirmUnreadWrite(lba) : noConfirm || confirmWrite();
    if (!confirmed) return SectorWriteResult::kDeclined;
    SectorWriteResult result = SectorWriteResult::kWritten;
    if (ataWriteSector(lba, edited)) {
        // Only a successful write moves the baseline. After a failure the reference and the
        // modified flag stay, so the differences remain highlighted and the write can be tried
        // again.
        std::memcpy(reference, edited, sizeof reference);
        modified = false;
        unread = false;
    } else {
        messageBox(cp866("Ошибка записи сектора"), mfError | mfOKButton);
        result = SectorWriteResult::kFailed;
    }
    drawView();
    return result;
}

bool TSectorEditView::moveToSector(uint64_t newLba) {
    // A declined write does not stop the move: readSector then replaces both copies and the typed
    // changes are gone. The result is also true when the new sector cannot be read; the view is
    // then at the new LBA with unread set.
    if (writeSector(false) == SectorWriteResult::kFailed) return false;
    lba = newLba;
    readSector();
    return true;
}

void TSectorEditView::placeCursor() {
    setCursor(cursorColumn.screenColumn(), row);
}

void TSectorEditView::draw() {
    TDrawBuffer line;
    char title[64];
    std::snprintf(title, sizeof title, cp866("* Сектор %05llu  (%05llxh) *"),
                  static_cast<unsigned long long>(lba), static_cast<unsigned long long>(lba));
    moveBlankRow(*this, line, edit_colour::kSaved);
    const ushort titleWidth = line.moveStr(kTitleColumn, title, getColor(edit_colour::kTitle));
    if (unread) {
        line.moveStr(static_cast<ushort>(kTitleColumn + titleWidth + 2), cp866("не прочитан"),
                     getColor(edit_colour::kTitle));
    }
    writeLine(0, 0, static_cast<short>(size.x), 1, line);
    for (int y = kFirstRow; y < size.y; ++y) {
        // Screen row 1 shows line first: with first at its maximum of 14, row 18 shows 14 + 18 - 1
        // = 31, the last line of the sector.
        const int sectorLine = first + y - kFirstRow;
        if (y <= kLastRow) {
            const size_t offset = static_cast<size_t>(sectorLine) * kEditLineBytes;
            moveDumpRow(*this, line,
                        layoutEditLine(static_cast<uint32_t>(offset), edited + offset,
                                       reference + offset, kEditLineBytes),
                        edit_colour::kSaved);
        } else {
            moveBlankRow(*this, line, edit_colour::kSaved);
        }
        writeLine(0, static_cast<short>(y), static_cast<short>(size.x), 1, line);
    }
}

bool TSectorEditView::typeByte(uint8_t key) {
    // With first 2, row 3 and hex column 13, the line is 2 + 3 - 1 = 4 and the byte 13 / 3 = 4, so
    // the index is 4 * 16 + 4 = 68.
    const size_t index = static_cast<size_t>(first + row - kFirstRow) * kEditLineBytes +
                         static_cast<size_t>(cursorColumn.byteInLine());
    if (!cursorColumn.applyTypedKey(edited[index], key)) return false;
    // advanceAfterEntry comes first in the condition because it must run for each accepted key. On
    // the last row the cursor wraps to column 0 of the same line; typing does not scroll.
    if (cursorColumn.advanceAfterEntry() && row < kLastRow) ++row;
    modified = true;
    return true;
}

void TSectorEditView::askNewLba() {
    auto* dialog = new TDialog(TRect(10, 5, 44, 12), "LBA");
    dialog->insert(new TStaticText(TRect(4, 2, 10, 3), "LBA: "));
    dialog->insert(new TButton(TRect(15, 4, 25, 6), cp866("Отмена"), cmCancel, bfNormal));
    dialog->insert(new TButton(TRect(4, 4, 14, 6), "OK", cmOK, bfDefault));
    dialog->insert(new TInputLine(TRect(11, 2, 23, 3), kLbaTextSize));
    char text[kLbaTextSize] = "0";
    // Unsaved changes are asked about inside moveToSector, so after the new LBA has been entered.
    if (runDialog(dialog, text) != cmCancel) moveToSector(parseLargeNumber(text));
}

bool TSectorEditView::handleKey(const TEvent& event) {
    // A key is tried as a column movement, then as one of the commands below, and last as a
    // character to store. True means it was used.
    if (handleColumnKey(cursorColumn, event.keyDown.keyCode)) return true;
    switch (event.keyDown.keyCode) {
        case kbF2:
            writeSector(false);
            return true;
        case kbF4:
            std::memcpy(edited, reference, sizeof edited);  // modified stays as it was
            return true;
        case kbF5:
            askNewLba();
            return true;
        case kbUp:
            // Up and Down move the cursor to the screen edge and then scroll. They stop at the
            // sector's ends and do not load a neighbour.
            if (row > kFirstRow) {
                --row;
            } else if (first > 0) {
                --first;
            }
            return true;
        case kbDown:
            if (row < kLastRow) {
                ++row;
            } else if (first < kMaxFirst) {
                ++first;
            }
            return true;
        case kbPgUp:
            row = kFirstRow;
            if (first == 0 && lba != 0) moveToSector(lba - 1);
            first = 0;
            return true;
        case kbPgDn:
            row = kLastRow;
            if (first == kMaxFirst) {
                if (moveToSector(lba + 1)) {
                    first = 0;
                    row = kFirstRow;
                }
            } else {
                first = kMaxFirst;
            }
            return true;
        default:
            break;
    }
    return typeCharacterKey(event, [this](uint8_t key) { return typeByte(key); });
}

void TSectorEditView::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    handleEditViewKey(
        *this, event, [this](const TEvent& e) { return handleKey(e); }, [this] { placeCursor(); });
}
