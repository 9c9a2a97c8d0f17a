// The seek test as the user runs it (cmSeekTest): the parameter dialog and the test window.
#pragma once

void seekTest();
