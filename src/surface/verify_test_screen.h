// The verify test as the user runs it (cmVerifySectors): the parameter dialog, pass 1, its
// result dialog, pass 2, its result dialog, and defect hiding.
#pragma once

void verifyTest();
