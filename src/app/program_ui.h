// The screen forms of the seams that command code reports and asks through: outcomes in
// message boxes, the "Ожидание BSY" dialog for a drive that stays busy. Installed by the
// application object; command code run without it reports nowhere and abandons a stuck wait.
#pragma once

void installProgramUi();
void removeProgramUi();
