// SPDX-License-Identifier: MIT
// Value types and enumerations shared by the toolkit's objects, its package
// descriptions and whoever draws a tree (the screenshot renderer).
//
// Coordinates are toolkit units with y pointing down; the root's origin is the
// top-left corner of the screen. Rotation is in degrees, clockwise on screen.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace engine::gui {

using engine::Color;
using engine::Rect;
using engine::Vec2;

class GObject;
class GComponent;
class GRoot;
class Stage;

// List and every type after it are components (GObject::isComponent relies on the order).
enum class ObjectType : std::uint8_t {
    Image,
    Graph,
    Text,
    RichText,
    Input,
    Loader,
    Group,
    List,
    Component,
    Button,
    Label,
    ProgressBar,
    ComboBox,
    Window,
    Root,
};

std::string_view toString(ObjectType type);

enum class AlignType : std::uint8_t { Left, Center, Right };
enum class VertAlignType : std::uint8_t { Top, Middle, Bottom };

// How a text field sizes itself to its text.
enum class AutoSizeType : std::uint8_t { None, Both, Height, Shrink };

// How a loader fits its content into its own rectangle.
enum class FillType : std::uint8_t { None, Scale, ScaleMatchHeight, ScaleMatchWidth, ScaleFree, ScaleNoBorder };

enum class OverflowType : std::uint8_t { Visible, Hidden, Scroll };
enum class ScrollType : std::uint8_t { Vertical, Horizontal, Both };

// Order in which a component draws (and, reversed, hit-tests) its children.
// Arch draws the apex child last, the children before it in ascending order and
// the children after it in descending order, so the apex sits on top.
enum class ChildrenRenderOrder : std::uint8_t { Ascent, Descent, Arch };

enum class GraphShape : std::uint8_t { Empty, Rect, Ellipse };

enum class ButtonMode : std::uint8_t { Common, Check, Radio };

enum class ProgressTitleType : std::uint8_t { Percent, ValueAndMax, Value, Max };

enum class ListLayoutType : std::uint8_t { SingleColumn, SingleRow, FlowHorizontal, FlowVertical };

enum class ListSelectionMode : std::uint8_t { Single, Multiple, MultipleSingleClick, None };

enum class PopupDirection : std::uint8_t { Auto, Up, Down };

enum class RenderMode : std::uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

struct TextFormat {
    std::string font;  // empty: the toolkit's default font
    float size = 24;
    Color color{0, 0, 0, 1};
    bool bold = false;
    bool italic = false;
    bool underline = false;
    AlignType align = AlignType::Left;
    float lineSpacing = 3;
    float letterSpacing = 0;

    bool operator==(const TextFormat&) const = default;
};

// 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (*this * rhs).apply(p) == apply(rhs.apply(p))
    constexpr Affine operator*(const Affine& r) const {
        return {a * r.a + c * r.b, b * r.a + d * r.b,        a * r.c + c * r.d,
                b * r.c + d * r.d, a * r.tx + c * r.ty + tx, b * r.tx + d * r.ty + ty};
    }
    // Identity when the map is singular (a zero scale): nothing maps back.
    Affine inverse() const;
    // Axis-aligned bounds of the rectangle (0, 0, w, h) under this map.
    Rect boundsOf(float w, float h) const;
    static Affine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
};

// "#rrggbb" or "#rrggbbaa" (hex, either case). Nullopt when malformed.
std::optional<Color> parseColor(std::string_view text);
std::string formatColor(const Color& c);

}  // namespace engine::gui
