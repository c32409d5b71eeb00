// SPDX-License-Identifier: MIT
#include "backend/signing.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace backend {
namespace {

// Computes the digests behind request signatures and draws random values, all through OpenSSL.
// headerSignature joins its fields, escapes the whole text and takes an MD5, while
// partnerSignature sorts and joins pairs and takes an HMAC. Both end in toHex, whose digit table
// fixes the letter case a later comparison sees. The functions share no state, and a failing
// OpenSSL call throws std::runtime_error.
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

std::string toHex(const unsigned char* bytes, std::size_t size, const char* digits) {
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0f]);
    }
    return out;
}

bool staysUnescaped(unsigned char c) {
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

}  // namespace

std::string signatureEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    // Reading bytes as unsigned char keeps c >> 4 within 0 to 15; a signed byte from 0x80 up would
    // be negative and index before the digit table. Byte 0xC3 becomes %C3.
    for (unsigned char c : text) {
        if (staysUnescaped(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kUpperHex[c >> 4]);
            out.push_back(kUpperHex[c & 0x0f]);
        }
    }
    return out;
}

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("MD5 digest failed");
    }
    return toHex(digest, size, kLowerHex);
}

std::string hmacSha256HexUpper(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &size) == nullptr) {
        throw std::runtime_error("HMAC-SHA256 failed");
    }
    return toHex(digest, size, kUpperHex);
}

std::string headerSignature(std::string_view prdId, std::string_view deviceId, std::string_view timestamp,
                            std::string_view key) {
    std::string text;
    text.reserve(48 + prdId.size() + deviceId.size() + timestamp.size() + key.size());
    text.append("prdId=").append(prdId);
    text.append("&deviceId=").append(deviceId);
    text.append("&timestamp=").append(timestamp);
    text.append("&key=").append(key);
    return md5Hex(signatureEscape(text));
}

std::string partnerSignature(const QueryPairs& params, std::string_view secret, std::string_view apiName) {
    std::vector<const std::pair<std::string, std::string>*> sorted;
    sorted.reserve(params.size());
    for (const auto& p : params) sorted.push_back(&p);
    // Only pointers are sorted, so the caller's pairs stay in place. The stable sort keeps pairs
    // with equal keys in their given order, which fixes the signed text when a key repeats.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text(apiName);
    for (const auto* p : sorted) {
        // With the API name x, the pairs b=2, a=1 and an empty c give the text xa1b2.
        if (p->first.empty() || p->second.empty()) continue;
        text.append(p->first).append(p->second);
    }
    return hmacSha256HexUpper(secret, text);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths must be
    // turned away first.
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    if (bytes > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("random source failed");
    }
    return toHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), kLowerHex);
}

std::uint64_t randomBelow(std::uint64_t bound) {
    if (bound == 0) return 0;
    // Rejection keeps every value equally likely: draws at or above the largest
    // multiple of `bound` are thrown away.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value = 0;
    // For a bound of 10, UINT64_MAX % 10 is 5, so the limit ends in 610 and the six values from
    // there up are drawn again. The limit lies above half the range, so fewer than two draws are
    // needed on average.
    do {
        if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1)
            throw std::runtime_error("random source failed");
    } while (value >= limit);
    return value % bound;
}

}  // namespace backend
