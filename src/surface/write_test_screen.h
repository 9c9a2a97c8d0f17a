// The write test as the user runs it (cmWriteSectors): the parameter dialog, the progress
// window, and the final box.
#pragma once

#include <memory>

#include "surface/write_test.h"

void writeTest();

// "Идет запись", the window the test runs in: on the desktop while it lives.
std::unique_ptr<WriteObserver> openWriteWindow();
