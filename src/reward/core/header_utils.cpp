// SPDX-License-Identifier: MIT
#include "reward/core/header_utils.h"

#include <openssl/evp.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "reward/core/frame_const.h"

namespace catmerge {

namespace {

// The ranges are spelled out in ASCII instead of using the locale-dependent isalnum. Bytes from
// 0x80 up match no range or case and reach the default, so they are escaped.
bool keptAsIs(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case ' ':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '~': return true;
    default: return false;
    }
}

// Whole seconds since the Unix epoch. The engine's wall clock is preferred, so the time stamp
// follows it; without a current engine the system clock answers.
std::int64_t utcNowSeconds() {
    if (auto* engine = engine::Engine::current()) return engine->wallClock().nowSeconds();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A missing member and one that is not a string both read as empty: a numeric prdId of 7 gives "",
// not "7".
std::string textMember(const nlohmann::ordered_json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string HeaderUtils::UrlEncode(std::string_view text) {
    // The web-form escape of one character writes a space as "+", which is a
    // single character and so is replaced by the character itself: a space
    // stays a space. Every byte of a multi-byte character is escaped, which is
    // the same as escaping byte by byte.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the unsigned cast a byte such as 0xE4 could be negative and index before the
        // start of kHex. Example: "=" is 0x3D, so the two halves 3 and D give "%3D".
        auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string HeaderUtils::ToMD5(std::string_view text) {
    std::string escaped = UrlEncode(text);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A digest of 16 bytes gives the 32 hex digits reserved below. On failure the caller gets an
    // empty string.
    if (EVP_Digest(escaped.data(), escaped.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16) {
        engine::Log::error("HeaderUtils: the MD5 digest failed");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0x0F]);
    }
    return out;
}

std::optional<std::string> HeaderUtils::SignHeader(std::string_view header, std::int64_t timestamp,
                                                   std::string_view key) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is caught by the next check.
    auto json = nlohmann::ordered_json::parse(header.begin(), header.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    // One string serves both the signing text and the "timestamp" member, so the two cannot
    // differ. The member is therefore a JSON string, not a number.
    std::string t = std::to_string(timestamp);
    std::string signing = "prdId=" + textMember(json, "prdId") + "&deviceId=" + textMember(json, "deviceId") +
                          "&timestamp=" + t + "&key=" + std::string(key);
    json["timestamp"] = t;
    json["signature"] = ToMD5(signing);
    // Compact output. The replace handler substitutes invalid UTF-8, where the default handler
    // would throw.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void HeaderUtils::ChangeHeader() {
    if (FrameConst::AdHeader.empty()) return;
    // Signing reads only prdId and deviceId from the held header and overwrites the earlier time
    // stamp and signature, so repeated calls do not pile up members.
    auto signed_ = SignHeader(FrameConst::AdHeader, utcNowSeconds(), FrameConst::Settings().signingKey);
    if (!signed_) {
        engine::Log::warning("HeaderUtils: the request header is not a JSON object; it was not re-signed");
        return;
    }
    FrameConst::AdHeader = std::move(*signed_);
}

}  // namespace catmerge
