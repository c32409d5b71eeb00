// SPDX-License-Identifier: MIT
// The signed request header, as the app shell hands it to the game.
//
// The header is a JSON object whose "signature" is
//   MD5(escape("prdId=" P "&deviceId=" D "&timestamp=" T "&key=" K))
// in 32 lower-case hexadecimal digits. escape() keeps ASCII letters, digits, the
// space and "()*-._~" and writes every other byte of the UTF-8 text as %XX with
// upper-case digits, so the equals signs and ampersands of the text are escaped
// before digesting. The back end digests the same escaped form.
//
// The key takes part in the digest only; nothing here logs.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace shell {

std::string formEscape(std::string_view text);
std::string md5Hex(std::string_view bytes);
std::string headerSignature(std::string_view prdId, std::string_view deviceId, std::string_view timestamp,
                            std::string_view key);

// Sets "timestamp" (Unix seconds as decimal text) and "signature" on `header`:
// members already present keep their place, new ones go to the end. "prdId" and
// "deviceId" that are not texts sign as empty text.
void signHeader(nlohmann::ordered_json& header, std::string_view key, std::int64_t unixSeconds);

// Random bytes as lower-case hexadecimal, two digits per byte.
std::string randomHex(std::size_t bytes);

}  // namespace shell
