// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>

#include <cairo.h>

#include "engine/render/picture.h"
#include "engine/render/png.h"
#include "render_fixture.h"

namespace rendertest {
namespace {

using ::testing::HasSubstr;

class PictureTest : public RenderTest {
protected:
    // A constructor cannot use gtest's fatal assertions, so a failed mkdtemp just leaves dir empty
    // for a test to check. mkdtemp writes the final name into templ itself, hence the copy into
    // dir only after it succeeds.
    PictureTest() {
        std::string templ = (std::filesystem::temp_directory_path() / "render-test-XXXXXX").string();
        if (::mkdtemp(templ.data())) dir = templ;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~PictureTest() override {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }

    // Pixels of a region that differ from the background.
    static int inked(const render::Picture& pic, Rect r, std::uint32_t background = 0) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x)
                n += pic.pixel(x, y) != background;
        return n;
    }

    std::filesystem::path dir;
};

TEST_F(PictureTest, ScreenshotDecodesToTheScreenWithItsColours) {
    ASSERT_FALSE(dir.empty());
    guiRect("red", nullptr, {10, 10, 100, 50}, {1, 0, 0, 1});
    guiRect("half", nullptr, {200, 10, 100, 50}, {0, 0, 1, 1})->setAlpha(0.5f);
    guiRect("gray", nullptr, {10, 100, 100, 50}, {1, 0, 0, 1})->setGrayed(true);
    // The panel ends at x 250 while its child is 100 wide and would reach 300, so a probe at x 270
    // tells whether the overflow is cut.
    gui::GComponent* clip = guiPanel("clip", nullptr, {200, 100, 50, 50});
    clip->setOverflow(gui::OverflowType::Hidden);
    guiRect("clipped", clip, {0, 0, 100, 50}, {0, 1, 0, 1});
    // The reward view's canvas draws over the game's UI.
    GameObject* c = canvas("Reward");
    // The image covers x 60 to 159 and y 30 to 129, overlapping the lower right of "red", which
    // ends at x 109 and y 59. Probes on either side of these edges catch a shift of one pixel.
    uguiImage("green", c, {60, 30, 100, 100}, {0, 1, 0, 1});
    uguiImage("faded", c, {10, 300, 50, 50}, {1, 1, 1, 1});
    // A group alpha of 1 must leave colours untouched, so "faded" is still expected to be pure
    // white.
    c->AddComponent<ugui::CanvasGroup>()->setAlpha(1);

    const auto file = dir / "shot.png";
    ASSERT_TRUE(render::saveScreenshot(screen(), file));
    auto pic = render::Picture::load(file);
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_EQ(pic->width(), kWidth);
    EXPECT_EQ(pic->height(), kHeight);

    // Colours are 0xRRGGBB and compared exactly. Half of 255 rounds to 0x80 for the blue over
    // black; grayed red is its luma, 255 * 0.299 = 76 = 0x4C.
    struct Probe {
        int x, y;
        std::uint32_t rgb;
        const char* what;
    } probes[] = {
        {20, 20, 0xFF0000, "a gui rectangle"},
        {5, 5, 0x000000, "the background"},
        {59, 59, 0xFF0000, "the rectangle's last pixel left of the image"},
        {100, 40, 0x00FF00, "the canvas image over the rectangle"},
        {100, 20, 0xFF0000, "the rectangle above the image"},
        {250, 30, 0x000080, "half alpha over black"},
        {20, 120, 0x4C4C4C, "grayed red"},
        {220, 120, 0x00FF00, "inside the clipping panel"},
        {270, 120, 0x000000, "clipped off"},
        {30, 320, 0xFFFFFF, "a white image"},
        {160, 200, 0x000000, "below the canvas image"},
    };
    for (const auto& p : probes) EXPECT_EQ(pic->pixel(p.x, p.y), p.rgb) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(PictureTest, TextsAndPlaceholdersPutInkInTheirBoxesOnly) {
    auto* text = gui::make<gui::GTextField>();
    text->setText("Hello");
    text->setFontSize(40);
    text->setColor({1, 1, 1, 1});
    text->setPosition(20, 20);
    stage.root()->addChild(text);
    auto* image = gui::make<gui::GImage>();
    image->setURL("ui://Main/coin");
    image->setSize(120, 60);
    image->setPosition(20, 200);
    stage.root()->addChild(image);
    GameObject* c = canvas("Reward");
    GameObject* label = uguiRect("Label", c, {20, 400, 300, 60});
    auto* t = label->AddComponent<ugui::Text>();
    t->setText("Cash out");
    t->fontSize = 30;
    t->setColor({1, 1, 0, 1});
    t->alignment = ugui::TextAnchor::MiddleCenter;

    auto pic = render::renderScreen(screen());
    ASSERT_TRUE(pic) << pic.error();
    // The box comes from the text itself, as its size depends on the font's metrics.
    const Rect textBox = text->globalBounds();
    EXPECT_GT(inked(pic.value(), textBox), 100) << "the text is drawn";
    // This strip starts 40 units right of the box and must hold no stray ink.
    EXPECT_EQ(inked(pic.value(), {textBox.x + textBox.width + 40, textBox.y, 60, textBox.height}), 0);
    // The border of a 120 by 60 box is 356 pixels, so an outline one pixel wide would pass the
    // limit by itself.
    EXPECT_GT(inked(pic.value(), {20, 200, 120, 60}), 300) << "the picture's outlined box and name";
    // The low byte is blue and the shifted one red; equal values mean the outline has no tint
    // between these two.
    EXPECT_EQ(pic->pixel(21, 201) & 0xFF, pic->pixel(21, 201) >> 16) << "a white picture's outline is gray";
    // Only pixels of the full colour count. Antialiased glyph edges blend into the black and are
    // left out, so the limit is low.
    const int yellow = [&] {
        int n = 0;
        for (int y = 400; y < 460; ++y)
            for (int x = 20; x < 320; ++x) n += pic->pixel(x, y) == 0xFFFF00;
        return n;
    }();
    EXPECT_GT(yellow, 50) << "the canvas text in its colour";
    EXPECT_EQ(inked(pic.value(), {20, 400, 60, 60}), 0) << "centred: the left of the box stays empty";
}

TEST_F(PictureTest, ATreeAloneAndTexturesAndBadFiles) {
    gui::GComponent* panel = guiPanel("Panel", nullptr, {0, 0, 100, 100});
    guiRect("inside", panel, {0, 0, 50, 50}, {1, 0, 0, 1});
    guiRect("outside", nullptr, {200, 0, 50, 50}, {0, 0, 1, 1});
    GameObject* c = canvas("Reward");
    // Row 0 of a texture is its bottom row, while screen y counts down. Stretched to 100 by 100,
    // each texel fills about 50 by 50, and the probes below sit near the outer corners, away from
    // the border between texels.
    auto tex = std::make_shared<ugui::Texture2D>(2, 2);
    tex->SetPixel(0, 0, {1, 0, 0, 1});  // bottom-left
    tex->SetPixel(1, 1, {0, 0, 1, 1});  // top-right
    tex->Apply();
    uguiRect("Qr", c, {0, 300, 100, 100})->AddComponent<ugui::RawImage>()->setTexture(tex);

    auto s = screen();
    // renderScreen takes the subtree as a pointer, so the node is kept in a local that outlives
    // the call. Without that pointer the whole screen is drawn.
    const auto panelNode = s.find("gui:Panel").value();
    auto only = render::renderScreen(s, &panelNode);
    ASSERT_TRUE(only);
    EXPECT_EQ(only->pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(only->pixel(210, 10), 0u) << "not part of the tree";
    EXPECT_EQ(only->pixel(10, 350), 0u) << "the canvas is not part of it either";

    auto all = render::renderScreen(s);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->pixel(10, 390), 0xFF0000u) << "the texture's bottom row is at the bottom";
    EXPECT_EQ(all->pixel(90, 310), 0x0000FFu);

    // Failures come back as a value whose error names the path, not as an exception.
    auto bad = all->writePng(dir / "no-such-folder" / "shot.png");
    ASSERT_FALSE(bad);
    EXPECT_THAT(bad.error(), HasSubstr("no-such-folder"));
    auto missing = render::Picture::load(dir / "missing.png");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), HasSubstr("missing.png"));
    // An empty width and one far too large are both refused when the picture is created.
    EXPECT_FALSE(render::Picture::create(0, 10));
    EXPECT_FALSE(render::Picture::create(20000, 10));
}

