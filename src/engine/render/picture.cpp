// SPDX-License-Identifier: MIT
#include "engine/render/picture.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/render/png.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"

namespace engine::render {

namespace {

constexpr int kMaxSide = 16384;
// Both limits hold together: 16384x4096 is exactly this many pixels and passes, while 16384x16384
// keeps to the side limit but is refused.
constexpr std::int64_t kMaxPixels = std::int64_t{8192} * 8192;
// The first choice; fontconfig falls back, glyph by glyph, to any installed font
// that has what it lacks (Devanagari, Thai, ...).
constexpr const char* kFontFamily = "DejaVu Sans";

// One font map for the process: fonts are found and loaded once.
PangoFontMap*& fontMapSlot() {
    // Handed out by reference so that releaseCaches can null the slot after dropping the map, and
    // fontMap() can fill it on first use.
    static PangoFontMap* map = nullptr;
    return map;
}

PangoFontMap* fontMap() {
    PangoFontMap*& map = fontMapSlot();
    if (!map) map = pango_cairo_font_map_new();
    return map;
}

// Measures of one font at one size, already divided by PANGO_SCALE and so in the units the text is
// drawn in.
struct FontExtents {
    double ascent = 0, descent = 0, height = 0;
};

struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
};

// Turns a toolkit colour into what cairo is given: the object's alpha is multiplied into the
// colour's own, a grayed object gets one weighted brightness in all three channels (pure red
// becomes 0.299 gray), and each channel ends within 0 to 1, with 0 for a value that is not finite.
Rgba look(Color c, float alpha, bool grayed) {
    Rgba out{c.r, c.g, c.b, static_cast<double>(c.a) * alpha};
    if (grayed) {
        const double l = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
        out.r = out.g = out.b = l;
    }
    auto clamp01 = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    return {clamp01(out.r), clamp01(out.g), clamp01(out.b), clamp01(out.a)};
}

// cairo refuses text that is not UTF-8 and then refuses to draw anything more.
std::string validUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        // The lead byte tells the length of the sequence; 0 marks a byte that cannot start one,
        // such as a stray continuation byte.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The length is checked against the end of the input first, and the loop below stops as
        // soon as `ok` is false, so a sequence cut off at the end is never read past the input.
        bool ok = len > 0 && i + len <= in.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (ok && len > 1) {
            // Overlong forms, surrogates and values past U+10FFFF are refused as well.
            std::uint32_t cp = c & (0x7F >> len);
            // Each continuation byte adds six bits. For E2 82 AC the lead leaves 2, the next byte
            // makes it 0x82 and the last 0x20AC.
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3F);
            // Indexed by sequence length: the smallest code point that needs that many bytes. C0
            // 80 decodes to 0, which is below 0x80, and is refused as overlong.
            static constexpr std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= minimum[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok && c < 0x20 && c != '\t') ok = false;  // control characters draw as nothing useful
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += c < 0x20 ? " " : "\xEF\xBF\xBD";
            // Only one byte is skipped after a refusal, so good text right behind a broken
            // sequence survives: E2 followed by the letter A gives one replacement character and
            // then the A. A surrogate encoded in three bytes gives three replacement characters.
            ++i;
        }
    }
    return out;
}

