#pragma once

// Microsoft Windows in enhanced mode runs underneath (multiplex interrupt 2Fh, AX=160Ah
// answers AX=0). Timing measurements are meaningless then.
bool windowsPresent();
