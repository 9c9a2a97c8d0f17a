// The calculator's arithmetic: an integer expression evaluated from left to right in 32-bit
// unsigned arithmetic with wrap-around, without operator precedence (2+3*4 is 20).
#pragma once

#include <cstdint>
#include <string_view>

// Numbers are runs of the characters 0-9, A-F, X and H in either case, read with parseNumber
// (a lower-case h or x makes them hexadecimal). + - * / set the pending operator, which stays
// until the next operator; a number with no operator before it replaces the result. "(" takes
// the text up to the last ")" of the rest as a group (no such ")" makes the value of the
// level it stands in 0);
// everything else is ignored. Division by zero leaves the result as it was.
uint32_t evaluateExpression(std::string_view text);
