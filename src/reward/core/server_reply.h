// SPDX-License-Identifier: MIT
// The reply envelope of the reward back end, {"code", "msg", "data"}, as the
// reward layer's models read it.
//
// "code" must be an integer (0 is success); "msg" is read only when it is a
// text, else it is empty; "data" is kept as sent (null when absent). A reply
// that is not such an object is no reply at all: the callers treat it as a
// refusal with the parse error as its message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace catmerge {

struct ServerReply {
    std::int64_t code = 0;
    std::string msg;
    nlohmann::ordered_json data;

    bool ok() const { return code == 0; }
};

engine::Result<ServerReply> parseServerReply(std::string_view text);

// The "msg" text of a reply or error text that is a JSON object carrying one; "" otherwise.
std::string replyMessage(std::string_view text);

// The developer log line of a refusal or a transport failure: the label in red,
// then "返回结果=" and the message.
void logRefusal(std::string_view label, std::string_view message);

}  // namespace catmerge
