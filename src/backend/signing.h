// SPDX-License-Identifier: MIT
// Digests and signatures the back end checks.
//
// The request header of the reward services is signed by the client with
//   MD5(escape("prdId=" P "&deviceId=" D "&timestamp=" T "&key=" K))
// where escape() is a per-character form escaping (letters, digits, the space and
// "()*-._~" stay; everything else becomes %XX per UTF-8 byte, upper-case digits).
// The equals signs and ampersands are escaped before digesting, so the server must
// digest the same escaped text.
//
// The partner's real-time ad request is signed with HMAC-SHA256 over the API name
// followed by key+value of every non-empty pair sorted by key (byte order), written
// as 64 upper-case hexadecimal digits.
//
// Comparisons of signatures run in constant time. Nothing here logs, and nothing in
// the back end logs a key, a signature or an Authorization header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

std::string signatureEscape(std::string_view text);
std::string md5Hex(std::string_view bytes);
std::string hmacSha256HexUpper(std::string_view key, std::string_view message);

std::string headerSignature(std::string_view prdId, std::string_view deviceId, std::string_view timestamp,
                            std::string_view key);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// `params` must not hold the "sign" pair itself.
std::string partnerSignature(const QueryPairs& params, std::string_view secret, std::string_view apiName);

bool constantTimeEquals(std::string_view a, std::string_view b);

// Cryptographically random bytes as lower-case hexadecimal (2 digits per byte).
std::string randomHex(std::size_t bytes);

// A uniform random number in [0, bound) from the same source (0 for a bound of 0).
std::uint64_t randomBelow(std::uint64_t bound);

}  // namespace backend
