// The program's menu commands. 264, 274 and 280..287 belong to windows that handle them
// themselves (the exchange buffer, the dialogs' value notification, the terminal).
#pragma once

#include "tv/tvtypes.h"

inline constexpr ushort cmSelectCommandFile = 200;
inline constexpr ushort cmRegisterWindow = 250, cmSelectInterface = 251, cmPassport = 252,
                        cmSoftReset = 253, cmSpeedGraph = 254, cmSmartEnable = 255,
                        cmSmartDisable = 256, cmSmartAutosave = 257, cmSmartAttributes = 258,
                        cmSmartDiagnostics = 259, cmMaxLba = 260, cmNoiseLevel = 261,
                        cmPassword = 262, cmWriteSectors = 263, cmVerifySectors = 265,
                        cmDriveModes = 266, cmSmartTestLog = 267, cmInternalDiagnostics = 268,
                        cmMicrocode = 269, cmAbout = 270, cmSmartErrorLog = 271,
                        cmSpindleStop = 272, cmCalculator = 273, cmSectorEditor = 275,
                        cmFastWrite = 276, cmSeekTest = 277, cmTransferMode = 278, cmSettings = 279,
                        cmTerminal = 288;

// The help context of the register window: its status line takes Alt-F3, Alt-X and F10 but not
// Esc, which does nothing there.
inline constexpr ushort hcRegisterWindow = 1000;

// A notifying cluster changed its value (sent to its dialog in place of the consumed event).
inline constexpr ushort cmValueChanged = 280;

// The terminal window's own commands.
inline constexpr ushort cmTerminalClear = 282, cmTerminalReceive = 283, cmTerminalWrap = 284,
                        cmComParams = 285, cmLogOpen = 286, cmLogClose = 287;
