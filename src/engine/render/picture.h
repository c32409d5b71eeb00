// SPDX-License-Identifier: MIT
// Pictures of the screen: both UI toolkits drawn with cairo into an image of
// Engine::screen() pixels, saved as PNG.
//
// What is drawn, in the stacking order of screen.h (retained-mode UI, then the
// component UI's canvases): filled and outlined shapes (graphs, plain images of
// the component UI), texts in their size, colour, style and alignment (Pango:
// shaped with HarfBuzz, DejaVu Sans first and any installed font that has the
// glyphs it lacks, so every script the game offers draws), and pictures as placeholders: an
// outlined box with the picture's name, since no picture files exist here.
// Writable textures (raw images, sprites made from one) show their pixels.
// Alpha multiplies down the tree, grayed objects are drawn in gray, clipping
// containers and masks clip. The background is the main camera's background
// colour, or black.
//
// Texts are measured with the real font when drawn, so a line may come out a
// little wider or narrower than the toolkits' own estimates; alignment is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "engine/math.h"
#include "engine/render/screen.h"
#include "engine/result.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine::render {

// An RGB picture (no alpha) kept in memory.
class Picture {
public:
    Picture(Picture&&) noexcept;
    Picture& operator=(Picture&&) noexcept;
    ~Picture();

    // A black picture; fails for sizes outside 1..16384 or when memory runs out.
    static Result<Picture> create(int width, int height);
    // Reads a PNG file (any PNG cairo reads; alpha is dropped).
    static Result<Picture> load(const std::filesystem::path& file);

    int width() const;
    int height() const;
    // 0xRRGGBB; 0 outside the picture.
    std::uint32_t pixel(int x, int y) const;
    Status writePng(const std::filesystem::path& file) const;

    cairo_surface_t* surface() const { return m_surface; }

private:
    explicit Picture(cairo_surface_t* surface) : m_surface(surface) {}
    cairo_surface_t* m_surface = nullptr;
};

// What a drawing met.
struct RenderStats {
    // Characters no installed font could show (drawn as boxes).
    int unknownGlyphs = 0;
};

// The whole screen, or only the tree under `only` (drawn where it is on the
// screen, on the background).
Result<Picture> renderScreen(const UiScreen& screen, const UiNode* only = nullptr, RenderStats* stats = nullptr);

// renderScreen, then writePng.
Status saveScreenshot(const UiScreen& screen, const std::filesystem::path& file, const UiNode* only = nullptr);

}  // namespace engine::render
