// SPDX-License-Identifier: MIT
#include "shell/answers.h"

#include "shell/signing.h"

namespace shell {

// Turns back-end replies into the texts the game receives. envelopeData unwraps a reply to its
// data or an error, loginAnswer checks that data and builds the login text from it, and answerJson
// writes each JSON part so that splitting at "|" cannot cut it.
std::string answerJson(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Outside strings JSON has no "|", so every one found is inside a string.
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

engine::Result<Json> envelopeData(const ServiceReply& reply) {
    if (!reply.transported) return engine::Error{"no reply from the back end: " + reply.error};
    // Parsing without exceptions yields a discarded value on bad JSON, which is_object() reports
    // as false. The message is read before the status check so that an HTTP error can carry it
    // too.
    Json body = Json::parse(reply.body, nullptr, false);
    std::string msg;
    if (body.is_object()) {
        if (auto it = body.find("msg"); it != body.end() && it->is_string()) msg = it->get<std::string>();
    }
    if (reply.status != 200)
        return engine::Error{"the back end answered HTTP " + std::to_string(reply.status) +
                             (msg.empty() ? std::string() : ": " + msg)};
    if (!body.is_object()) return engine::Error{"the back end's reply is not a JSON object"};
    auto code = body.find("code");
    // The code must be a JSON integer: "0" as a text is refused here.
    if (code == body.end() || !code->is_number_integer()) return engine::Error{"the back end's reply has no code"};
    if (code->get<std::int64_t>() != 0)
        return engine::Error{"the back end refused with code " + std::to_string(code->get<std::int64_t>()) +
                             (msg.empty() ? std::string() : ": " + msg)};
    auto data = body.find("data");
    // Missing data is still a success and gives null, which loginAnswer then refuses because it is
    // not an object.
    return data == body.end() ? Json() : *data;
}

engine::Result<std::string> loginAnswer(const Json& data, std::string_view signingKey, std::int64_t unixSeconds,
                                        bool withHeader) {
    if (!data.is_object()) return engine::Error{"the login reply has no data"};
    auto login = data.find("loginInfo");
    // The contains() tests must come first, because operator[] on a const object requires the
    // member to exist.
    if (login == data.end() || !login->is_object() || !login->contains("accountDto") ||
        !(*login)["accountDto"].is_object() || !login->contains("configDto") || !(*login)["configDto"].is_object())
        return engine::Error{"the login reply has no complete login record"};
    std::string answer = "1|" + answerJson(*login);
    // Without a header the answer ends here, so neither a header nor a signing key is required.
    if (!withHeader) return answer;
    auto header = data.find("header");
    if (header == data.end() || !header->is_object()) return engine::Error{"the login reply has no header"};
    if (signingKey.empty()) return engine::Error{"no signing key is set (auth.signingKey)"};
    // signHeader works on a copy, as the caller's data is const.
    Json signedHeader = *header;
    signHeader(signedHeader, signingKey, unixSeconds);
    return answer + "|" + answerJson(signedHeader);
}

}  // namespace shell
