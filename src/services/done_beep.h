#pragma once

// The end-of-test tone: 300 Hz for half a second when the settings switch it on.
void doneBeep();