// A matrix that cannot be inverted puts the cairo context into an error state that stops all later
// drawing, so callers test here first and leave out the one item, for instance an object scaled to
// zero. Scales of 1e-6 on both axes already count as zero.
bool invertible(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.yx * m.xy;
    return std::isfinite(det) && std::abs(det) > 1e-12 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// Draws the items of both toolkits through one cairo context. The context and the screen are
// borrowed and must outlive the painter; the Pango objects and the texture copies are its own and
// go with it. Each item is drawn between a save and a restore, so its clip and matrix do not reach
// the next one. The text helpers share one current font, which useFont sets and advance, extents
// and showText read.
class Painter {
public:
    Painter(cairo_t* cr, const UiScreen& screen) : m_cr(cr), m_screen(screen) {}
    ~Painter() {
        if (m_desc) pango_font_description_free(m_desc);
        if (m_layout) g_object_unref(m_layout);
        if (m_context) g_object_unref(m_context);
        for (auto& [tex, s] : m_textures) cairo_surface_destroy(s.surface);
    }

    // Characters drawn with no font to show them (boxes), so far.
    int unknownGlyphs() const { return m_unknownGlyphs; }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Paints without a clip and so covers whatever is there, which is why it has to come before
    // the items. An alpha below 1 mixes with the black of a new surface.
    void background(Color c) {
        setSource(look(c, 1, false));
        cairo_paint(m_cr);
    }

    void gui(const gui::DrawItem& item) {
        gui::GObject* obj = item.object;
        if (!obj || item.alpha <= 0) return;
        const auto& w = item.world;
        cairo_matrix_t m;
        cairo_matrix_init(&m, w.a, w.b, w.c, w.d, w.tx, w.ty);
        if (!invertible(m)) return;
        cairo_save(m_cr);
        // The clip is given in screen pixels, so it must be set while the context still has its
        // untransformed matrix; after cairo_transform it would be moved and scaled with the
        // object.
        if (item.clip) clipDevice(*item.clip);
        cairo_transform(m_cr, &m);
        drawGuiObject(*obj, item.alpha, item.grayed);
        cairo_restore(m_cr);
    }

    void ugui(const ugui::DrawItem& item) {
        ugui::Graphic* g = item.graphic.get();
        if (!g || item.color.a <= 0) return;
        ugui::RectTransform* rt = g->rectTransform();
        if (!rt) return;
        const Vec2 size = rt->size();
        // Written as a negated comparison so that NaN is turned away too; both sizes are divisors
        // below.
        if (!(size.x > 0) || !(size.y > 0)) return;
        // Corners come bottom-left, top-left, top-right, bottom-right, y up.
        const Vec2 bl = m_screen.fromUgui(item.corners[0]);
        const Vec2 tl = m_screen.fromUgui(item.corners[1]);
        const Vec2 tr = m_screen.fromUgui(item.corners[2]);
        cairo_matrix_t m;
        // Maps a y-down box of the graphic's own size, with its origin at the top left, onto the
        // screen. With size 100x50, top left (10,20), top right (210,20) and bottom left (10,120),
        // both axes scale by 2 and the local corner (100,50) lands on (210,120). Rotation and skew
        // come along, as the axes are taken from the corners.
        cairo_matrix_init(&m, (tr.x - tl.x) / size.x, (tr.y - tl.y) / size.x, (bl.x - tl.x) / size.y,
                          (bl.y - tl.y) / size.y, tl.x, tl.y);
        if (!invertible(m)) return;
        cairo_save(m_cr);
        if (item.clip) {
            const Rect c = *item.clip;
            // The clip's y counts from the bottom, while cairo wants the top edge counted from the
            // top: on a screen 720 high, y 100 and height 50 give 720 - 150 = 570.
            clipDevice({c.x, static_cast<float>(m_screen.height()) - (c.y + c.height), c.width, c.height});
        }
        cairo_transform(m_cr, &m);
        drawGraphic(*g, size.x, size.y, item.color);
        cairo_restore(m_cr);
    }

private:
    void setSource(const Rgba& c) { cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a); }

    // Narrows the clip already in force and never widens it; the enclosing cairo_restore is what
    // undoes it. A negative side counts as 0, which hides everything.
    void clipDevice(const Rect& r) {
        cairo_rectangle(m_cr, r.x, r.y, std::max(0.0f, r.width), std::max(0.0f, r.height));
        cairo_clip(m_cr);
    }

    // Fonts are set up with the first text: a picture without one needs none.
    void setUpText() {
        if (m_layout) return;
        m_context = pango_font_map_create_context(fontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        // Advances scale with the size, as the toolkits' own layout expects.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        m_layout = pango_layout_new(m_context);
        m_desc = pango_font_description_from_string(kFontFamily);
    }

    // Makes this the current font for the measuring and drawing calls that follow, so it must be
    // called again whenever another run or size is up. The size is absolute, which keeps the
    // resolution of the font map out of it, and is held between 0.5 and 4096.
    void useFont(bool bold, bool italic, double size) {
        setUpText();
        pango_font_description_set_weight(m_desc, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(m_desc, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        m_size = std::clamp(size, 0.5, 4096.0);
        pango_font_description_set_absolute_size(m_desc, m_size * PANGO_SCALE);
        m_bold = bold;
        m_italic = italic;
        // The layout keeps its own copy of the description, so it has to be given again after each
        // change.
        pango_layout_set_font_description(m_layout, m_desc);
    }

    void setText(const std::string& text) {
        setUpText();
        pango_layout_set_text(m_layout, text.data(), static_cast<int>(text.size()));
    }

    // The text's advance at the current font, shaped (HarfBuzz) with fallback fonts.
    double advance(const std::string& text) {
        setText(text);
        PangoRectangle logical;
        // The logical extents are taken and not the ink ones, so that spaces count and the next
        // run starts where this one's advance ends.
        pango_layout_get_extents(m_layout, nullptr, &logical);
        return static_cast<double>(logical.width) / PANGO_SCALE;
    }

    // The current font's ascent, descent and line height.
    FontExtents extents() {
        setUpText();
        // Sizes are keyed in steps of 1/64: 12.5 becomes 800, and 12.51 shares that entry. The key
        // has to name everything useFont can change, or two fonts would share measures.
        const auto key = std::make_tuple(m_bold, m_italic, static_cast<int>(m_size * 64));
        auto it = m_metrics.find(key);
        if (it != m_metrics.end()) return it->second;
        PangoFontMetrics* metrics = pango_context_get_metrics(m_context, m_desc, nullptr);
        FontExtents fe;
        fe.ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
        fe.descent = static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
        fe.height = static_cast<double>(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
        // Pango reports a height of 0 when the font's line height is not known; ascent plus
        // descent stands in then, so that line steps do not collapse.
        if (!(fe.height > 0)) fe.height = fe.ascent + fe.descent;
        pango_font_metrics_unref(metrics);
        m_metrics.emplace(key, fe);
        return fe;
    }

    // Draws the text with its baseline at the current point.
    void showText(const std::string& text) {
        double x = 0, y = 0;
        cairo_get_current_point(m_cr, &x, &y);
        setText(text);
        m_unknownGlyphs += pango_layout_get_unknown_glyphs_count(m_layout);
        const double baseline = static_cast<double>(pango_layout_get_baseline(m_layout)) / PANGO_SCALE;
        // Pango draws a layout from its top left corner, so the point is raised by the baseline's
        // offset: for a baseline at y 100 that lies 15 below the layout's top, drawing starts at y
        // 85.
        cairo_move_to(m_cr, x, y - baseline);
        pango_cairo_show_layout(m_cr, m_layout);
        // Drops the path and with it the current point, so nothing is left over for a later fill
        // or stroke. Each call therefore needs a cairo_move_to of its own before it.
        cairo_new_path(m_cr);
    }

    // The inset serves outlines: a stroke is centred on its path, so insetting by half the line
    // width keeps it inside the box. A box smaller than its insets gets size 0.
    void rectPath(double w, double h, double inset = 0) {
        cairo_rectangle(m_cr, inset, inset, std::max(0.0, w - 2 * inset), std::max(0.0, h - 2 * inset));
    }

    // An outlined box with a name: what a picture looks like without its file.
    void placeholder(double w, double h, const Rgba& tint, const std::string& name) {
        if (!(w > 0) || !(h > 0)) return;
        cairo_save(m_cr);
        rectPath(w, h);
        cairo_clip(m_cr);
        cairo_set_source_rgba(m_cr, tint.r, tint.g, tint.b, tint.a * 0.25);
        cairo_paint(m_cr);
        // The outline is 2 wide at most and no more than a quarter of either side, so small boxes
        // keep an inside: 4x40 gets a line of 1.
        const double line = std::min({2.0, w / 4, h / 4});
        cairo_set_source_rgba(m_cr, tint.r * 0.6, tint.g * 0.6, tint.b * 0.6, tint.a);
        cairo_set_line_width(m_cr, line);
        rectPath(w, h, line / 2);
        cairo_stroke(m_cr);
        if (!name.empty()) {
            const std::string label = validUtf8(name);
            // The label takes 35% of the height up to 22: a box 40 high gives 14. Below 4, for
            // boxes under about 11.4 high, it is left out.
            double size = std::min(22.0, h * 0.35);
            if (size >= 4) {
                useFont(false, false, size);
                const double width = advance(label);
                // Advances grow in proportion to the size, so one division finds the fitting size:
                // a label 192 wide at size 14 in a box 100 wide becomes 14 * 96 / 192 = 7. The
                // size stops at 4, and a name still too long is cut by the clip set above.
                if (width > w - 4 && width > 0) size = std::max(4.0, size * (w - 4) / width);
                useFont(false, false, size);
                // Measured anew at the final size; the lower bound of 2 keeps the start of an
                // overlong name in view.
                const double x = std::max(2.0, (w - advance(label)) / 2);
                const FontExtents fe = extents();
                cairo_move_to(m_cr, x, (h - (fe.ascent + fe.descent)) / 2 + fe.ascent);
                showText(label);
            }
        }
        cairo_restore(m_cr);
    }

    // ---- retained-mode objects ----

    void drawGuiObject(gui::GObject& obj, float alpha, bool grayed) {
        const double w = obj.width(), h = obj.height();
        // The first type that matches decides, and an object that matches none of these draws
        // nothing itself.
        if (auto* graph = obj.as<gui::GGraph>()) {
            drawGraph(*graph, alpha, grayed);
        } else if (auto* image = obj.as<gui::GImage>()) {
            const auto* item = image->imageItem();
            placeholder(w, h, look(image->color(), alpha, grayed), item ? item->name : image->url());
        } else if (auto* loader = obj.as<gui::GLoader>()) {
            if (loader->component()) return;  // the walk draws the content
            std::string name = loader->contentName();
            if (name.empty()) {
                // Without a content name the label comes from the skeleton, then the content item,
                // then the url. A skeleton "cat" that plays "idle" is labelled "cat idle"; with no
                // animation the armature's name stands alone.
                if (auto* sk = loader->skeleton())
                    name = sk->animationName().empty() ? sk->armatureName()
                                                       : sk->armatureName() + " " + sk->animationName();
                else if (auto* item = loader->contentItem())
                    name = item->name;
                else
                    name = loader->url();
            }
            if (name.empty()) return;
            Rect r = loader->contentRect();
            // A loader with no usable content rectangle shows its placeholder over its full size.
            if (!(r.width > 0) || !(r.height > 0)) r = {0, 0, static_cast<float>(w), static_cast<float>(h)};
            cairo_save(m_cr);
            cairo_translate(m_cr, r.x, r.y);
            placeholder(r.width, r.height, look(loader->color(), alpha, grayed), name);
            cairo_restore(m_cr);
        } else if (auto* field = obj.as<gui::GTextField>()) {
            drawGuiText(*field, alpha, grayed);
        }
    }

    void drawGraph(const gui::GGraph& graph, float alpha, bool grayed) {
        const double w = graph.width(), h = graph.height();
        if (graph.shape() == gui::GraphShape::Empty || !(w > 0) || !(h > 0)) return;
        const bool ellipse = graph.shape() == gui::GraphShape::Ellipse;
        auto path = [&](double inset) {
            if (!ellipse) return rectPath(w, h, inset);
            const double rx = w / 2 - inset, ry = h / 2 - inset;
            // Nothing is left to outline when the line is as thick as the ellipse; returning here
            // also keeps a zero scale away from cairo.
            if (rx <= 0 || ry <= 0) return;
            cairo_save(m_cr);
            cairo_translate(m_cr, w / 2, h / 2);
            cairo_scale(m_cr, rx, ry);
            cairo_new_sub_path(m_cr);
            cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
            // The scale that turns the unit circle into an ellipse is undone before the stroke.
            // The path keeps its shape, but the pen would otherwise be stretched and the line
            // would vary in width.
            cairo_restore(m_cr);
        };
        path(0);
        setSource(look(graph.fillColor(), alpha, grayed));
        cairo_fill(m_cr);
        const double line = graph.lineSize();
        if (line > 0 && graph.lineColor().a > 0) {
            // The outline lies inside the shape: on an ellipse 100 wide, a line of 4 follows a
            // radius of 48 and covers 46 to 50.
            path(line / 2);
            cairo_set_line_width(m_cr, line);
            setSource(look(graph.lineColor(), alpha, grayed));
            cairo_stroke(m_cr);
        }
    }

    void drawGuiText(const gui::GTextField& field, float alpha, bool grayed) {
        if (auto* input = field.as<gui::GTextInput>(); input && input->showingPrompt()) {
            const auto& f = field.textFormat();
            useFont(f.bold, f.italic, f.size);
            const FontExtents fe = extents();
            setSource(look({0.6f, 0.6f, 0.6f, 1}, alpha, grayed));
            // The prompt is a single line from the left edge, with its ascent below the top edge
            // of the field; the field's own layout is not used for it.
            cairo_move_to(m_cr, 0, fe.ascent);
            showText(validUtf8(input->promptText()));
            return;
        }
        const auto& layout = field.layout();
        if (layout.runs.empty()) return;
        // A scale of 0 or less counts as none.
        const double shrink = field.shrinkScale() > 0 ? field.shrinkScale() : 1;
        const double top0 = layout.runs.front().rect.y;
        const double box = field.width();
        // A line at a time: measured with the real font, placed by the alignment.
        std::size_t i = 0;
        while (i < layout.runs.size()) {
            // Runs i up to j share one line number. The grouping relies on the runs of a line
            // standing next to each other in the layout.
            std::size_t j = i;
            while (j < layout.runs.size() && layout.runs[j].line == layout.runs[i].line) ++j;
            std::vector<std::string> texts;
            std::vector<double> widths;
            double total = 0, maxSize = 0;
            // First pass over the line: the whole width has to be known before alignment can place
            // the first run. The safe texts and their widths are kept for the drawing pass.
            for (std::size_t k = i; k < j; ++k) {
                const auto& run = layout.runs[k];
                texts.push_back(validUtf8(run.text));
                useFont(run.format.bold, run.format.italic, run.format.size * shrink);
                widths.push_back(advance(texts.back()));
                total += widths.back();
                maxSize = std::max(maxSize, static_cast<double>(run.format.size) * shrink);
            }
            const auto& first = layout.runs[i];
            double x = 0;
            // A line wider than the box sticks out equally on both sides: 250 in a box of 200
            // starts at -25. Left alignment keeps x at 0.
            if (field.align() == gui::AlignType::Center) x = (box - total) / 2;
            if (field.align() == gui::AlignType::Right) x = box - total;
            // Lines close up towards the first one: with the first line at 10, the next at 50 and
            // a shrink of 0.5, the next is drawn at 30.
            const double top = top0 + (first.rect.y - top0) * shrink;
            const double lineHeight = first.rect.height * shrink;
            useFont(false, false, maxSize);
            const FontExtents fe = extents();
            // One baseline for the whole line, taken from its largest size, so runs of mixed sizes
            // stand level. With top 0, line height 30, ascent 18 and descent 6, it is 3 + 18 = 21.
            const double baseline = top + (lineHeight - (fe.ascent + fe.descent)) / 2 + fe.ascent;
            for (std::size_t k = i; k < j; ++k) {
                const auto& run = layout.runs[k];
                const double w = widths[k - i];
                if (!texts[k - i].empty()) {
                    useFont(run.format.bold, run.format.italic, run.format.size * shrink);
                    setSource(look(run.format.color, alpha, grayed));
                    cairo_move_to(m_cr, x, baseline);
                    showText(texts[k - i]);
                    if (run.format.underline) {
                        // The underline grows with the text, a sixteenth of its size but at least
                        // 1: size 32 gives 2.
                        cairo_set_line_width(m_cr, std::max(1.0, run.format.size * shrink / 16));
                        cairo_move_to(m_cr, x, baseline + 2);
                        cairo_line_to(m_cr, x + w, baseline + 2);
                        cairo_stroke(m_cr);
                    }
                }
                x += w;
            }
            i = j;
        }
    }

    // ---- component UI graphics ----

    void drawGraphic(ugui::Graphic& g, double w, double h, Color color) {
        // The item's colour arrives with its final alpha, so no further alpha or graying is
        // applied.
        const Rgba c = look(color, 1, false);
        if (auto* text = dynamic_cast<ugui::Text*>(&g)) return drawUguiText(*text, w, h, c);
        if (auto* raw = dynamic_cast<ugui::RawImage*>(&g)) {
            const auto& tex = raw->texture();
            if (tex && tex->width() > 0 && tex->height() > 0) {
                // The uv rectangle is in fractions of the texture and drawTexture wants pixels:
                // {0.5, 0, 0.5, 1} on a 64x32 texture becomes {32, 0, 32, 32}.
                const Rect uv = raw->uvRect;
                const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
                return drawTexture(*tex, {uv.x * tw, uv.y * th, uv.width * tw, uv.height * th}, w, h, c);
            }
            return fillRect(w, h, c);
        }
        if (auto* image = dynamic_cast<ugui::Image*>(&g)) {
            // The save keeps clipFill's clip to this image; the same clip holds whether a plain
            // colour, a texture or a placeholder is drawn.
            cairo_save(m_cr);
            if (image->type == ugui::ImageType::Filled) clipFill(*image, w, h);
            const auto& sprite = image->sprite();
            if (!sprite)
                fillRect(w, h, c);
            else if (sprite->texture && sprite->texture->width() > 0 && sprite->texture->height() > 0)
                drawTexture(*sprite->texture, sprite->rect, w, h, c);
            else
                placeholder(w, h, c, sprite->name);
            cairo_restore(m_cr);
            return;
        }
        // Any other kind of graphic shows as a rectangle in its colour.
        fillRect(w, h, c);
    }

    void fillRect(double w, double h, const Rgba& c) {
        setSource(c);
        rectPath(w, h);
        cairo_fill(m_cr);
    }

    // The part of a filled image that shows at its fill amount.
    void clipFill(const ugui::Image& image, double w, double h) {
        const double amount = std::clamp(static_cast<double>(image.fillAmount()), 0.0, 1.0);
        // A full image needs no clip. An amount of 0 does get one, with an empty area, so nothing
        // shows.
        if (amount >= 1) return;
        switch (image.fillMethod) {
        case ugui::FillMethod::Horizontal:
            // Origin 1 fills from the right: at width 200 and amount 0.25 it shows 150 to 200,
            // while the other origins show 0 to 50.
            cairo_rectangle(m_cr, image.fillOrigin == 1 ? w * (1 - amount) : 0, 0, w * amount, h);
            break;
        case ugui::FillMethod::Vertical:
            // In this y-down space the fill from the bottom has to start at h * (1 - amount);
            // origin 1 hangs from the top edge.
            cairo_rectangle(m_cr, 0, image.fillOrigin == 1 ? 0 : h * (1 - amount), w, h * amount);
            break;
        default: {
            // Radial fills as a wedge from the origin side's direction (bottom, right, top, left).
            static constexpr double starts[] = {M_PI / 2, 0, -M_PI / 2, M_PI};
            // The origin is clamped since it indexes the table.
            const double start = starts[std::clamp(image.fillOrigin, 0, 3)];
            const double sweep = amount * 2 * M_PI;
            // The radius is the full diagonal, twice the distance from the centre to a corner, so
            // the arc itself never shows inside the box: 60x80 gives 100, with corners 50 away.
            const double r = std::hypot(w, h);
            cairo_move_to(m_cr, w / 2, h / 2);
            // With y pointing down, growing angles turn clockwise on the screen, which is what
            // cairo_arc follows; cairo_arc_negative goes the other way round.
            if (image.fillClockwise)
                cairo_arc(m_cr, w / 2, h / 2, r, start, start + sweep);
            else
                cairo_arc_negative(m_cr, w / 2, h / 2, r, start, start - sweep);
            cairo_close_path(m_cr);
            break;
        }
        }
        cairo_clip(m_cr);
    }

    struct TextureCopy {
        cairo_surface_t* surface = nullptr;
        std::uint64_t version = 0;
    };

    // Converts a texture at its first use and hands out the same surface afterwards. The map is
    // keyed by address, so a texture must stay alive as long as the painter. The painter owns the
    // surface and callers must not destroy it. Null means that cairo could not make one; that is
    // not remembered, and the next use tries again.
    cairo_surface_t* textureSurface(const ugui::Texture2D& tex) {
        auto it = m_textures.find(&tex);
        if (it != m_textures.end()) return it->second.surface;
        const int tw = tex.width(), th = tex.height();
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        // cairo asks for a flush before its pixels are written directly and for the mark_dirty
        // below after it; otherwise it may go on with stale contents.
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        const auto pixels = tex.GetPixels();
        auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        for (int y = 0; y < th; ++y) {
            // Texture rows count from the bottom; the surface's from the top.
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(th - 1 - y) * stride);
            for (int x = 0; x < tw; ++x) {
                const Color& p =
                    pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(x)];
                const double a = std::isfinite(p.a) ? std::clamp(static_cast<double>(p.a), 0.0, 1.0) : 0.0;
                // ARGB32 holds colours already multiplied by alpha, in one native 32-bit word. Red
                // 1, green 0.5, blue 0 at alpha 0.5 become 0x80804000.
                row[x] = (byte(a) << 24) | (byte(p.r * a) << 16) | (byte(p.g * a) << 8) | byte(p.b * a);
            }
        }
        cairo_surface_mark_dirty(s);
        m_textures.emplace(&tex, TextureCopy{s, tex.version()});
        return s;
    }

    // `src` in texture pixels, y up from the bottom row.
    void drawTexture(const ugui::Texture2D& tex, Rect src, double w, double h, const Rgba& c) {
        cairo_surface_t* s = textureSurface(tex);
        // With no surface or an empty source area the colour fills the box instead; this also
        // keeps a zero scale out of the pattern matrix.
        if (!s || !(src.width > 0) || !(src.height > 0)) return fillRect(w, h, c);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(s);
        cairo_matrix_t pm;
        // A pattern matrix leads from the box to the surface, not the other way. The last value
        // turns the bottom-up source into the surface's top row: the lower 32 rows of a texture 64
        // high start at surface row 64 - 0 - 32 = 32. Drawn 64 high, they advance half a row per
        // unit.
        cairo_matrix_init(&pm, src.width / w, 0, 0, src.height / h, src.x,
                          static_cast<double>(tex.height()) - src.y - src.height);
        cairo_pattern_set_matrix(p, &pm);
        cairo_pattern_set_filter(p, CAIRO_FILTER_NEAREST);
        cairo_save(m_cr);
        rectPath(w, h);
        // Painting has no bounds of its own, so the clip confines the texture to the box.
        cairo_clip(m_cr);
        cairo_set_source(m_cr, p);
        cairo_paint_with_alpha(m_cr, c.a);
        cairo_restore(m_cr);
        cairo_pattern_destroy(p);
    }

    // Lines of a text at the current font, wrapped at `maxWidth` (between words,
    // or inside a word longer than a line).
    std::vector<std::string> wrapLines(const std::string& text, double maxWidth) {
        // Widths are measured with the current font, so useFont must come first. An empty text
        // still gives one empty line.
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t nl = text.find('\n', start);
            if (nl == std::string::npos) nl = text.size();
            std::string para = text.substr(start, nl - start);
            // An infinite width means no wrapping and is tested first, which saves measuring the
            // text.
            if (!std::isfinite(maxWidth) || advance(para) <= maxWidth) {
                lines.push_back(para);
            } else {
                std::string line;
                std::size_t i = 0;
                while (i < para.size()) {
                    std::size_t sp = para.find(' ', i);
                    if (sp == std::string::npos) sp = para.size();
                    std::string word = para.substr(i, sp - i);
                    // Words are added greedily as long as the line with the next word still fits.
                    // If five letters fit, "aa bb cc" becomes "aa bb" and "cc"; the space at the
                    // break is dropped.
                    std::string candidate = line.empty() ? word : line + " " + word;
                    if (advance(candidate) <= maxWidth) {
                        line = std::move(candidate);
                    } else if (!line.empty() && advance(word) <= maxWidth) {
                        lines.push_back(line);
                        line = word;
                    } else {
                        // This word is wider than a whole line, so it starts on a fresh one and is
                        // split there.
                        if (!line.empty()) lines.push_back(line);
                        line.clear();
                        // Break the word by characters.
                        std::size_t k = 0;
                        while (k < word.size()) {
                            std::size_t next = k + 1;
                            // Continuation bytes stay with their lead byte, so a break never cuts
                            // a UTF-8 character in two.
                            while (next < word.size() && (static_cast<unsigned char>(word[next]) & 0xC0) == 0x80)
                                ++next;
                            std::string grown = line + word.substr(k, next - k);
                            // A line takes at least one character even when that alone is too
                            // wide, so a very narrow box gives one character per line and no empty
                            // lines in between.
                            if (!line.empty() && advance(grown) > maxWidth) {
                                lines.push_back(line);
                                line = word.substr(k, next - k);
                            } else {
                                line = std::move(grown);
                            }
                            k = next;
                        }
                    }
                    // Steps over the space. What is left of a split word stays in `line`, and the
                    // next word may join it.
                    i = sp + 1;
                }
                lines.push_back(line);
            }
            if (nl == text.size()) break;
            start = nl + 1;
        }
        return lines;
    }

    void drawUguiText(const ugui::Text& t, double w, double h, const Rgba& c) {
        const std::string text = validUtf8(t.displayText());
        if (text.empty()) return;
        const bool bold = t.fontStyle == ugui::FontStyle::Bold || t.fontStyle == ugui::FontStyle::BoldAndItalic;
        const bool italic = t.fontStyle == ugui::FontStyle::Italic || t.fontStyle == ugui::FontStyle::BoldAndItalic;
        const bool wrap = t.horizontalOverflow == ugui::HorizontalWrapMode::Wrap;
        const double maxWidth = wrap ? w : std::numeric_limits<double>::infinity();
        const double spacing = t.lineSpacing > 0 ? t.lineSpacing : 1;

        // Sizes below 1 count as 1.
        double size = std::max(1, t.fontSize);
        std::vector<std::string> lines;
        FontExtents fe;
        // Font, extents and lines are set together, as they only fit each other at the same size.
        // The last call leaves the font that the drawing below uses.
        auto layOut = [&](double s) {
            useFont(bold, italic, s);
            fe = extents();
            lines = wrapLines(text, maxWidth);
        };
        if (t.resizeTextForBestFit) {
            // The largest size from max down to min at which the text fits.
            const int lo = std::max(1, std::min(t.resizeTextMinSize, t.resizeTextMaxSize));
            const int hi = std::max(lo, t.resizeTextMaxSize);
            // If no size fits, the loop ends with the smallest one laid out, and that is drawn
            // although it is too large.
            for (int s = hi; s >= lo; --s) {
                layOut(s);
                size = s;
                bool fits = static_cast<double>(lines.size()) * fe.height * spacing <= h + 0.5;
                // Widths need a check of their own: unwrapped lines can be any length, and a
                // wrapped line can still hold one character wider than the box. The half unit
                // absorbs rounding.
                for (auto& l : lines) fits = fits && advance(l) <= w + 0.5;
                if (fits) break;
            }
        } else {
            layOut(size);
        }
        const double lineHeight = fe.height * spacing;
        std::size_t count = lines.size();
        if (t.verticalOverflow == ugui::VerticalWrapMode::Truncate) {
            // Only whole lines that fit are shown.
            const auto fit =
                static_cast<std::size_t>(std::max(0.0, std::floor((h + 0.5 - fe.height) / lineHeight) + 1));
            // The first line needs only the font height and each further one a full step. With h
            // 100, height 20 and step 30, floor(80.5 / 30) + 1 = 3 lines fit; they take 80, and a
            // fourth would need 110.
            count = std::min(count, h + 0.5 >= fe.height ? fit : std::size_t{0});
        }
        if (count == 0) return;
        const int anchor = static_cast<int>(t.alignment);
        // The alignment counts through a 3x3 grid row by row from the upper left: 5 is row 1,
        // column 2, the middle right.
        const int column = anchor % 3, row = anchor / 3;
        // Line spacing counts between lines but not after the last, so centred and bottom-aligned
        // blocks sit without a trailing gap: three lines of height 20 at step 30 make 80, and in a
        // box of 100 the middle row starts at 10.
        const double block = (static_cast<double>(count) - 1) * lineHeight + fe.height;
        double top = 0;
        if (row == 1) top = (h - block) / 2;
        if (row == 2) top = h - block;
        setSource(c);
        for (std::size_t i = 0; i < count; ++i) {
            const double lw = advance(lines[i]);
            double x = 0;
            if (column == 1) x = (w - lw) / 2;
            if (column == 2) x = w - lw;
            cairo_move_to(m_cr, x, top + static_cast<double>(i) * lineHeight + fe.ascent);
            showText(lines[i]);
        }
    }

    cairo_t* m_cr;
    const UiScreen& m_screen;
    PangoContext* m_context = nullptr;
    PangoLayout* m_layout = nullptr;
    PangoFontDescription* m_desc = nullptr;
    double m_size = 12;
    bool m_bold = false;
    bool m_italic = false;
    int m_unknownGlyphs = 0;
    std::map<std::tuple<bool, bool, int>, FontExtents> m_metrics;
    std::map<const ugui::Texture2D*, TextureCopy> m_textures;
};

// Climbs from `go` through its parents, so an object counts as within itself. A null `go` gives
// false.
bool within(const GameObject* go, const GameObject* top) {
    for (; go; go = go->parent())
        if (go == top) return true;
    return false;
}

std::string cairoError(cairo_status_t s) { return cairo_status_to_string(s); }

// cairo and Pango keep fonts in caches for the life of the process; they are
// handed back at exit so that leak checkers see a clean end. fontconfig below
// them is left alone: FcFini asserts while any of its cached patterns is still
// referenced, which Pango's fallback fontsets may keep doing, and its caches are
// meant to live as long as the process (see the leak checker's default below).
void releaseCaches() {
    if (PangoFontMap*& map = fontMapSlot()) {
        // Pango sets fontconfig up on a thread of its own: wait for that to end
        // (asking for the configuration does), then let go of what it holds there.
        (void)pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(map));
        pango_fc_font_map_shutdown(PANGO_FC_FONT_MAP(map));
        g_object_unref(map);
        // The null lets a later fontMap() make a new map instead of returning the released one.
        map = nullptr;
    }
    // cairo expects none of its objects to be in use any more at this call, so a Picture must not
    // live on past this exit handler.
    cairo_debug_reset_static_data();
}

