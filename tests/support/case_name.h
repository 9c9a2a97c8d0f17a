// Names for the cases of value-parametrized tests, made from the text of a case, so that test
// names read well and stay the same from run to run (a struct parameter without a name is named
// by its bytes, pointers included).
#pragma once

#include <string>
#include <string_view>

// Letters and digits stay, Russian letters are spelt in Latin ones, "*", "?", "." and "/" become
// words, anything else separates words: "*.ЛОГ" -> "star_dot_LOG", "KEY_F(1)" -> "KEY_F_1";
// an empty text is "empty".
std::string caseName(std::string_view utf8);

// One character as a key gives it: a Latin letter or digit as itself, a control character with
// a letter as "Ctrl_<letter>", anything else by its code ("x20" for a space, "U0444" for "ф").
std::string characterName(std::string_view utf8);
