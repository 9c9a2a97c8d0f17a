/*
 * Paints one laid-out row into a draw buffer, blanking the view's full width first so that nothing
 * from the previously drawn row remains beyond the row's 80 cells.
 */
#include "editors/draw_row.h"

void moveBlankRow(TView& view, TDrawBuffer& line, uint8_t blankColour) {
    line.moveChar(0, ' ', view.getColor(blankColour), static_cast<ushort>(view.size.x));
}

void moveDumpRow(TView& view, TDrawBuffer& line, const DumpRow& row, uint8_t blankColour) {
    moveBlankRow(view, line, blankColour);
    for (int x = 0; x < view.size.x && x < kDumpRowWidth; ++x) {
        const DumpCell& cell = row.cells[static_cast<size_t>(x)];
        line.moveChar(static_cast<ushort>(x), static_cast<char>(cell.character),
                      view.getColor(cell.colour), 1);
    }
}
