// "Режимы" (cmDriveModes): write cache, read look-ahead and power management on or off.
#pragma once

void setDriveModes();
