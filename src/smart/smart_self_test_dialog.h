// cmSmartDiagnostics: the choice of the short or the extended captive self-test, a notice while
// it runs (Esc leaves it), and the result.
#pragma once

void smartSelfTest();