void releaseCachesAtExit() {
    // The static's initialiser runs once however often a screen is rendered, so the handler is
    // registered a single time.
    static const bool registered = [] { return std::atexit(releaseCaches) == 0; }();
    (void)registered;
}

}  // namespace

// GCC names AddressSanitizer by a macro, clang before 17 only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define CATMERGE_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor without __has_feature cannot parse
// the call, even behind a defined() in the same condition.
#define CATMERGE_LEAK_CHECKED 1
#endif
#endif
#if defined(CATMERGE_LEAK_CHECKED)
// fontconfig's caches (loaded on Pango's set-up thread) live until the process
// ends and are not handed back; only its own allocations are kept out of the
// leak report, everything else of the process is still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

// ---- Picture ----

Picture::Picture(Picture&& other) noexcept : m_surface(other.m_surface) { other.m_surface = nullptr; }

Picture& Picture::operator=(Picture&& other) noexcept {
    // Without this test a move onto itself would destroy the surface and leave the picture empty.
    if (this != &other) {
        if (m_surface) cairo_surface_destroy(m_surface);
        m_surface = other.m_surface;
        other.m_surface = nullptr;
    }
    return *this;
}

// A picture owns its surface alone; one that was moved from holds null and has nothing to release.
Picture::~Picture() {
    if (m_surface) cairo_surface_destroy(m_surface);
}

