// The write test as the user runs it (cmWriteSectors): the parameter dialog, the progress
// window, and the final box.
#pragma once

void writeTest();
