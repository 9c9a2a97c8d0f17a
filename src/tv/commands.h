// Standard command codes and help contexts, with the framework's documented values. Programs
// number their own commands from 100 upwards; only commands 0..255 can be disabled.
#pragma once

#include "tv/tvtypes.h"

inline constexpr ushort cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5,
                        cmResize = 6, cmNext = 7, cmPrev = 8, cmHelp = 9;
// Dialog results.
inline constexpr ushort cmOK = 10, cmCancel = 11, cmYes = 12, cmNo = 13, cmDefault = 14;
// Edit and window-arrangement commands.
inline constexpr ushort cmCut = 20, cmCopy = 21, cmPaste = 22, cmUndo = 23, cmClear = 24,
                        cmTile = 25, cmCascade = 26;
// File commands of the standard menus.
inline constexpr ushort cmNew = 30, cmOpen = 31, cmSave = 32, cmSaveAs = 33, cmSaveAll = 34,
                        cmChDir = 35, cmDosShell = 36, cmCloseAll = 37;
// Broadcasts.
inline constexpr ushort cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
                        cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55,
                        cmListItemSelected = 56;
inline constexpr ushort cmRecordHistory = 60, cmGrabDefault = 61, cmReleaseDefault = 62;

// Help contexts.
inline constexpr ushort hcNoContext = 0, hcDragging = 1;
