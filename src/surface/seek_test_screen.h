// The seek test as the user runs it (cmSeekTest): the parameter dialog and the test window.
#pragma once

#include <memory>

#include "surface/seek_test.h"

void seekTest();

// The test's window for `plan`: on the desktop until it lives no more or an exit's box comes.
std::unique_ptr<SeekObserver> openSeekWindow(const SeekPlan& plan);
