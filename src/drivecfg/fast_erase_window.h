// cmFastWrite ("Быстрая запись"): the whole drive erased through the security feature set with
// the erase password setting as a temporary user password.
#pragma once

void fastErase();
