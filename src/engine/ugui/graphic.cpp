// SPDX-License-Identifier: MIT
#include "engine/ugui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/canvas.h"

namespace engine::ugui {

namespace {

// Holds pixel data and sprites in memory and works out the sizes and colours that layout and a
// renderer ask for. Pixels pass through one normalising step on every write, so reads return
// colours already fitted to the texture's format. Text is measured by stripping its tags,
// splitting it at newlines and adding estimated character advances; images scale their sprite by
// the canvas's pixels per unit. Graphics find their rectangle, canvas and group alpha through
// their game object, and do without them when detached. The sprite resolver is the one piece of
// state shared across the process.
constexpr int kMaxTextureSide = 16384;
// Checked apart from the side limit: 16384 x 16384 passes that one but is four times this. 8192 x
// 8192 is exactly at the limit and allowed.
constexpr long long kMaxTexturePixels = 64LL * 1024 * 1024;

// A function-local static is built on first use, so a resolver may be set during static
// initialisation of another source file.
Sprite::Resolver& resolverSlot() {
    static Sprite::Resolver resolver;
    return resolver;
}

// Decodes one UTF-8 sequence at `i` (advancing it); a broken byte counts as one character.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; a stray continuation byte matches none of them and
    // counts as 1. The caller must keep i below s.size().
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
    // Keeps the payload bits of the lead byte. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29
    // gives 0xE9.
    std::uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(len);
    return cp;
}

// Advance of one character as a fraction of the font size.
float advance(std::uint32_t cp) {
    if (cp >= 0x2E80) return 1.0f;  // CJK and other full-width scripts
    if (cp == ' ') return 0.3f;
    return 0.55f;
}

// The views point into `text`, which must outlive them. Empty text gives one empty line, and "a\n"
// gives "a" and an empty line, so a trailing newline adds height.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        auto nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

float lineWidth(std::string_view line, float fontSize) {
    float w = 0;
    for (std::size_t i = 0; i < line.size();) w += advance(nextCodePoint(line, i)) * fontSize;
    return w;
}

// How many lines `line` takes when wrapped at `width` (at least one).
int wrappedLines(std::string_view line, float fontSize, float width) {
    if (width <= 0) return 1;
    int count = 1;
    float x = 0;
    for (std::size_t i = 0; i < line.size();) {
        float a = advance(nextCodePoint(line, i)) * fontSize;
        if (x + a > width && x > 0) {
            ++count;
            x = 0;
        }
        x += a;
    }
    return count;
}

// Only `s` is lowered, so `tag` must be given in lower case; "<B>" then matches "<b>".
bool startsWithTag(std::string_view s, std::string_view tag) {
    if (s.size() < tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != tag[i]) return false;
    return true;
}

}  // namespace

// ---- textures ----

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : m_format(format), m_mipChain(mipChain) {
    width = std::clamp(width, 0, kMaxTextureSide);
    height = std::clamp(height, 0, kMaxTextureSide);
    if (static_cast<long long>(width) * height > kMaxTexturePixels) {
        Log::error("Texture2D: " + std::to_string(width) + " x " + std::to_string(height) +
                   " is too large; an empty texture is made");
        // Both sides go to zero so that m_pixels.size() stays equal to width * height, which the
        // index arithmetic relies on.
        width = height = 0;
    }
    m_width = width;
    m_height = height;
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), normalise(Color{1, 1, 1, 1}));
}

// Counts halvings of the longer side down to 1: 256 x 64 gives 8, so mipmapCount() is 9. Empty and
// 1 x 1 textures give 0.
int Texture2D::mipLevels() const {
    int levels = 0;
    for (int s = std::max(m_width, m_height); s > 1; s /= 2) ++levels;
    return levels;
}

Color Texture2D::normalise(Color c) const {
    // NaN and both infinities become 0, so positive infinity does not end up as 1.
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    c = Color{clamp01(c.r), clamp01(c.g), clamp01(c.b), clamp01(c.a)};
    if (m_format == TextureFormat::RGB24) c.a = 1;
    if (m_format == TextureFormat::Alpha8) c.r = c.g = c.b = 1;
    return c;
}

Color Texture2D::GetPixel(int x, int y) const {
    // Must come before the clamps: with a zero side the upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (m_pixels.empty()) return Color{0, 0, 0, 0};
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)];
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] =
        normalise(c);
}

void Texture2D::SetPixels(const std::vector<Color>& pixels) {
    if (pixels.size() != m_pixels.size()) {
        Log::error("Texture2D::SetPixels: " + std::to_string(pixels.size()) + " colours for a texture of " +
                   std::to_string(m_pixels.size()) + " pixels; nothing changed");
        return;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) m_pixels[i] = normalise(pixels[i]);
}

void Texture2D::Fill(Color c) { std::fill(m_pixels.begin(), m_pixels.end(), normalise(c)); }

// ---- sprites ----

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    // The name has to be read before `texture` is moved from below.
    s->name = texture ? texture->name : std::string();
    s->rect = rect;
    s->pivot = pivot;
    // Image divides by this value, so zero or a negative number is replaced by the default.
    s->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
    s->texture = std::move(texture);
    return s;
}

std::shared_ptr<Sprite> Sprite::named(std::string name, Vec2 size) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->rect = Rect{0, 0, std::max(0.0f, size.x), std::max(0.0f, size.y)};
    return s;
}

void Sprite::setResolver(Resolver resolver) { resolverSlot() = std::move(resolver); }

