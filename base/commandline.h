#pragma once

// The command-line rules of the platform the training scripts were written for: a program gets
// one command line and splits it into words itself. Plain C++ so that the `cmd` program can use
// it without Qt.

#include <string>
#include <string_view>
#include <vector>

namespace rastrel {

// Joins items into one command line the way the launcher does: single blanks between the items;
// an item that holds a blank and no double quote is enclosed in double quotes, every other item
// is used unchanged (so an empty item only adds a blank).
std::string joinCommandLine(const std::vector<std::string> &items);

// Splits a command line into words: blanks and tabs separate words outside double quotes;
// double quotes group and are removed; inside quotes a doubled quote stands for one quote;
// 2n backslashes before a quote give n backslashes and the quote keeps its meaning, 2n+1 give
// n backslashes and a literal quote; other backslashes are literal. Nothing else is special.
std::vector<std::string> splitCommandLine(std::string_view line);

// Encloses text in double quotes so that splitCommandLine gives it back as one word, whatever it
// holds (blanks, quotes, backslashes).
std::string quoteCommandWord(std::string_view text);

} // namespace rastrel
