// SPDX-License-Identifier: MIT
#include "platform/bridge/bridge_text.h"

#include <nlohmann/json.hpp>

namespace catmerge {

namespace {

// Cuts bar-separated answers into pieces, writes JSON that survives such cutting, and blanks
// secret values in text and URLs bound for a log. Splitting and masking share a few small scanners
// that walk the raw text instead of parsing it, so they also cope with broken JSON: stringEnd
// skips a literal, balancedEnd builds on it, and pieceEnd and valueEnd use these to find where a
// piece or a value stops. The member list below is read through isSecretMember, so a name added
// here is masked in JSON and in query strings alike. Nothing is kept between calls.
constexpr std::string_view kSecretMembers[] = {
    "accessToken",
    "deviceId",
    "userId",
    "email",
    "inviteCode",
    "signature",
    "Authorization",
    "signingKey",
    "sdkKey",
    "ascribeKey",
    "is_AppKey",
    // The access code of an administrative request.
    "pw",
    // Payout accounts and the virtual card.
    "payeeAccount",
    "payeeName",
    "cardNumber",
    "cvc",
    "expiry",
};

// The quotes belong to the mask, so masked JSON keeps its shape: a member value 12 becomes the
// string "***".
constexpr std::string_view kMask = "\"***\"";

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Index just past the string literal that opens at `start` (a '"'); npos when
// it never closes.
std::size_t stringEnd(std::string_view text, std::size_t start) {
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Index just past the JSON object or array that opens at `start`; npos when it
// never closes.
std::size_t balancedEnd(std::string_view text, std::size_t start) {
    int depth = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // Brackets inside a literal must not count, so jump to its closing quote; the loop's
            // own ++i then moves past it.
            std::size_t end = stringEnd(text, i);
            if (end == std::string_view::npos) return end;
            i = end - 1;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // Braces and brackets share one counter and are not matched by kind: {"a":[1]} counts
            // 1, 2, 1, 0 and ends there.
            if (--depth == 0) return i + 1;
        }
    }
    return std::string_view::npos;
}

// Index of the bar that ends the piece starting at `start`, or npos for the last piece.
std::size_t pieceEnd(std::string_view text, std::size_t start) {
    std::size_t i = start;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '{' || text[i] == '[')) {
        std::size_t end = balancedEnd(text, i);
        // Text between the closing bracket and the next bar stays in the piece: {"a":"x|y"} z|2 is
        // cut at the bar after z.
        if (end != std::string_view::npos) return text.find('|', end);
    }
    return text.find('|', start);
}

// Index just past a JSON value starting at `start`, for masking: strings, objects
// and arrays to their end (the rest of the text when they never close), anything
// else up to the next delimiter.
std::size_t valueEnd(std::string_view text, std::size_t start) {
    if (start >= text.size()) return start;
    char c = text[start];
    std::size_t end = std::string_view::npos;
    if (c == '"') {
        end = stringEnd(text, start);
    } else if (c == '{' || c == '[') {
        end = balancedEnd(text, start);
    } else {
        end = start;
        while (end < text.size() && !isSpace(text[end]) && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
               text[end] != '|')
            ++end;
        return end;
    }
    return end == std::string_view::npos ? text.size() : end;
}

constexpr std::string_view kAuthorizationWord = "authorization";

// A plain "Authorization:" or "Authorization=" at `i` (outside JSON strings):
// the index where its value starts, or npos.
std::size_t plainAuthorizationValue(std::string_view text, std::size_t i) {
    // A word character in front means the match is the tail of a longer name, as in
    // "xAuthorization:".
    if (i > 0 && isWordChar(text[i - 1])) return std::string_view::npos;
    if (text.size() - i < kAuthorizationWord.size()) return std::string_view::npos;
    if (!equalsIgnoringCase(text.substr(i, kAuthorizationWord.size()), kAuthorizationWord))
        return std::string_view::npos;
    std::size_t j = i + kAuthorizationWord.size();
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j >= text.size() || (text[j] != ':' && text[j] != '=')) return std::string_view::npos;
    return j + 1;
}

}  // namespace

std::vector<std::string> splitAnswer(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t bar = pieceEnd(text, start);
        if (bar == std::string_view::npos) {
            // What follows the last bar is a piece even when empty: "a|" gives "a" and "", and an
            // empty text gives one empty piece. The result therefore has at least one element,
            // which splitCallbackMessage relies on when it takes the front.
            pieces.emplace_back(text.substr(start));
            break;
        }
        pieces.emplace_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    return pieces;
}

