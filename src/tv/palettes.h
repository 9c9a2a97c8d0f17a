// The documented palettes of the standard views. Each string maps the view's colour indexes
// 1, 2, ... into its owner's palette; the application's palette holds the attributes.
#pragma once

// The application (standard colour set). 1: desktop; 2-7: menus and status line; 8-15 blue,
// 16-23 cyan, 24-31 gray windows; 32-63 gray, 64-95 blue, 96-127 cyan dialogs; 128-135 help.
#define cpAppColor                                                     \
    "\x71\x70\x78\x74\x20\x28\x24\x17\x1F\x1A\x31\x31\x1E\x71\x1F"     \
    "\x37\x3F\x3A\x13\x13\x3E\x21\x3F\x70\x7F\x7A\x13\x13\x70\x7F\x7E" \
    "\x70\x7F\x7A\x13\x13\x70\x70\x7F\x7E\x20\x2B\x2F\x78\x2E\x70\x30" \
    "\x3F\x3E\x1F\x2F\x1A\x20\x72\x31\x31\x30\x2F\x3E\x31\x13\x38\x00" \
    "\x17\x1F\x1A\x71\x71\x1E\x17\x1F\x1E\x20\x2B\x2F\x78\x2E\x10\x30" \
    "\x3F\x3E\x70\x2F\x7A\x20\x12\x31\x31\x30\x2F\x3E\x31\x13\x38\x00" \
    "\x37\x3F\x3A\x13\x13\x3E\x30\x3F\x3E\x20\x2B\x2F\x78\x2E\x30\x70" \
    "\x7F\x7E\x1F\x2F\x1A\x20\x32\x31\x71\x70\x2F\x7E\x71\x13\x78\x00" \
    "\x37\x3F\x3A\x13\x13\x30\x3E\x1E"

#define cpBackground "\x01"
// Menu bar, menu boxes and status line: normal, disabled, shortcut, selected, selected
// disabled, selected shortcut.
#define cpMenuView "\x02\x03\x04\x05\x06\x07"
#define cpStatusLine "\x02\x03\x04\x05\x06\x07"

// Windows: frame passive, frame active, frame icons, scroll bar page, scroll bar controls,
// scroller normal text, scroller selected text, reserved.
#define cpBlueWindow "\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F"
#define cpCyanWindow "\x10\x11\x12\x13\x14\x15\x16\x17"
#define cpGrayWindow "\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F"

// Dialogs: 1 frame passive, 2 frame active, 3 frame icons, 4 scroll bar page, 5 scroll bar
// controls, 6 static text, 7 label normal, 8 label selected, 9 label shortcut, 10 button normal,
// 11 button default, 12 button selected, 13 button disabled, 14 button shortcut, 15 button
// shadow, 16 cluster normal, 17 cluster selected, 18 cluster shortcut, 19 input line normal,
// 20 input line selected, 21 input line arrows, 22 history arrow, 23 history sides, 24 history
// window scroll bar page, 25 history window scroll bar controls, 26 list viewer normal, 27 list
// viewer focused, 28 list viewer selected, 29 list viewer divider, 30 information pane,
// 31 cluster disabled, 32 reserved.
#define cpGrayDialog                                                   \
    "\x20\x21\x22\x23\x24\x25\x26\x27\x28\x29\x2A\x2B\x2C\x2D\x2E\x2F" \
    "\x30\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3A\x3B\x3C\x3D\x3E\x3F"
#define cpBlueDialog                                                   \
    "\x40\x41\x42\x43\x44\x45\x46\x47\x48\x49\x4A\x4B\x4C\x4D\x4E\x4F" \
    "\x50\x51\x52\x53\x54\x55\x56\x57\x58\x59\x5A\x5B\x5C\x5D\x5E\x5F"
#define cpCyanDialog                                                   \
    "\x60\x61\x62\x63\x64\x65\x66\x67\x68\x69\x6A\x6B\x6C\x6D\x6E\x6F" \
    "\x70\x71\x72\x73\x74\x75\x76\x77\x78\x79\x7A\x7B\x7C\x7D\x7E\x7F"
#define cpDialog cpGrayDialog

// Frame: passive frame, passive title, active frame, active title, icons.
#define cpFrame "\x01\x01\x02\x02\x03"
// Button: normal, default, selected, disabled, normal shortcut, default shortcut, selected
// shortcut, shadow.
#define cpButton "\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F"
#define cpStaticText "\x06"
// Label: normal text, selected text, normal shortcut, selected shortcut.
#define cpLabel "\x07\x08\x09\x09"

// The controls of a dialog, for the views that build on this core.
#define cpInputLine "\x13\x13\x14\x15"
#define cpCluster "\x10\x11\x12\x12\x1F"
#define cpScrollBar "\x04\x05\x05"
#define cpScroller "\x06\x07"
#define cpListViewer "\x1A\x1A\x1B\x1C\x1D"
#define cpHistory "\x16\x17"
#define cpHistoryWindow "\x13\x13\x15\x18\x17\x13\x14"
#define cpHistoryViewer "\x06\x06\x07\x06\x06"
