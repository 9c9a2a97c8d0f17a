/*
 * Defines the one instance behind the header's extern declaration, initially all zero.
 */
#include "regs/register_window_state.h"

RegisterWindowState registerState;
