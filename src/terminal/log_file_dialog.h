// cmLogOpen: the user chooses a log file for the terminal and logging starts.
#pragma once

void openLog();
