// What the parts of a file dialog (the information pane, the name line) read from the dialog
// that holds them: the directory it lists and the wildcard it lists it through. The dialog
// implements it; a part finds it through its owner and shows nothing of it when there is none.
#pragma once

#include <string>

class TFileListing {
  public:
    // A host path ending in '/'.
    virtual const std::string& listedDirectory() const = 0;
    // CP866.
    virtual const char* listedWildCard() const = 0;

  protected:
    ~TFileListing() = default;
};
