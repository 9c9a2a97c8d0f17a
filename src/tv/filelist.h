// TFileList: the two-column list of a file dialog: the files of a directory that match the
// wildcard, its sub-directories (shown with a trailing '/') and "..". Focusing an entry
// broadcasts cmFileFocused to the dialog, choosing it (Space, double click) cmFileDoubleClicked,
// each with the entry's TSearchRec as infoPtr. Typing finds files by name, with Shift
// directories.
#pragma once

#include "tv/filecollection.h"
#include "tv/sortedlistbox.h"

// Broadcasts of the file list to its dialog.
inline constexpr ushort cmFileFocused = 102, cmFileDoubleClicked = 103;

class TFileList : public TSortedListBox {
  public:
    TFileList(const TRect& bounds, TScrollBar* aScrollBar);
    ~TFileList() override;

    ushort dataSize() override { return 0; }
    void getData(void*) override {}
    void setData(void*) override {}
    void focusItem(int item) override;
    void selectItem(int item) override;
    void getText(char* dest, int item, int maxLen) override;
    void* getKey(const char* s) override;
    // Lists the host directory dir (a path ending in '/') through the CP866 wildcard.
    void readDirectory(const std::string& dir, const char* wildCard);
    TFileCollection* list();

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TFileList(StreamableInit init) : TSortedListBox(init) {}

  private:
    TSearchRec searchKeyRec;
};