Result<Picture> Picture::create(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        static_cast<std::int64_t>(width) * height > kMaxPixels)
        return Error{"a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                     " pixels cannot be made (sides 1 to " + std::to_string(kMaxSide) + ", at most " +
                     std::to_string(kMaxPixels) + " pixels)"};
    // RGB24 has no alpha: whatever is drawn ends up opaque, and the top byte of each pixel carries
    // no meaning.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_status_t st = cairo_surface_status(s); st != CAIRO_STATUS_SUCCESS) {
        // cairo returns an error surface instead of null when it fails, and that one has to be
        // released too.
        cairo_surface_destroy(s);
        return Error{"cannot make a picture: " + cairoError(st)};
    }
    return Picture(s);
}

Result<Picture> Picture::load(const std::filesystem::path& file) {
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    if (cairo_status_t st = cairo_surface_status(png); st != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        return Error{"cannot read the PNG " + file.string() + ": " + cairoError(st)};
    }
    // The size limits of create() hold for loaded files as well. The PNG is then painted into the
    // new RGB24 surface, so whatever format it had, the result is like a rendered picture, and its
    // transparent parts turn out over black.
    auto pic = create(cairo_image_surface_get_width(png), cairo_image_surface_get_height(png));
    if (!pic) {
        cairo_surface_destroy(png);
        return pic;
    }
    cairo_t* cr = cairo_create(pic->surface());
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(png);
    return pic;
}