TEST_F(PictureTest, TextThatIsNotUtf8StillDraws) {
    auto* text = gui::make<gui::GTextField>();
    // 0xC3 opens a two-byte sequence that 0x28 cannot continue, 0xFF never occurs in UTF-8, and
    // 0x01 is a control character.
    text->setText(std::string("bad \xC3\x28 \xFF bytes \x01"));
    text->setColor({1, 1, 1, 1});
    stage.root()->addChild(text);
    // A cairo context that has met an error ignores later drawing. This rectangle is added after
    // the text, so its colour shows whether the context survived.
    guiRect("after", nullptr, {300, 500, 20, 20}, {0, 1, 0, 1});
    auto pic = render::renderScreen(screen());
    ASSERT_TRUE(pic) << pic.error();
    EXPECT_EQ(pic->pixel(310, 510), 0x00FF00u) << "drawing went on after the text";
}

TEST_F(PictureTest, ScriptsDrawThroughFallbackFontsAndMissingGlyphsAreCounted) {
    const struct {
        const char* text;
        bool drawable;
    } cases[] = {
        {"Not enough coins", true},
        {"\xE0\xA4\xAA\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAF\xE0\xA4\xBE\xE0\xA4\xAA\xE0\xA5\x8D\xE0\xA4\xA4",
         true},                                                                              // Devanagari
        {"\xE0\xB9\x80\xE0\xB8\xAB\xE0\xB8\xA3\xE0\xB8\xB5\xE0\xB8\xA2\xE0\xB8\x8D", true},  // Thai
        {"\xD0\x9D\xD0\xB5\xD1\x82 \xE1\xBB\x87", true},                                     // Cyrillic, Vietnamese
        {"\xF4\x8F\xBF\xBD", false},  // a private-use code point no font has
    };
    auto* text = gui::make<gui::GTextField>();
    text->setColor({1, 1, 1, 1});
    text->setSize(600, 60);
    stage.root()->addChild(text);
    for (const auto& c : cases) {
        text->setText(c.text);
        // Fresh stats for each case keep one text's missing glyphs out of the next count. The
        // picture itself must succeed even when a glyph is missing.
        render::RenderStats stats;
        auto pic = render::renderScreen(screen(), nullptr, &stats);
        ASSERT_TRUE(pic) << pic.error();
        if (c.drawable)
            EXPECT_EQ(stats.unknownGlyphs, 0) << c.text;
        else
            EXPECT_GT(stats.unknownGlyphs, 0) << c.text;
    }
}

