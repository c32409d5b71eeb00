// SPDX-License-Identifier: MIT
// The shell's answers to the game, built from the back end's replies.
//
// Answers travel as "|"-separated texts ("1|{login}|{header}", "1|{balance}",
// "0"), so no JSON in them may hold a raw "|": answerJson() writes it as \u007c,
// which JSON reads back as the same character.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/result.h"
#include "shell/service_client.h"

namespace shell {

using Json = nlohmann::ordered_json;

std::string answerJson(const Json& value);

// The "data" of a reply envelope {"code": 0, "msg", "data"}; otherwise why the
// call failed (no reply, an HTTP status other than 200, not an envelope, or a
// refusal with its code and message).
engine::Result<Json> envelopeData(const ServiceReply& reply);

// The login answer from the data of the login reply: "1|" + the login JSON, then
// (withHeader) "|" + the header the reply names, signed with `signingKey` at
// `unixSeconds`. Fails when the reply lacks its login record or header.
engine::Result<std::string> loginAnswer(const Json& data, std::string_view signingKey, std::int64_t unixSeconds,
                                        bool withHeader);

}  // namespace shell