// Falls back to a sizeless named sprite when there is no resolver or it returns null, so the
// caller still gets a sprite carrying the name.
std::shared_ptr<Sprite> Sprite::resolve(std::string_view name) {
    if (auto& r = resolverSlot())
        if (auto s = r(name)) return s;
    return named(std::string(name));
}

// ---- graphic ----

RectTransform* Graphic::rectTransform() const { return hasGameObject() ? rectOf(gameObject()) : nullptr; }

Canvas* Graphic::canvas() const {
    if (!hasGameObject()) return nullptr;
    // Starts at the object itself, so a canvas on the same object wins over one further up.
    for (const GameObject* g = &gameObject(); g; g = g->parent())
        if (Canvas* c = g->cachedComponent<Canvas>()) return c;
    return nullptr;
}

Color Graphic::effectiveColor() const {
    // Everything multiplies: a colour alpha of 0.8, tint 0.5 and renderer alpha 0.5 give 0.2
    // before the groups are applied. Renderer and group alpha leave r, g and b alone.
    Color c{m_color.r * m_tint.r, m_color.g * m_tint.g, m_color.b * m_tint.b, m_color.a * m_tint.a};
    c.a *= m_rendererAlpha;
    if (hasGameObject()) c.a *= groupAlpha(gameObject());
    return c;
}

void Graphic::CrossFadeAlpha(float alpha, float /*duration*/, bool /*ignoreTimeScale*/) {
    // No frames are drawn, so the fade lands at once: what a renderer reads is the end state.
    m_rendererAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

// ---- text ----

std::string stripRichText(std::string_view text) {
    static constexpr std::string_view kTags[] = {"<b>", "</b>", "<i>", "</i>", "</size>", "</color>", "</material>"};
    // These are prefixes whose values vary, so the tag runs up to the next '>'.
    static constexpr std::string_view kOpen[] = {"<size=", "<color=", "<material=", "<quad"};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            std::string_view rest = text.substr(i);
            bool skipped = false;
            for (auto t : kTags)
                if (startsWithTag(rest, t)) {
                    i += t.size();
                    skipped = true;
                    break;
                }
            if (!skipped)
                for (auto t : kOpen)
                    if (startsWithTag(rest, t)) {
                        auto close = rest.find('>');
                        // Without a closing '>' the '<' is kept as ordinary text: "<size=20" stays
                        // whole, while "<color=red>Hi</color>" becomes "Hi".
                        if (close != std::string_view::npos) {
                            i += close + 1;
                            skipped = true;
                        }
                        break;
                    }
            // Goes back to the loop test, since another tag may follow directly or the text may
            // have ended.
            if (skipped) continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string Text::displayText() const { return supportRichText ? stripRichText(m_text) : m_text; }

float Text::preferredWidth() const {
    float widest = 0;
    // A named string, because the views from lines() point into it throughout the loop.
    const std::string shown = displayText();
    for (auto line : lines(shown)) widest = std::max(widest, lineWidth(line, static_cast<float>(fontSize)));
    return std::ceil(widest);
}

float Text::preferredHeight() const {
    float width = 0;
    // Wrapping needs the current rectangle width. Without a rectangle it stays 0, and
    // wrappedLines() then counts each line once.
    if (horizontalOverflow == HorizontalWrapMode::Wrap)
        if (auto* r = rectTransform()) width = r->rect().width;
    int count = 0;
    const std::string shown = displayText();
    for (auto line : lines(shown))
        count += horizontalOverflow == HorizontalWrapMode::Wrap
                     ? wrappedLines(line, static_cast<float>(fontSize), width)
                     : 1;
    // Two lines at size 14 with spacing 1 give 2 * 14 * 1.15 = 32.2, rounded up to 33.
    return std::ceil(static_cast<float>(count) * static_cast<float>(fontSize) * 1.15f * lineSpacing);
}

void Text::SetNativeSize() {
    if (auto* r = rectTransform()) r->setSizeDelta({preferredWidth(), preferredHeight()});
}

// ---- image ----

void Image::setFillAmount(float v) { m_fillAmount = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

void Image::SetNativeSize() {
    if (!m_sprite) return;
    if (auto* r = rectTransform()) r->setSizeDelta({preferredWidth(), preferredHeight()});
}

float Image::preferredWidth() const {
    if (!m_sprite) return 0;
    const Canvas* c = canvas();
    float ppu = c ? c->referencePixelsPerUnit() : 100;
    // A sprite 64 wide at 50 pixels per unit, on a canvas with a reference of 100, is 64 * 100 /
    // 50 = 128 wide. Without a canvas the reference is 100.
    return m_sprite->rect.width * ppu / m_sprite->pixelsPerUnit;
}

float Image::preferredHeight() const {
    if (!m_sprite) return 0;
    const Canvas* c = canvas();
    float ppu = c ? c->referencePixelsPerUnit() : 100;
    return m_sprite->rect.height * ppu / m_sprite->pixelsPerUnit;
}

// ---- raw image ----

void RawImage::SetNativeSize() {
    if (!m_texture) return;
    // Only the part of the texture shown counts: 256 pixels with a uvRect width of 0.5 give 128.
    // The preferred sizes below ignore uvRect.
    if (auto* r = rectTransform())
        r->setSizeDelta({static_cast<float>(m_texture->width()) * uvRect.width,
                         static_cast<float>(m_texture->height()) * uvRect.height});
}

float RawImage::preferredWidth() const { return m_texture ? static_cast<float>(m_texture->width()) : 0; }
float RawImage::preferredHeight() const { return m_texture ? static_cast<float>(m_texture->height()) : 0; }

}  // namespace engine::ugui
