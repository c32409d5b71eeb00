// SPDX-License-Identifier: MIT
// Lines of a driver script.
//
// A line is a command word followed by arguments separated by blanks. Double
// quotes group a text with blanks into one argument ("a b"); inside quotes \" and
// \\ stand for a quote and a backslash, \n and \t for a new line and a tab, and
// any other backslash is kept as it is (so "C:\dir" reads as written). Quoted and
// bare parts next to each other form one argument, as in a shell. A blank line or
// one whose first non-blank character is '#' carries no command.
//
// Tokens remember where they came from so that a command can read the rest of a
// line verbatim (expect reads its VALUE as JSON text).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct Token {
    std::string text;
    bool quoted = false;    // some part of it was in quotes: never a bare word
    std::size_t begin = 0;  // byte range in the source line
    std::size_t end = 0;
};

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True for a blank line or a comment.
bool isSkippable(std::string_view line);

// Splits a line into tokens. Throws ScriptError for an unterminated quote.
std::vector<Token> tokenize(std::string_view line);

}  // namespace app
