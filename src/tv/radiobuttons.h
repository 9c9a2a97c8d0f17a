// TRadioButtons: a cluster of which exactly one item is on; the value word is that item's index.
// Moving the cursor onto an item already chooses it, as does pressing it; the chosen item shows
// " (•) ".
#pragma once

#include "tv/cluster.h"

class TRadioButtons : public TCluster {
  public:
    TRadioButtons(const TRect& bounds, TSItem* aStrings) : TCluster(bounds, aStrings) {}

    void draw() override;
    Boolean mark(int item) override;
    void movedTo(int item) override;
    void press(int item) override;
    // Takes the value and puts the cursor on the chosen item.
    void setData(void* rec) override;

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TRadioButtons(StreamableInit init) : TCluster(init) {}
};
