// SPDX-License-Identifier: MIT
#include "engine/gui/types.h"

#include <algorithm>
#include <cstdio>

namespace engine::gui {

// Converts the toolkit's value types: object types into names, colours to and from hex text, and
// affine maps into their inverse or the bounds they give a rectangle. The functions share no
// state, and unusable input shows in the result (nullopt, the identity map, "?"). parseColor and
// formatColor are counterparts that keep eight bits per channel.
std::string_view toString(ObjectType type) {
    switch (type) {
    case ObjectType::Image: return "image";
    case ObjectType::Graph: return "graph";
    case ObjectType::Text: return "text";
    case ObjectType::RichText: return "richText";
    case ObjectType::Input: return "input";
    case ObjectType::Loader: return "loader";
    case ObjectType::Group: return "group";
    case ObjectType::List: return "list";
    case ObjectType::Component: return "component";
    case ObjectType::Button: return "button";
    case ObjectType::Label: return "label";
    case ObjectType::ProgressBar: return "progressBar";
    case ObjectType::ComboBox: return "comboBox";
    case ObjectType::Window: return "window";
    case ObjectType::Root: return "root";
    }
    return "?";
}

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // Also catches a NaN or infinite determinant, which would otherwise spread into the result.
    if (det == 0 || !std::isfinite(det)) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is the inverted linear part applied to (tx, ty), then negated. For x' = 2x + 10
    // that gives ia = 0.5 and an offset of -5.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Rect Affine::boundsOf(float w, float h) const {
    // Any corner can become the extreme under rotation: a quarter turn (a=0, b=1, c=-1, d=0) takes
    // 10 by 4 to {-4, 0, 4, 10}.
    const Vec2 p[4] = {apply({0, 0}), apply({w, 0}), apply({0, h}), apply({w, h})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

namespace {
int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> parseColor(std::string_view text) {
    // Both lengths are odd, so text[i + 1] stays in range below.
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha keeps its 1 for the short form: "#ff8000" gives 1, 128/255, 0, 1.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string formatColor(const Color& c) {
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, written as 80.
    auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    char buf[16];
    if (c.a >= 1.0f)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return buf;
}

}  // namespace engine::gui
