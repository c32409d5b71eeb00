// SPDX-License-Identifier: MIT
#include "shell/masking.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace shell {
namespace {

using Json = nlohmann::ordered_json;

// Replaces secret values in log texts while keeping the shape of the text. maskSecrets tries the
// text as one JSON document, then as parts split at "|"; maskedJson parses each candidate and
// maskJson walks it, asking isSecretMember about every member name. maskCallResult and
// javaArgMasker adapt this to Java call results and arguments.
constexpr std::string_view kSecretMembers[] = {
    "accessToken",   "deviceId",   "email",  "userId",     "inviteCode", "signature",
    "Authorization", "signingKey", "sdkKey", "ascribeKey", "is_AppKey",  "adId",
};

// Methods whose whole result is personal, so there is no member name to recognise it by. Unlike
// member names, they are compared with exact case.
constexpr std::string_view kPersonalResults[] = {"getAdId"};

// Folds only A to Z, so the outcome does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Masks in place. A secret member is replaced whole, even if it holds an object or array; other
// members are searched deeper. {"x":{"userId":5}} becomes {"x":{"userId":"***"}}.
void maskJson(Json& node) {
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            if (isSecretMember(it.key())) {
                // An empty value gives nothing away and tells that the member is unset.
                bool empty = it->is_null() || (it->is_string() && it->get<std::string>().empty());
                if (!empty) *it = "***";
            } else {
                maskJson(*it);
            }
        }
    } else if (node.is_array()) {
        for (auto& e : node) maskJson(e);
    }
}

// The masked JSON text when `text` is a JSON object or array.
std::optional<std::string> maskedJson(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r')) ++i;
    // Bare values such as 7 are not treated as JSON, so the plain parts of an answer keep their
    // exact spelling.
    if (i == text.size() || (text[i] != '{' && text[i] != '[')) return std::nullopt;
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    maskJson(parsed);
    return parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

bool isSecretMember(std::string_view name) {
    for (auto secret : kSecretMembers)
        if (equalsIgnoringCase(name, secret)) return true;
    return false;
}

std::string maskSecrets(std::string_view text) {
    // The whole text goes first because a JSON string may itself hold a "|", and splitting there
    // would break the document.
    if (auto whole = maskedJson(text)) return *whole;
    if (text.find('|') == std::string_view::npos) return std::string(text);
    std::string out;
    std::size_t start = 0;
    while (true) {
        auto bar = text.find('|', start);
        auto part = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        if (auto masked = maskedJson(part)) {
            out += *masked;
        } else {
            out.append(part);
        }
        if (bar == std::string_view::npos) break;
        // Each separator is put back, so empty parts and the number of parts survive.
        out += '|';
        start = bar + 1;
    }
    return out;
}

std::string maskCallResult(std::string_view method, std::string_view rendered) {
    for (auto personal : kPersonalResults)
        if (method == personal) return rendered.empty() || rendered == "\"\"" ? std::string(rendered) : "\"***\"";
    return maskSecrets(rendered);
}

engine::JavaRuntime::Masker javaArgMasker() {
    return [](const engine::JavaCallRecord&, std::size_t, const std::string& rendered) -> std::string {
        const std::string_view text(rendered);
        // The quotes are taken off so that maskedJson can see a leading brace. The size test keeps
        // a single quote character from counting as both ends.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            return "\"" + maskSecrets(text.substr(1, text.size() - 2)) + "\"";
        return rendered;
    };
}

}  // namespace shell
