// "Управление парольной защитой" (cmPassword): the drive's security state, and unlock (with the
// password removed at once if asked), security erase, or a new user or master password.
#pragma once

void manageSecurity();
