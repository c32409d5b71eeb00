// SPDX-License-Identifier: MIT
// How the component UI's value types appear in templates (see docs/view-templates.md).
// Included by anything that registers properties of these types.
#pragma once

#include <memory>

#include "engine/template.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/dropdown.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/particles.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"

namespace engine {

// Builds one name table per enum. V shortens the entries, and the variadic part is needed because
// the commas inside the braces split them into several macro arguments. It specialises a template
// of namespace engine, so it must be used inside that namespace, and each use ends with its own
// semicolon.
#define CATMERGE_UGUI_ENUM(E, ...)                                                 \
    template <>                                                                    \
    struct TemplateEnum<ugui::E> {                                                 \
        using V = ugui::E;                                                         \
        static constexpr std::pair<ugui::E, const char*> values[] = {__VA_ARGS__}; \
    }

// Nothing ties a list to its enum: an enumerator added to the type but not here still compiles, so
// both must be changed together.
CATMERGE_UGUI_ENUM(RenderMode, {V::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
                   {V::ScreenSpaceCamera, "ScreenSpaceCamera"}, {V::WorldSpace, "WorldSpace"});
CATMERGE_UGUI_ENUM(ScaleMode, {V::ConstantPixelSize, "ConstantPixelSize"},
                   {V::ScaleWithScreenSize, "ScaleWithScreenSize"}, {V::ConstantPhysicalSize, "ConstantPhysicalSize"});
CATMERGE_UGUI_ENUM(ScreenMatchMode, {V::MatchWidthOrHeight, "MatchWidthOrHeight"}, {V::Expand, "Expand"},
                   {V::Shrink, "Shrink"});
// The strings are what a template author writes, so changing one breaks templates that use it,
// even when the enumerator keeps its name.
CATMERGE_UGUI_ENUM(TextAnchor, {V::UpperLeft, "UpperLeft"}, {V::UpperCenter, "UpperCenter"},
                   {V::UpperRight, "UpperRight"}, {V::MiddleLeft, "MiddleLeft"}, {V::MiddleCenter, "MiddleCenter"},
                   {V::MiddleRight, "MiddleRight"}, {V::LowerLeft, "LowerLeft"}, {V::LowerCenter, "LowerCenter"},
                   {V::LowerRight, "LowerRight"});
CATMERGE_UGUI_ENUM(FontStyle, {V::Normal, "Normal"}, {V::Bold, "Bold"}, {V::Italic, "Italic"},
                   {V::BoldAndItalic, "BoldAndItalic"});
// Overflow occurs in this enum and in the next. Each specialisation has its own V, so the two
// entries do not clash.
CATMERGE_UGUI_ENUM(HorizontalWrapMode, {V::Wrap, "Wrap"}, {V::Overflow, "Overflow"});
CATMERGE_UGUI_ENUM(VerticalWrapMode, {V::Truncate, "Truncate"}, {V::Overflow, "Overflow"});
CATMERGE_UGUI_ENUM(ImageType, {V::Simple, "Simple"}, {V::Sliced, "Sliced"}, {V::Tiled, "Tiled"}, {V::Filled, "Filled"});
CATMERGE_UGUI_ENUM(FillMethod, {V::Horizontal, "Horizontal"}, {V::Vertical, "Vertical"}, {V::Radial90, "Radial90"},
                   {V::Radial180, "Radial180"}, {V::Radial360, "Radial360"});
CATMERGE_UGUI_ENUM(TextureFormat, {V::RGBA32, "RGBA32"}, {V::ARGB32, "ARGB32"}, {V::RGB24, "RGB24"},
                   {V::Alpha8, "Alpha8"});
// Both enumerators of Transition in selectable.h are listed, as are both of ToggleTransition
// below.
CATMERGE_UGUI_ENUM(Transition, {V::None, "None"}, {V::ColorTint, "ColorTint"});
CATMERGE_UGUI_ENUM(ToggleTransition, {V::None, "None"}, {V::Fade, "Fade"});
CATMERGE_UGUI_ENUM(ContentType, {V::Standard, "Standard"}, {V::Autocorrected, "Autocorrected"},
                   {V::IntegerNumber, "IntegerNumber"}, {V::DecimalNumber, "DecimalNumber"},
                   {V::Alphanumeric, "Alphanumeric"}, {V::Name, "Name"}, {V::EmailAddress, "EmailAddress"},
                   {V::Password, "Password"}, {V::Pin, "Pin"}, {V::Custom, "Custom"});
CATMERGE_UGUI_ENUM(LineType, {V::SingleLine, "SingleLine"}, {V::MultiLineSubmit, "MultiLineSubmit"},
                   {V::MultiLineNewline, "MultiLineNewline"});
// Matches the three modes declared in scroll_rect.h; here the order of the pairs is the same as in
// the enum.
CATMERGE_UGUI_ENUM(MovementType, {V::Unrestricted, "Unrestricted"}, {V::Elastic, "Elastic"}, {V::Clamped, "Clamped"});
// These corner names are also found in TextAnchor, but they belong to another type and are looked
// up in a table of their own.
CATMERGE_UGUI_ENUM(GridCorner, {V::UpperLeft, "UpperLeft"}, {V::UpperRight, "UpperRight"}, {V::LowerLeft, "LowerLeft"},
                   {V::LowerRight, "LowerRight"});
CATMERGE_UGUI_ENUM(GridAxis, {V::Horizontal, "Horizontal"}, {V::Vertical, "Vertical"});
CATMERGE_UGUI_ENUM(GridConstraint, {V::Flexible, "Flexible"}, {V::FixedColumnCount, "FixedColumnCount"},
                   {V::FixedRowCount, "FixedRowCount"});
CATMERGE_UGUI_ENUM(FitMode, {V::Unconstrained, "Unconstrained"}, {V::MinSize, "MinSize"},
                   {V::PreferredSize, "PreferredSize"});
CATMERGE_UGUI_ENUM(WrapMode, {V::Default, "Default"}, {V::Once, "Once"}, {V::Loop, "Loop"}, {V::PingPong, "PingPong"},
                   {V::ClampForever, "ClampForever"});
CATMERGE_UGUI_ENUM(ParticleShape, {V::Point, "Point"}, {V::Circle, "Circle"}, {V::Cone, "Cone"}, {V::Box, "Box"});
CATMERGE_UGUI_ENUM(SimulationSpace, {V::Local, "Local"}, {V::World, "World"});

#undef CATMERGE_UGUI_ENUM

// A sprite: a name (resolved through Sprite::resolve), {"name", "size": [w, h],
// "pivot": [x, y], "pixelsPerUnit"}, or null. Clones share the sprite.
template <>
struct TemplateValue<std::shared_ptr<ugui::Sprite>> {
    // The value types below follow one shape: this constant, then check, read and write. The
    // specialisation must be visible before any code uses TemplateValue for the type, or the
    // program is ill-formed.
    static constexpr bool deferred = false;
    // check is given no BuildContext, so it has to judge the JSON by itself; read receives the
    // context along with the same JSON.
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    static std::shared_ptr<ugui::Sprite> read(const TemplateJson& j, BuildContext& ctx);
    // Goes through the context with the shared pointer itself instead of listing the sprite's
    // fields, so the context can tell which sprite object it is.
    static TemplateJson write(const std::shared_ptr<ugui::Sprite>& v, CaptureContext& ctx) { return ctx.asset(v); }
};

// A texture: {"width", "height", "color", "format", "name"}, filled with one colour, or null.
template <>
struct TemplateValue<std::shared_ptr<ugui::Texture2D>> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    static std::shared_ptr<ugui::Texture2D> read(const TemplateJson& j, BuildContext& ctx);
    // Handled as an asset in the same way as a sprite, unlike the plain values further down, whose
    // write functions receive the value itself.
    static TemplateJson write(const std::shared_ptr<ugui::Texture2D>& v, CaptureContext& ctx) { return ctx.asset(v); }
};

// A curve: a list of keys, each {"time", "value", "inTangent", "outTangent"} or [time, value(, in, out)].
template <>
struct TemplateValue<ugui::AnimationCurve> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // Returned by value, so the caller gets a curve of its own. In the short form [[0, 0], [1, 1]]
    // is a curve of two keys whose tangents are left out; with tangents a key has four numbers.
    static ugui::AnimationCurve read(const TemplateJson& j, BuildContext& ctx);
    static TemplateJson write(const ugui::AnimationCurve& v, CaptureContext& ctx);
};

