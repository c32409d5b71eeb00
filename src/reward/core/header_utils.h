// SPDX-License-Identifier: MIT
// HeaderUtils: re-signs the request header (FrameConst::AdHeader) with a fresh
// time stamp.
//
// The signature is MD5(UrlEncode("prdId=" P "&deviceId=" D "&timestamp=" T
// "&key=" K)) in lower-case hex, K being the signing key setting
// (FrameConst::Settings().signingKey) that the back end holds too. The escape
// keeps ASCII letters, digits, the space and ( ) * - . _ ~ and writes every other
// byte of the UTF-8 text as %XX with upper-case digits, so the "=" and "&" of the
// signing text are escaped before digesting.
//
// Neither the key nor the signing text is ever logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace catmerge {

class HeaderUtils {
public:
    // Re-signs AdHeader in place with the wall clock's current UTC second.
    // Nothing happens while no header is held. A header that is not a JSON
    // object is left unchanged (with a warning that does not show it).
    static void ChangeHeader();

    // The signed form of `header` at Unix second `timestamp` with `key`: the
    // members stay in order, "timestamp" and "signature" are set in place or
    // appended. nullopt when the header is not a JSON object.
    static std::optional<std::string> SignHeader(std::string_view header, std::int64_t timestamp, std::string_view key);

    static std::string ToMD5(std::string_view text);
    static std::string UrlEncode(std::string_view text);
};

}  // namespace catmerge