CallbackMessage splitCallbackMessage(std::string_view message) {
    auto pieces = splitAnswer(message);
    CallbackMessage out;
    out.id = pieces.front();
    // "7|a|b|c|d" gives the id "7" and the payload "a|b|c"; a bar is put back only before the
    // second and third payload pieces.
    for (std::size_t i = 1; i < pieces.size() && i <= 3; ++i) {
        if (i > 1) out.payload += '|';
        out.payload += pieces[i];
    }
    return out;
}

std::string answerJson(const nlohmann::ordered_json& value) {
    // The replace handler substitutes invalid UTF-8, where the default handler would throw.
    std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|') {
            out += "\\u007c";
        } else {
            out += c;
        }
    }
    return out;
}

bool isSecretMember(std::string_view name) {
    for (auto secret : kSecretMembers)
        if (equalsIgnoringCase(name, secret)) return true;
    return false;
}

// Walks the query pair by pair and copies the rest as it stands: "x?pw=1&a=2#f" becomes
// "x?pw=***&a=2#f". A pair without "=" or with an empty value is copied unchanged.
std::string maskQueryForLog(std::string_view url) {
    const std::size_t query = url.find('?');
    if (query == std::string_view::npos) return std::string(url);
    const std::size_t fragment = url.find('#', query);
    const std::size_t end = fragment == std::string_view::npos ? url.size() : fragment;
    std::string out(url.substr(0, query + 1));
    std::size_t i = query + 1;
    // With i equal to end the last pair is empty, as after a trailing "&". The last pair sets amp
    // to end, so i becomes end + 1 and the loop stops.
    while (i <= end) {
        std::size_t amp = url.find('&', i);
        if (amp == std::string_view::npos || amp > end) amp = end;
        std::string_view pair = url.substr(i, amp - i);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && eq + 1 < pair.size() && isSecretMember(pair.substr(0, eq))) {
            out.append(pair.substr(0, eq + 1)).append("***");
        } else {
            out.append(pair);
        }
        if (amp < end) out.push_back('&');
        i = amp + 1;
    }
    out.append(url.substr(end));
    return out;
}

// Copies the text in one pass and steps in at three places: a literal that is a secret key, a
// literal that itself holds JSON, and the plain authorization word outside literals. Each branch
// must move i past what it has written, or text would be doubled.
std::string maskForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            std::size_t end = stringEnd(text, i);
            if (end == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            std::string_view literal = text.substr(i, end - i);
            std::size_t k = end;
            while (k < text.size() && isSpace(text[k])) ++k;
            // Looking ahead for a colon is enough to tell a key from a value, without knowing the
            // nesting around it.
            bool isKey = k < text.size() && text[k] == ':';
            if (isKey && isSecretMember(literal.substr(1, literal.size() - 2))) {
                std::size_t v = k + 1;
                while (v < text.size() && isSpace(text[v])) ++v;
                std::size_t vEnd = valueEnd(text, v);
                out.append(text.substr(i, v - i));
                std::string_view value = text.substr(v, vEnd - v);
                bool empty = value == "\"\"" || value == "null";
                if (empty) {
                    out.append(value);
                } else if (vEnd > v) {
                    out.append(kMask);
                }
                // Resume after the whole value, so a masked object or array is not scanned for its
                // own members.
                i = vEnd;
                continue;
            }
            // JSON written into a JSON string ("config":"{\"sdkKey\":...}") is masked inside.
            if (!isKey && literal.size() > 3 && (literal[1] == '{' || literal[1] == '[')) {
                // Parsing undoes the escapes of the outer literal. With exceptions off, a failure
                // gives a discarded value, for which is_string() is false, and the literal is
                // copied as it is.
                auto parsed = nlohmann::json::parse(literal, nullptr, false);
                if (parsed.is_string()) {
                    const auto& inner = parsed.get_ref<const std::string&>();
                    // Deeper nesting is handled by the same call; the inner text is shorter than
                    // its literal, so the recursion ends.
                    std::string masked = maskForLog(inner);
                    // Written anew only when something was masked, because dumping may change the
                    // escapes of an otherwise untouched literal.
                    if (masked != inner) {
                        out += nlohmann::json(masked).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                        i = end;
                        continue;
                    }
                }
            }
            out.append(literal);
            i = end;
            continue;
        }
        if (lower(c) == kAuthorizationWord.front()) {
            std::size_t v = plainAuthorizationValue(text, i);
            if (v != std::string_view::npos) {
                // The value may hold several words, so the mask runs to the end of the line:
                // "Authorization: Bearer abc" becomes "Authorization: ***". The newline is left
                // for the next round.
                std::size_t eol = text.find('\n', v);
                if (eol == std::string_view::npos) eol = text.size();
                out.append(text.substr(i, v - i));
                out += " ***";
                i = eol;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

}  // namespace catmerge
