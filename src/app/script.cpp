// SPDX-License-Identifier: MIT
#include "app/script.h"

namespace app {

namespace {

// Cuts one driver-script line into arguments in a single pass from left to right, keeping no state
// between calls. Both functions share this idea of a blank. tokenize gives '#' no special meaning,
// so a caller must ask isSkippable first, or a comment line comes back as ordinary tokens.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

}  // namespace

bool isSkippable(std::string_view line) {
    for (char c : line) {
        if (isBlank(c)) continue;
        return c == '#';
    }
    return true;
}

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        while (i < n && isBlank(line[i])) ++i;
        if (i >= n) break;
        Token tok;
        tok.begin = i;
        // Only a blank outside quotes ends the token, as the inner loop consumes quoted ones: a"b
        // c"d gives the text "ab cd" with begin 0 and end 7, quotes counted in the range.
        while (i < n && !isBlank(line[i])) {
            if (line[i] != '"') {
                tok.text += line[i++];
                continue;
            }
            const std::size_t open = i++;
            tok.quoted = true;
            bool closed = false;
            while (i < n) {
                char c = line[i];
                if (c == '"') {
                    ++i;
                    closed = true;
                    break;
                }
                // A backslash that ends the line has nothing to escape and is kept as text.
                if (c == '\\' && i + 1 < n) {
                    char e = line[i + 1];
                    if (e == '"' || e == '\\') {
                        tok.text += e;
                        i += 2;
                        continue;
                    }
                    if (e == 'n' || e == 't') {
                        tok.text += (e == 'n') ? '\n' : '\t';
                        i += 2;
                        continue;
                    }
                }
                tok.text += c;
                ++i;
            }
            if (!closed) throw ScriptError("unterminated quote starting at column " + std::to_string(open + 1));
        }
        tok.end = i;
        tokens.push_back(std::move(tok));
    }
    return tokens;
}

}  // namespace app