TEST_F(PictureTest, PngWriterKeepsEveryPixel) {
    ASSERT_FALSE(dir.empty());
    // The fixed seed makes a failing noise picture come out the same on each run.
    std::mt19937 rng(7);
    // The patterns strain different parts of a compressor. Noise hardly shrinks; a flat row of 700
    // pixels is 2100 bytes of colour, far over deflate's longest match of 258; stripes flip every
    // 8 rows, so rows 0 to 7 are equal. In the last case the run of 0x07 bytes goes on into pixel
    // 45 and breaks in the middle of it.
    struct Case {
        const char* what;
        int w, h;
        std::uint32_t (*pixel)(int x, int y, std::mt19937& rng);
    } cases[] = {
        {"noise", 37, 23, [](int, int, std::mt19937& r) { return static_cast<std::uint32_t>(r()) & 0xFFFFFF; }},
        {"flat, runs longer than a match", 700, 3, [](int, int, std::mt19937&) { return 0x123456u; }},
        {"stripes and repeated rows", 64, 40,
         [](int x, int y, std::mt19937&) { return (x / 5 + y / 8) % 2 ? 0xFFFFFFu : 0u; }},
        {"one column", 1, 300, [](int, int y, std::mt19937&) { return static_cast<std::uint32_t>(y * 0x010203); }},
        {"bytes that repeat across pixels", 90, 2,
         [](int x, int, std::mt19937&) { return x < 45 ? 0x070707u : 0x070708u; }},
    };
    for (const auto& c : cases) {
        auto pic = render::Picture::create(c.w, c.h);
        ASSERT_TRUE(pic);
        cairo_surface_t* s = pic->surface();
        // Cairo requires a flush before its pixels are touched directly and a mark_dirty
        // afterwards, so that it neither holds back drawing nor relies on stale content.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        // The stride is in bytes and may exceed 4 * width, so the row offset is added to the byte
        // pointer before the cast to 32-bit pixels.
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) reinterpret_cast<std::uint32_t*>(data + y * stride)[x] = c.pixel(x, y, rng);
        cairo_surface_mark_dirty(s);
        const auto file = dir / "case.png";
        ASSERT_TRUE(pic->writePng(file)) << c.what;
        auto back = render::Picture::load(file);
        ASSERT_TRUE(back) << c.what << ": " << back.error();
        ASSERT_EQ(back->width(), c.w);
        ASSERT_EQ(back->height(), c.h);
        // Mismatches are summed so that a broken picture gives one failure, not thousands. The
        // comparison reads pic again instead of calling c.pixel, since the generator has moved on
        // and would return other noise.
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) wrong += back->pixel(x, y) != pic->pixel(x, y);
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

}  // namespace
}  // namespace rendertest
