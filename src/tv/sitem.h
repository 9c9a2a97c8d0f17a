// TSItem: a chain of strings built in place, as clusters take their item texts:
//   new TRadioButtons(r, new TSItem("~O~ne", new TSItem("~T~wo", nullptr)))
// The cluster copies the texts and deletes the chain.
#pragma once

class TSItem {
  public:
    TSItem(const char* aValue, TSItem* aNext);
    ~TSItem();
    TSItem(const TSItem&) = delete;
    TSItem& operator=(const TSItem&) = delete;

    char* value;  // a copy, freed with the item
    TSItem* next;
};
