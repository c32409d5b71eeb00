// SPDX-License-Identifier: MIT
#include "shell/signing.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace shell {
namespace {

// The two cases are not interchangeable: escapes are part of the digested text, so "%3d" in place
// of "%3D" would change the signature, while digests and random bytes are written in lower case.
constexpr char kHex[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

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

std::string hex(const unsigned char* bytes, std::size_t n) {
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

// Looks the member up without inserting it; a missing member or one of another type, such as the
// number 7, gives empty text instead of throwing.
std::string memberText(const nlohmann::ordered_json& header, const char* name) {
    auto it = header.find(name);
    return it != header.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string formEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Plain char may be signed, so a UTF-8 byte such as 0xC3 could be negative and index
        // before the digit table; as unsigned it gives "%C3".
        auto c = static_cast<unsigned char>(ch);
        if (keptAsIs(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHexUpper[c >> 4];
            out += kHexUpper[c & 0xF];
        }
    }
    return out;
}

std::string md5Hex(std::string_view bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1)
        throw std::runtime_error("MD5 digest failed");
    // Only the bytes the digest filled are used: 16 for MD5, hence 32 digits, though the buffer
    // has room for the longest digest.
    return hex(digest.data(), length);
}

std::string headerSignature(std::string_view prdId, std::string_view deviceId, std::string_view timestamp,
                            std::string_view key) {
    std::string text = "prdId=";
    text.append(prdId).append("&deviceId=").append(deviceId).append("&timestamp=").append(timestamp);
    text.append("&key=").append(key);
    // Escapes the joined text, not each value, so "prdId=7&deviceId=" is digested as
    // "prdId%3D7%26deviceId%3D".
    return md5Hex(formEscape(text));
}

void signHeader(nlohmann::ordered_json& header, std::string_view key, std::int64_t unixSeconds) {
    // The same text is signed and stored, so the header always carries the timestamp its signature
    // covers.
    const std::string timestamp = std::to_string(unixSeconds);
    const std::string signature =
        headerSignature(memberText(header, "prdId"), memberText(header, "deviceId"), timestamp, key);
    header["timestamp"] = timestamp;
    header["signature"] = signature;
}

std::string randomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    // Zero bytes skips the generator and returns empty text; a failed draw throws rather than
    // returning the zero-filled buffer.
    if (bytes && RAND_bytes(buf.data(), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no random bytes available");
    return hex(buf.data(), buf.size());
}

}  // namespace shell
