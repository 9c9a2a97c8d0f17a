// Check boxes and radio buttons that tell their dialog at once when the user changed them: the
// event they consumed comes back to the dialog as the command cmValueChanged, so it can update
// the controls that depend on them in the same dispatch.
#pragma once

#include "tv/checkboxes.h"
#include "tv/radiobuttons.h"

class TNotifyCheckBoxes : public TCheckBoxes {
  public:
    using TCheckBoxes::TCheckBoxes;
    ~TNotifyCheckBoxes() override;
    void handleEvent(TEvent& event) override;
};

class TNotifyRadioButtons : public TRadioButtons {
  public:
    using TRadioButtons::TRadioButtons;
    ~TNotifyRadioButtons() override;
    void handleEvent(TEvent& event) override;
};
