// The one table that routes the menu commands of the application object to their handlers.
#pragma once

#include "tv/event.h"
#include "tv/tvtypes.h"

class TProgram;

// What a command does. It returns false when the event must stay unhandled (the file dialog
// was cancelled), true otherwise.
using CommandAction = bool (*)(TProgram& app);

struct CommandRoute {
    ushort command;
    bool driveTestFirst;   // run only after ataDrivePresent found a drive
    CommandAction action;  // null: the command does nothing yet
};

// The route of `command`, or null for a command the application object does not handle.
const CommandRoute* findCommandRoute(ushort command);

// Runs the handler of an evCommand event when the table has one, and marks the event handled.
void dispatchCommand(TProgram& app, TEvent& event);
