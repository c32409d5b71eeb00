// SPDX-License-Identifier: MIT
// A fast PNG writer for screen pictures.
//
// A screen picture is mostly flat colour, so a simple encoding does well and
// costs little: each row is filtered "up" when it repeats the row above (it
// becomes zeros) and "sub" otherwise (flat runs become zeros), and the
// filtered bytes go into one deflate block with the fixed codes, runs of a
// repeated byte as matches at distance 1. A 1080 x 1920 screen encodes in a
// few milliseconds, where a general-purpose compressor at its default level
// takes over a hundred. Any PNG reader reads the result (8-bit RGB, no
// interlace).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

// Pixels are 0x??RRGGBB words (the top byte is ignored), `strideBytes` apart
// from one row to the next.
std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height, int strideBytes);

}  // namespace engine::render
