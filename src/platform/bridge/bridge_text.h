// SPDX-License-Identifier: MIT
// Texts that travel between the game and the Java layer.
//
// Answers are "|"-separated: the host object gets "id|payload" and a payload is
// itself pieces such as "1|{login}|{header}". The shell writes every "|" inside
// its JSON as \u007c, so a correct peer never sends a raw bar inside JSON; a bar
// that does turn up inside a JSON string must still not shift the pieces, or the
// login JSON would be cut in two and the header read from the wrong place.
// splitAnswer() therefore splits at "|" only outside JSON strings: a piece that
// starts with "{" or "[" runs to its balanced end. A piece whose JSON never
// closes is split at every bar, as plain text is.
//
// maskForLog() hides secrets in a text bound for a log line: the values of the
// signed header's and the login reply's secret and personal members (names
// compared ignoring case, wherever they stand in JSON, also in JSON held inside
// a JSON string, also in JSON that does not parse) become "***". An empty value
// stays empty, which tells that the member is unset without giving anything away.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace catmerge {

std::vector<std::string> splitAnswer(std::string_view text);

// The id and payload of an answer "id|p1|p2|p3": the payload is the pieces after
// the id, at most three of them, joined again with "|" (later pieces are dropped);
// empty when the message holds only the id.
struct CallbackMessage {
    std::string id;
    std::string payload;
};
CallbackMessage splitCallbackMessage(std::string_view message);

// JSON text for a piece of an answer: compact, with every "|" (all of them
// inside strings) written as \u007c, so that splitting at bars never cuts it.
std::string answerJson(const nlohmann::ordered_json& value);

// The members that never reach a log in clear: accessToken, deviceId, userId,
// email, inviteCode, signature, Authorization, signingKey and the SDK keys of the
// login configuration (sdkKey, ascribeKey, is_AppKey), the payee details of
// payout accounts (payeeAccount, payeeName) and the virtual card's details
// (cardNumber, cvc, expiry).
bool isSecretMember(std::string_view name);

// Also masks the rest of a line after a plain "Authorization:" or "Authorization=".
std::string maskForLog(std::string_view text);
// `url` with the value of every secret or personal query parameter (the
// members maskForLog hides, and "pw") replaced by "***".
std::string maskQueryForLog(std::string_view url);

}  // namespace catmerge