// A number, or [min, max].
template <>
struct TemplateValue<ugui::MinMax> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // Both forms give the same type, so code that uses a MinMax need not know whether the template
    // held a number or a pair.
    static ugui::MinMax read(const TemplateJson& j, BuildContext& ctx);
    // Has just the value and the context to go by, not the JSON it was once read from.
    static TemplateJson write(const ugui::MinMax& v, CaptureContext& ctx);
};

// {"time", "count"}
template <>
struct TemplateValue<ugui::Burst> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // Handles a single burst object; the two keys are those named above.
    static ugui::Burst read(const TemplateJson& j, BuildContext& ctx);
    static TemplateJson write(const ugui::Burst& v, CaptureContext& ctx);
};

// {"name", "length", "wrapMode"}
template <>
struct TemplateValue<ugui::AnimationClip> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // The clip is returned by value, not as a shared asset, so two places that spell out the same
    // clip hold separate copies.
    static ugui::AnimationClip read(const TemplateJson& j, BuildContext& ctx);
    static TemplateJson write(const ugui::AnimationClip& v, CaptureContext& ctx);
};

// A text, or {"text", "image"} with image a sprite.
template <>
struct TemplateValue<ugui::OptionData> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // Accepts the short form for the common case of an option without an image: "Easy" stands for
    // an option with that text. Inside the object form, image follows the sprite forms described
    // above.
    static ugui::OptionData read(const TemplateJson& j, BuildContext& ctx);
    static TemplateJson write(const ugui::OptionData& v, CaptureContext& ctx);
};

// [left, right, top, bottom] or {"left", "right", "top", "bottom"}.
template <>
struct TemplateValue<ugui::RectOffset> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // The list goes left, right, top, bottom and not round the box as in CSS: [1, 2, 3, 4] means
    // left 1, right 2, top 3, bottom 4.
    static ugui::RectOffset read(const TemplateJson& j, BuildContext& ctx);
    static TemplateJson write(const ugui::RectOffset& v, CaptureContext& ctx);
};

// {"normalColor", "highlightedColor", "pressedColor", "selectedColor", "disabledColor", "colorMultiplier"}
template <>
struct TemplateValue<ugui::ColorBlock> {
    static constexpr bool deferred = false;
    static std::string check(const TemplateJson& j, std::vector<std::string>& paths);
    // The keys carry the names of the ColorBlock fields in selectable.h. A field added there needs
    // its key in check, read and write as well, or templates cannot carry it.
    static ugui::ColorBlock read(const TemplateJson& j, BuildContext& ctx);
    // Takes the whole block by reference and leaves it unchanged; colorMultiplier is a plain
    // number beside the five colours.
    static TemplateJson write(const ugui::ColorBlock& v, CaptureContext& ctx);
};

}  // namespace engine

namespace engine::ugui {

// Registers every component type of the component UI (idempotent).
void registerComponents(ComponentRegistry& registry = ComponentRegistry::global());

}  // namespace engine::ugui
