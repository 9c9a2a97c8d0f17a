// Message boxes: a modal dialog with a text and up to four buttons; the result is the command
// of the button pressed (cmCancel for Esc). A text that begins with 03h is centred.
#pragma once

#include "tv/objects.h"
#include "tv/tvtypes.h"

// Kinds (the title of the box).
inline constexpr ushort mfWarning = 0x0000, mfError = 0x0001, mfInformation = 0x0002,
                        mfConfirmation = 0x0003;
// Buttons.
inline constexpr ushort mfYesButton = 0x0100, mfNoButton = 0x0200, mfOKButton = 0x0400,
                        mfCancelButton = 0x0800;
inline constexpr ushort mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton,
                        mfOKCancel = mfOKButton | mfCancelButton;

ushort messageBox(const char* msg, ushort aOptions);
ushort messageBox(ushort aOptions, const char* msg, ...) __attribute__((format(printf, 2, 3)));
ushort messageBoxRect(const TRect& r, const char* msg, ushort aOptions);
ushort messageBoxRect(const TRect& r, ushort aOptions, const char* msg, ...)
    __attribute__((format(printf, 3, 4)));
