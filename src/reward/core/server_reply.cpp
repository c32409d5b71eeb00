// SPDX-License-Identifier: MIT
#include "reward/core/server_reply.h"

#include "engine/log.h"

namespace catmerge {

// Checks the shape before building anything, so a returned reply has a real code and not the
// default 0, which would read as success.
engine::Result<ServerReply> parseServerReply(std::string_view text) {
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return engine::Error{"the reply is not a JSON object"};
    auto code = json.find("code");
    // A code sent as "0" or 0.0 is refused here too, since neither is a JSON integer.
    if (code == json.end() || !code->is_number_integer()) return engine::Error{"the reply has no integer code"};
    ServerReply reply;
    reply.code = code->get<std::int64_t>();
    if (auto msg = json.find("msg"); msg != json.end() && msg->is_string()) reply.msg = msg->get<std::string>();
    // Moves the data out of the parsed document, which is not read again afterwards.
    if (auto data = json.find("data"); data != json.end()) reply.data = std::move(*data);
    return reply;
}

// Asks for no "code", so it also works on error texts that parseServerReply would refuse.
std::string replyMessage(std::string_view text) {
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return {};
    auto msg = json.find("msg");
    return msg != json.end() && msg->is_string() ? msg->get<std::string>() : std::string();
}

void logRefusal(std::string_view label, std::string_view message) {
    engine::Log::info("<color=#FF0000>" + std::string(label) + "</color> 返回结果=" + std::string(message));
}

}  // namespace catmerge
