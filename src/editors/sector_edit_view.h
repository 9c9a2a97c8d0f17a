// The sector editor's view: one 512-byte sector read by LBA into a reference copy and an
// edited copy, 18 of its 32 lines on screen, changed in hex or as characters and written back
// after a confirmation. Bytes that differ from the sector as last read or written are drawn in
// the highlight colour; moving to another sector first offers to write the current one. A
// sector whose read failed holds no data of the drive: the view says so, and writing it asks
// a question of its own, whichever way the write was asked for.
#pragma once

#include <cstdint>

#include "ata/ata_transfer.h"
#include "editors/hex_edit_cursor.h"
#include "tv/tv.h"

// The LBA lines of the editor's dialogs hold any 48-bit LBA: 15 decimal digits (a 9-character
// line would stop short of the sectors of a 1 TB drive in decimal and of a 2 TB one in hex).
constexpr int kLbaTextSize = 16;

enum class SectorWriteResult {
    kUnchanged,  // nothing typed since the last read or write: nothing asked, nothing written
    kDeclined,   // "Hет" to "Записать изменения на диск?"
    kWritten,
    kFailed,  // the drive refused: the changes stay unsaved
};

class TSectorEditView : public TView {
  public:
    static constexpr int kLines = 32;    // lines of 16 bytes in a sector
    static constexpr int kFirstRow = 1;  // row 0 is the title
    static constexpr int kLastRow = 18;
    static constexpr int kMaxFirst = kLines - (kLastRow - kFirstRow + 1);

    TSectorEditView(const TRect& bounds, uint64_t lba);

    void draw() override;
    void handleEvent(TEvent& event) override;

    // Reads the sector at `lba` into both copies (the error box on failure, and the copies are
    // then marked unread); nothing is then modified.
    virtual void readSector();
    // Writes the edited copy when something was typed, after asking unless `noConfirm`. An
    // unread sector is always asked about, by its LBA, with "Hет" as the default.
    virtual SectorWriteResult writeSector(bool noConfirm);

    // Offers to write the current sector, then reads `newLba`. False (and no move) when the
    // write failed, so that the changes are not lost.
    bool moveToSector(uint64_t newLba);

    uint8_t edited[kSectorBytes] = {};
    uint8_t reference[kSectorBytes] = {};
    uint64_t lba;
    int first = 0;  // the sector line on screen row 1
    int row = kFirstRow;
    HexEditColumn cursorColumn;
    bool modified = false;
    // The last read failed: the copies hold what the read left (zeros), not the sector. Cleared
    // by a successful read or write.
    bool unread = false;

  private:
    bool handleKey(const TEvent& event);
    bool typeByte(uint8_t key);
    void askNewLba();
    void placeCursor();
};
