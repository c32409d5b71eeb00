// SPDX-License-Identifier: MIT
// The PNG writer of screen pictures: libpng at its fastest settings
// (compression level 1, no row filters). A screen picture is mostly flat
// colour, which that packs to about half of what a simple run-length encoder
// did, in about the same time (docs/benchmarks.md). 8-bit RGB, no interlace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::render {

// Pixels are 0x??RRGGBB words (the top byte is ignored), `strideBytes` apart
// from one row to the next.
std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, int width, int height, int strideBytes);

}  // namespace engine::render
