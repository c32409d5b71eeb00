// SPDX-License-Identifier: MIT
// Graphics: texts, images and raw images, with the textures and sprites they show.
//
// Nothing is drawn here. A graphic keeps what a renderer needs (its rectangle,
// colour, text, font size, sprite name, material name) and what hit testing
// needs (raycastTarget). The colour a renderer should use is effectiveColor():
// the colour times the selectable tint, with the alpha of the canvas renderer and
// of the canvas groups above folded in.
//
// Text sizes for layout are estimates from the font size (a fixed advance per
// character, wider for CJK), since no font is measured in this layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ugui/layout_element.h"
#include "engine/ugui/rect_transform.h"

namespace engine::ugui {

class Canvas;

enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8 };

// A writable texture: pixels kept in memory, read and written one by one.
// Apply() marks the changes as uploaded (version() counts them) for a renderer.
class Texture2D {
public:
    // Sizes are clamped to 0..16384 per side; a larger request logs an error and makes an empty texture.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = false);

    std::string name;
    int width() const { return m_width; }
    int height() const { return m_height; }
    TextureFormat format() const { return m_format; }
    int mipmapCount() const { return m_mipChain ? 1 + mipLevels() : 1; }

    // Coordinates outside the texture are clamped to its edge (an empty texture reads clear).
    Color GetPixel(int x, int y) const;
    // Outside the texture: ignored.
    void SetPixel(int x, int y, Color c);
    // Row by row from the bottom.
    std::vector<Color> GetPixels() const { return m_pixels; }
    // Must hold width * height colours; otherwise an error is logged and nothing changes.
    void SetPixels(const std::vector<Color>& pixels);
    void Fill(Color c);
    void Apply() { ++m_version; }
    std::uint64_t version() const { return m_version; }

private:
    int mipLevels() const;
    Color normalise(Color c) const;

    int m_width = 0;
    int m_height = 0;
    TextureFormat m_format;
    bool m_mipChain;
    std::vector<Color> m_pixels;
    std::uint64_t m_version = 0;
};

struct Sprite {
    std::string name;
    Rect rect;  // in texture pixels; its size is the sprite's native size
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    std::shared_ptr<Texture2D> texture;

    Vec2 size() const { return {rect.width, rect.height}; }

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);
    static std::shared_ptr<Sprite> named(std::string name, Vec2 size = {});

    // How a sprite named in a template is found (an atlas, a catalogue of sizes).
    // Without a resolver it is a sprite of that name with no size.
    using Resolver = std::function<std::shared_ptr<Sprite>(std::string_view name)>;
    static void setResolver(Resolver resolver);
    static std::shared_ptr<Sprite> resolve(std::string_view name);
};

class Graphic : public Component {
public:
    Color color() const { return m_color; }
    void setColor(Color c) { m_color = c; }
    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool on) { m_raycastTarget = on; }
    const std::string& material() const { return m_material; }
    void setMaterial(std::string name) { m_material = std::move(name); }
    // Set by a selectable's colour transition; multiplies the colour.
    Color tint() const { return m_tint; }
    void setTint(Color c) { m_tint = c; }
    // The canvas renderer's own alpha (a toggle's checkmark fades with it).
    float rendererAlpha() const { return m_rendererAlpha; }
    void setRendererAlpha(float a) { m_rendererAlpha = a; }
    // Lands at once on the target alpha: nothing is drawn between frames, so the end
    // state is what a renderer should show.
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    RectTransform* rectTransform() const;
    // The nearest canvas on or above this object.
    Canvas* canvas() const;
    Color effectiveColor() const;

    // Sets the rectangle's size to the content's natural size (no-op without content).
    virtual void SetNativeSize() {}

    // A graphic's natural size may count in the layout of its parent.
    void OnEnable() override { LayoutRebuilder::MarkLayoutForRebuild(*this); }
    void OnDisable() override { LayoutRebuilder::MarkLayoutForRebuild(*this); }

protected:
    Color m_color{1, 1, 1, 1};

private:
    bool m_raycastTarget = true;
    std::string m_material;
    Color m_tint{1, 1, 1, 1};
    float m_rendererAlpha = 1;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic, public ILayoutElement {
public:
    Text() { m_color = Color{50.0f / 255, 50.0f / 255, 50.0f / 255, 1}; }

    const std::string& text() const { return m_text; }
    void setText(std::string text) {
        if (text == m_text) return;
        m_text = std::move(text);
        LayoutRebuilder::MarkLayoutForRebuild(*this);
    }
    std::string font = "Arial";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1;
    bool supportRichText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The text as shown: rich-text tags removed when rich text is on.
    std::string displayText() const;

    float preferredWidth() const override;
    float preferredHeight() const override;
    void SetNativeSize() override;

private:
    std::string m_text;
};

// Removes the rich-text tags (<b>, <i>, <size=..>, <color=..>, <material=..>, <quad ..>) that a
// text would interpret; anything else that looks like a tag stays, as it would be shown.
std::string stripRichText(std::string_view text);

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic, public ILayoutElement {
public:
    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void setSprite(std::shared_ptr<Sprite> s) {
        if (s == m_sprite) return;
        m_sprite = std::move(s);
        LayoutRebuilder::MarkLayoutForRebuild(*this);
    }
    // Name of the sprite shown (empty without one).
    std::string spriteName() const { return m_sprite ? m_sprite->name : std::string(); }
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    bool fillCenter = true;
    float alphaHitTestMinimumThreshold = 0;
    float fillAmount() const { return m_fillAmount; }
    void setFillAmount(float v);

    void SetNativeSize() override;
    float preferredWidth() const override;
    float preferredHeight() const override;

private:
    std::shared_ptr<Sprite> m_sprite;
    float m_fillAmount = 1;
};

class RawImage : public Graphic, public ILayoutElement {
public:
    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    void setTexture(std::shared_ptr<Texture2D> t) {
        if (t == m_texture) return;
        m_texture = std::move(t);
        LayoutRebuilder::MarkLayoutForRebuild(*this);
    }
    Rect uvRect{0, 0, 1, 1};

    void SetNativeSize() override;
    float preferredWidth() const override;
    float preferredHeight() const override;

private:
    std::shared_ptr<Texture2D> m_texture;
};

}  // namespace engine::ugui
