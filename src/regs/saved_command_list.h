// The list of saved commands in the register window: one column, each entry shown as a blank
// and its description; the horizontal scroll bar (1 to 18) shifts the text sideways. The
// focused entry is the one "Загрузить", "Выполнить" and "Удалить" act on.
#pragma once

#include "tv/checkboxes.h"
#include "tv/filedialog.h"
#include "tv/inputline.h"
#include "tv/listviewer.h"
#include "tv/radiobuttons.h"
#include "tv/scrollbar.h"
#include "tv/sitem.h"
#include "tv/tv.h"

class TSavedCommandCollection;

class TSavedCommandList : public TListViewer {
  public:
    TSavedCommandList(const TRect& bounds, TScrollBar* horizontal, TScrollBar* vertical,
                      TSavedCommandCollection& commands);

    void getText(char* dest, int item, int maxLen) override;

    // The focused entry's index, or -1 when the list is empty or its focus is on no entry.
    int focusedEntry() const;

  private:
    TSavedCommandCollection& commands;
};
