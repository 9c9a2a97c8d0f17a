// The "Hастройки" dialog (cmSettings): the end-of-test tone, the saving of the speed-graph
// screen, the BSY time-out, the command packet's length and register bytes, and the drive
// erase's password (shown masked). OK stores them and writes morv.cfg at once.
#pragma once

void runSettings();
