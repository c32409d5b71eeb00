// SPDX-License-Identifier: MIT
#include "engine/render/png.h"

#include <array>
#include <cstring>

namespace engine::render {

namespace {

constexpr int kMaxMatch = 258;

std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[n] = c;
    }
    return t;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = makeCrcTable();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t adler32(const std::uint8_t* data, std::size_t n) {
    constexpr std::uint32_t kMod = 65521;
    std::uint32_t a = 1, b = 0;
    while (n > 0) {
        // The largest block whose sums cannot overflow 32 bits before the modulo.
        const std::size_t block = n < 5552 ? n : 5552;
        for (std::size_t i = 0; i < block; ++i) {
            a += data[i];
            b += a;
        }
        a %= kMod;
        b %= kMod;
        data += block;
        n -= block;
    }
    return (b << 16) | a;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(out.data() + start, out.size() - start));
}

// Deflate writes bits from the least significant end; Huffman codes go in
// with their first bit first, hence reversed.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : m_out(out) {}
    void put(std::uint32_t bits, int count) {
        m_acc |= static_cast<std::uint64_t>(bits) << m_count;
        m_count += count;
        if (m_count >= 32) {
            for (int i = 0; i < 4; ++i) m_out.push_back(static_cast<std::uint8_t>(m_acc >> (8 * i)));
            m_acc >>= 32;
            m_count -= 32;
        }
    }
    void flush() {
        while (m_count > 0) {
            m_out.push_back(static_cast<std::uint8_t>(m_acc));
            m_acc >>= 8;
            m_count -= 8;
        }
        m_acc = 0;
        m_count = 0;
    }

private:
    std::vector<std::uint8_t>& m_out;
    std::uint64_t m_acc = 0;
    int m_count = 0;
};

std::uint32_t reverse(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

struct Code {
    std::uint32_t bits = 0;
    int length = 0;
};

// The fixed literal/length codes.
std::array<Code, 288> makeFixedCodes() {
    std::array<Code, 288> t{};
    for (int s = 0; s < 288; ++s) {
        std::uint32_t code;
        int len;
        if (s < 144)
            code = 0x30 + s, len = 8;
        else if (s < 256)
            code = 0x190 + (s - 144), len = 9;
        else if (s < 280)
            code = s - 256, len = 7;
        else
            code = 0xC0 + (s - 280), len = 8;
        t[static_cast<std::size_t>(s)] = {reverse(code, len), len};
    }
    return t;
}

// A match length as its code and extra bits, all in one word (code bits first).
struct LengthCode {
    std::uint32_t bits = 0;
    int length = 0;
};

std::array<LengthCode, kMaxMatch + 1> makeLengthCodes(const std::array<Code, 288>& fixed) {
    static constexpr int base[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr int extra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    std::array<LengthCode, kMaxMatch + 1> t{};
    for (int len = 3; len <= kMaxMatch; ++len) {
        int i = 28;
        while (base[i] > len) --i;
        const Code& c = fixed[static_cast<std::size_t>(257 + i)];
        const std::uint32_t extraValue = static_cast<std::uint32_t>(len - base[i]);
        // Distance 1 is distance code 0: five zero bits, no extra bits.
        t[static_cast<std::size_t>(len)] = {c.bits | (extraValue << c.length), c.length + extra[i] + 5};
    }
    return t;
}

void deflateFixed(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out) {
    static const auto fixed = makeFixedCodes();
    static const auto lengths = makeLengthCodes(fixed);
    BitWriter bits(out);
    bits.put(1, 1);  // final block
    bits.put(1, 2);  // fixed codes
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = data[i];
        bits.put(fixed[b].bits, fixed[b].length);
        ++i;
        // The bytes that repeat it, copied from one byte back.
        while (i < n && data[i] == b) {
            std::size_t run = 1;
            while (i + run < n && run < kMaxMatch && data[i + run] == b) ++run;
            if (run < 3) {
                for (std::size_t k = 0; k < run; ++k) bits.put(fixed[b].bits, fixed[b].length);
            } else {
                const LengthCode& lc = lengths[run];
                bits.put(lc.bits, lc.length);
            }
            i += run;
        }
    }
    bits.put(fixed[256].bits, fixed[256].length);
    bits.flush();
}

}  // namespace

std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height, int strideBytes) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    std::vector<std::uint8_t> raw((rowBytes + 1) * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> prev(rowBytes), cur(rowBytes);
    const auto* base = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(y) * strideBytes);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = src[x];
            cur[3 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(p >> 16);
            cur[3 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(p >> 8);
            cur[3 * static_cast<std::size_t>(x) + 2] = static_cast<std::uint8_t>(p);
        }
        std::uint8_t* row = raw.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
        if (y > 0 && std::memcmp(cur.data(), prev.data(), rowBytes) == 0) {
            row[0] = 2;  // up: all zeros
            std::memset(row + 1, 0, rowBytes);
        } else {
            row[0] = 1;  // sub: the difference from the pixel to the left
            for (std::size_t k = 0; k < rowBytes; ++k)
                row[1 + k] = static_cast<std::uint8_t>(cur[k] - (k >= 3 ? cur[k - 3] : 0));
        }
        std::swap(prev, cur);
    }

    std::vector<std::uint8_t> z = {0x78, 0x01};
    z.reserve(raw.size() / 8 + 64);
    deflateFixed(raw.data(), raw.size(), z);
    putBigEndian(z, adler32(raw.data(), raw.size()));

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

}  // namespace engine::render
