// TCheckBoxes: a cluster whose items are independent switches, item i being bit i of the value
// word (16 items at most). Pressing an item flips its bit; each shows " [X] " when set.
#pragma once

#include "tv/cluster.h"

class TCheckBoxes : public TCluster {
  public:
    TCheckBoxes(const TRect& bounds, TSItem* aStrings) : TCluster(bounds, aStrings) {}

    void draw() override;
    Boolean mark(int item) override;
    void press(int item) override;

    static const char* const name;
    static TStreamable* build();
    const char* streamableName() const override { return name; }

  protected:
    explicit TCheckBoxes(StreamableInit init) : TCluster(init) {}
};