int Picture::width() const { return m_surface ? cairo_image_surface_get_width(m_surface) : 0; }
int Picture::height() const { return m_surface ? cairo_image_surface_get_height(m_surface) : 0; }

std::uint32_t Picture::pixel(int x, int y) const {
    // A point outside the picture gives 0, which cannot be told from a black pixel.
    if (!m_surface || x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    const int stride = cairo_image_surface_get_stride(m_surface);
    std::uint32_t v;
    // Rows are found by the stride, which may be longer than the width times 4. The word is in
    // native order, so after the mask the value reads 0xRRGGBB.
    std::memcpy(&v, data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4, sizeof v);
    return v & 0xFFFFFFu;
}

Status Picture::writePng(const std::filesystem::path& file) const {
    if (!m_surface) return Error{"no picture to write"};
    cairo_surface_flush(m_surface);
    const auto png = encodePng(reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(m_surface)), width(),
                               height(), cairo_image_surface_get_stride(m_surface));
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return Error{"cannot write the PNG " + file.string() + ": " + std::strerror(errno)};
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Saved before fclose, which may set errno itself. The message then uses the write's error if
    // the write failed, and the close's error otherwise.
    const int writeErrno = errno;
    // The close counts as part of writing: buffered bytes may only reach the disk here, so a full
    // disk can show up at this point first.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed)
        return Error{"cannot write the PNG " + file.string() + ": " + std::strerror(written ? errno : writeErrno)};
    return {};
}

