// The "О программе" box: a fixed text with the version and an OK button.
#pragma once

void showAbout();
