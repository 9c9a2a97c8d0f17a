#pragma once

#include <string>

// The program's own code for a command that did not finish in time.
constexpr int kAtaTimeoutCode = 0xFF;

// The user's name (CP866) for an error-register value or kAtaTimeoutCode.
std::string ataErrorName(int code);