// ---- rendering ----

Result<Picture> renderScreen(const UiScreen& screen, const UiNode* only, RenderStats* stats) {
    auto pic = Picture::create(screen.width(), screen.height());
    if (!pic) return pic;
    if (only && !only->alive()) return Error{"the object to draw is gone"};
    releaseCachesAtExit();
    cairo_t* cr = cairo_create(pic->surface());
    {
        // The painter lives in a block of its own, so its texture copies and Pango objects are
        // released before the context is destroyed.
        Painter painter(cr, screen);
        ugui::Camera* camera = ugui::Camera::main();
        // Without a main camera the background is black.
        painter.background(camera ? camera->backgroundColor() : Color{0, 0, 0, 1});
        gui::GObject* guiTop = nullptr;
        if (!only && screen.stage())
            guiTop = screen.stage()->root();
        else if (only)
            guiTop = only->guiObject();
        // The retained-mode tree is drawn first and the component UI after it, so the latter
        // covers the former, in line with the way touches are routed.
        if (guiTop) gui::walkDrawTree(guiTop, [&](const gui::DrawItem& item) { painter.gui(item); });
        if (!only || only->layer() == Layer::Ugui) {
            const GameObject* top = only ? only->gameObject() : nullptr;
            for (const auto& item : ugui::collectDrawItems(screen.engine())) {
                ugui::Graphic* g = item.graphic.get();
                // With a single object asked for, the items of the whole component UI are still
                // collected, and those outside its subtree are passed over.
                if (!g || (top && !within(&g->gameObject(), top))) continue;
                painter.ugui(item);
            }
        }
        if (stats) stats->unknownGlyphs = painter.unknownGlyphs();
    }
    // cairo keeps the first error of a context and ignores later drawing, so this one check covers
    // every call above; it has to be read before the context is destroyed.
    const cairo_status_t st = cairo_status(cr);
    cairo_destroy(cr);
    if (st != CAIRO_STATUS_SUCCESS) return Error{"drawing the screen failed: " + cairoError(st)};
    cairo_surface_flush(pic->surface());
    return pic;
}

Status saveScreenshot(const UiScreen& screen, const std::filesystem::path& file, const UiNode* only) {
    auto pic = renderScreen(screen, only);
    if (!pic) return Error{pic.error()};
    return pic->writePng(file);
}

}  // namespace engine::render
