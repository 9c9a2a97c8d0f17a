/*
 * Keeps the wanted display form in one process-wide atomic, so it can be set and read from
 * different threads without a lock, and converts forms to names and back. Parsing compares against
 * the names the naming function returns, so the two directions agree.
 */
#include <atomic>

#include "gfx/display.h"

namespace gfx {

namespace {
std::atomic<DisplayForm> preferred{DisplayForm::automatic};
}  // namespace

void setDisplayPreference(DisplayForm form) {
    preferred.store(form);
}

DisplayForm displayPreference() {
    return preferred.load();
}

bool parseDisplayForm(std::string_view name, DisplayForm& form) {
    static constexpr DisplayForm kForms[] = {DisplayForm::automatic, DisplayForm::window,
                                             DisplayForm::sixel,     DisplayForm::kitty,
                                             DisplayForm::text,      DisplayForm::headless};
    // The match is exact, including case: "auto" is found, "Auto" is not. A failed search leaves
    // form untouched.
    for (DisplayForm f : kForms)
        if (name == displayFormName(f)) {
            form = f;
            return true;
        }
    return false;
}

const char* displayFormName(DisplayForm form) {
    switch (form) {
        case DisplayForm::automatic:
            return "auto";
        case DisplayForm::window:
            return "window";
        case DisplayForm::sixel:
            return "sixel";
        case DisplayForm::kitty:
            return "kitty";
        case DisplayForm::text:
            return "text";
        case DisplayForm::headless:
            return "headless";
    }
    return "auto";
}

}  // namespace gfx
