// SPDX-License-Identifier: MIT
#include <initializer_list>

#include "engine/ugui/animation.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/dropdown.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/layout.h"
#include "engine/ugui/outline.h"
#include "engine/ugui/particles.h"
#include "engine/ugui/physics2d.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "engine/ugui/template_values.h"

namespace engine {

namespace {

// Empty when `j` is an object whose keys are all in `allowed`.
std::string unknownKey(const TemplateJson& j, std::initializer_list<const char*> allowed) {
    // The type test comes first because the loop below reads keys. The message carries no prefix
    // of its own; the caller puts its value's kind in front, as in "a sprite: unknown key ...".
    if (!j.is_object()) return "expected a JSON object, got " + detail::describeJson(j);
    // The search ends at the first key that is not listed, so a misspelt optional key such as
    // "pivt" is reported and does not quietly leave the default in place.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        // it.key() is a std::string, so this compares the text with each literal, not the
        // pointers.
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) return "unknown key \"" + it.key() + "\"";
    }
    return {};
}

// An empty result means the member is acceptable. A missing member is an error only when
// `required` is set, while one that is present must pass V's own check even if its value is null.
// The quoted key goes in front of the nested message, so errors read from the outside in: a
// sprite: "size": followed by the reason.
template <class V>
std::string checkMember(const TemplateJson& j, const char* key, bool required, std::vector<std::string>& paths) {
    auto it = j.find(key);
    if (it == j.end()) return required ? std::string("missing \"") + key + "\"" : std::string();
    if (auto e = TemplateValue<V>::check(*it, paths); !e.empty()) return std::string("\"") + key + "\": " + e;
    return {};
}

// Only an absent key selects the fallback. A value that is present goes straight to V's reader
// without another test, so the matching check() must have accepted the JSON beforehand.
template <class V>
V readMember(const TemplateJson& j, const char* key, V fallback, BuildContext& ctx) {
    auto it = j.find(key);
    return it == j.end() ? fallback : TemplateValue<V>::read(*it, ctx);
}

// Looks only for the key; its value is left to ctx.asset(). Readers must ask this before they
// index members such as "name", which a reference need not have.
bool isAsset(const TemplateJson& j) { return j.is_object() && j.contains("$asset"); }

}  // namespace

// ---- sprite ----

std::string TemplateValue<std::shared_ptr<ugui::Sprite>>::check(const TemplateJson& j,
                                                                std::vector<std::string>& paths) {
    // Null stands for no sprite and a string for a sprite to be looked up in read(). Whether the
    // string leads to one is not tested here.
    if (j.is_null() || j.is_string()) return {};
    if (auto e = unknownKey(j, {"name", "size", "pivot", "pixelsPerUnit"}); !e.empty()) return "a sprite: " + e;
    // The braces build all four results before the loop starts, so each check runs even if an
    // earlier one failed. The loop then reports the first failure in the order written, with
    // "name" ahead of "size".
    for (auto e : {checkMember<std::string>(j, "name", true, paths), checkMember<Vec2>(j, "size", false, paths),
                   checkMember<Vec2>(j, "pivot", false, paths), checkMember<float>(j, "pixelsPerUnit", false, paths)})
        if (!e.empty()) return "a sprite: " + e;
    return {};
}

// Tries the forms from the least to the most specific: null, asset reference, string, then a
// description object. The last branch indexes "name" directly and so relies on the three before it
// having returned.
std::shared_ptr<ugui::Sprite> TemplateValue<std::shared_ptr<ugui::Sprite>>::read(const TemplateJson& j,
                                                                                 BuildContext& ctx) {
    if (j.is_null()) return nullptr;
    // static_pointer_cast makes no run-time type test, so the reference has to lead to an asset
    // that was created as a Sprite.
    if (isAsset(j)) return std::static_pointer_cast<ugui::Sprite>(ctx.asset(j));
    if (j.is_string()) return ugui::Sprite::resolve(j.get<std::string>());
    // check() made "name" mandatory, which is why it is indexed without a fallback. A missing
    // "size" is passed on as a zero vector.
    auto s = ugui::Sprite::named(j["name"].get<std::string>(), readMember<Vec2>(j, "size", {}, ctx));
    s->pivot = readMember<Vec2>(j, "pivot", {0.5f, 0.5f}, ctx);
    // Zero and negative values are replaced as well as absent ones: 50 stays 50, while 0 and -5
    // both become 100. The stored value is therefore positive and can be used as a divisor.
    float ppu = readMember<float>(j, "pixelsPerUnit", 100, ctx);
    s->pixelsPerUnit = ppu > 0 ? ppu : 100;
    return s;
}

// ---- texture ----

std::string TemplateValue<std::shared_ptr<ugui::Texture2D>>::check(const TemplateJson& j,
                                                                   std::vector<std::string>& paths) {
    // Null is the only short form here. Unlike a sprite, a texture given as a string fails in
    // unknownKey, which wants an object.
    if (j.is_null()) return {};
    if (auto e = unknownKey(j, {"width", "height", "color", "format", "name"}); !e.empty()) return "a texture: " + e;
    // Both dimensions are required and proved to be integers here, before the range test below
    // extracts them.
    for (auto e :
         {checkMember<int>(j, "width", true, paths), checkMember<int>(j, "height", true, paths),
          checkMember<Color>(j, "color", false, paths), checkMember<ugui::TextureFormat>(j, "format", false, paths),
          checkMember<std::string>(j, "name", false, paths)})
        if (!e.empty()) return "a texture: " + e;
    // Must stay after the member checks: indexing and get<int>() are valid only once both keys are
    // known to exist with the right type.
    int w = j["width"].get<int>(), h = j["height"].get<int>();
    // Both ends are allowed, so 0 and 16384 pass and 16385 fails. At the upper limit the texture
    // has 16384 * 16384 = 268435456 pixels, a count that still fits a 32-bit int.
    if (w < 0 || h < 0 || w > 16384 || h > 16384) return "a texture: width and height must be within 0..16384";
    return {};
}

// An asset reference yields the shared texture the context holds, whereas a description makes a
// new Texture2D on each read, so two equal descriptions do not share pixels.
std::shared_ptr<ugui::Texture2D> TemplateValue<std::shared_ptr<ugui::Texture2D>>::read(const TemplateJson& j,
                                                                                       BuildContext& ctx) {
    if (j.is_null()) return nullptr;
    if (isAsset(j)) return std::static_pointer_cast<ugui::Texture2D>(ctx.asset(j));
    // The size and format are fixed at construction, so the format has to be read before the
    // pixels are filled. RGBA32 is used when none is given.
    auto t = std::make_shared<ugui::Texture2D>(
        j["width"].get<int>(), j["height"].get<int>(),
        readMember<ugui::TextureFormat>(j, "format", ugui::TextureFormat::RGBA32, ctx));
    t->name = readMember<std::string>(j, "name", {}, ctx);
    // Opaque white is the colour when none is given. The fill has to come before Apply(), which is
    // the step that commits pixel changes.
    t->Fill(readMember<Color>(j, "color", Color{1, 1, 1, 1}, ctx));
    t->Apply();
    return t;
}

// ---- curve ----

std::string TemplateValue<ugui::AnimationCurve>::check(const TemplateJson& j, std::vector<std::string>& paths) {
    // An empty list passes and gives a curve without keys. Each key may be a list or an object,
    // and the two forms can be mixed in one curve.
    if (!j.is_array()) return "a curve: expected a list of keys, got " + detail::describeJson(j);
    for (std::size_t i = 0; i < j.size(); ++i) {
        const TemplateJson& k = j[i];
        // For an object key, `e` is filled inside the else-if condition. An unknown name or a key
        // that is not an object leaves its message there and skips the member checks, and the test
        // after the branches reports it.
        std::string e;
        if (k.is_array()) {
            // The list form takes tangents as a pair or not at all: [0, 1] and [0, 1, 0, 2] pass,
            // [0, 1, 0] does not. To give just one tangent, the object form is needed.
            if ((k.size() != 2 && k.size() != 4) ||
                !std::all_of(k.begin(), k.end(), [](auto& x) { return detail::numberFits<float>(x); }))
                e = "expected [time, value] or [time, value, inTangent, outTangent]";
        } else if (e = unknownKey(k, {"time", "value", "inTangent", "outTangent"}); e.empty()) {
            // The loop does not stop at an error, so the emptiness test is what keeps the first
            // message from being overwritten by a later one.
            for (auto m :
                 {checkMember<float>(k, "time", true, paths), checkMember<float>(k, "value", true, paths),
                  checkMember<float>(k, "inTangent", false, paths), checkMember<float>(k, "outTangent", false, paths)})
                if (e.empty()) e = m;
        }
        // The index counts from zero, so the second key of a curve is reported as key 1.
        if (!e.empty()) return "a curve: key " + std::to_string(i) + ": " + e;
    }
    return {};
}

// Keys are passed on in document order; nothing is sorted here. Tangents left out become 0 in both
// forms, so [0, 1] and {"time": 0, "value": 1} give the same key.
ugui::AnimationCurve TemplateValue<ugui::AnimationCurve>::read(const TemplateJson& j, BuildContext& ctx) {
    std::vector<ugui::Keyframe> keys;
    for (auto& k : j) {
        if (k.is_array()) {
            // The size tests guard k[2] and k[3], which do not exist in the two-number form.
            keys.push_back({k[0].get<float>(), k[1].get<float>(), k.size() > 2 ? k[2].get<float>() : 0.0f,
                            k.size() > 3 ? k[3].get<float>() : 0.0f});
        } else {
            keys.push_back({k["time"].get<float>(), k["value"].get<float>(), readMember<float>(k, "inTangent", 0, ctx),
                            readMember<float>(k, "outTangent", 0, ctx)});
        }
    }
    return ugui::AnimationCurve(std::move(keys));
}

// Writes the four-number form for each key, whichever form it was read from. check() accepts that
// form and it keeps both tangents, so a captured curve can be read again.
TemplateJson TemplateValue<ugui::AnimationCurve>::write(const ugui::AnimationCurve& v, CaptureContext&) {
    TemplateJson out = TemplateJson::array();
    for (auto& k : v.keys()) out.push_back(TemplateJson::array({k.time, k.value, k.inTangent, k.outTangent}));
    return out;
}

// ---- particles' values ----

std::string TemplateValue<ugui::MinMax>::check(const TemplateJson& j, std::vector<std::string>&) {
    // A lone number is the short form for a range without spread. `paths` is unused because
    // neither form contains nested values.
    if (detail::numberFits<float>(j)) return {};
    if (j.is_array() && j.size() == 2 && detail::numberFits<float>(j[0]) && detail::numberFits<float>(j[1])) return {};
    return "expected a number or [min, max], got " + detail::describeJson(j);
}

ugui::MinMax TemplateValue<ugui::MinMax>::read(const TemplateJson& j, BuildContext&) {
    // Anything that is not a number must be the pair accepted by check(), so both elements are
    // indexed without testing the size again.
    if (j.is_number()) return ugui::MinMax(j.get<float>());
    return ugui::MinMax(j[0].get<float>(), j[1].get<float>());
}

TemplateJson TemplateValue<ugui::MinMax>::write(const ugui::MinMax& v, CaptureContext&) {
    // Equal ends shrink to a single number and others stay a pair: 2 and 2 are written as 2, 1 and
    // 3 as [1, 3]. Both are forms that check() accepts.
    if (v.min == v.max) return v.min;
    return TemplateJson::array({v.min, v.max});
}

std::string TemplateValue<ugui::Burst>::check(const TemplateJson& j, std::vector<std::string>& paths) {
    // Both members are required, which is what lets read() index them without fallbacks.
    if (auto e = unknownKey(j, {"time", "count"}); !e.empty()) return "a burst: " + e;
    for (auto e : {checkMember<float>(j, "time", true, paths), checkMember<int>(j, "count", true, paths)})
        if (!e.empty()) return "a burst: " + e;
    return {};
}

ugui::Burst TemplateValue<ugui::Burst>::read(const TemplateJson& j, BuildContext&) {
    return ugui::Burst{j["time"].get<float>(), j["count"].get<int>()};
}

TemplateJson TemplateValue<ugui::Burst>::write(const ugui::Burst& v, CaptureContext&) {
    // These key names must stay equal to the ones check() allows, or a captured burst would be
    // refused when it is loaded.
    return TemplateJson{{"time", v.time}, {"count", v.count}};
}

// ---- animation clips ----

std::string TemplateValue<ugui::AnimationClip>::check(const TemplateJson& j, std::vector<std::string>& paths) {
    // "wrapMode" may be left out, but a name and a length are needed. An asset reference has no
    // special handling for clips.
    if (auto e = unknownKey(j, {"name", "length", "wrapMode"}); !e.empty()) return "a clip: " + e;
    for (auto e : {checkMember<std::string>(j, "name", true, paths), checkMember<float>(j, "length", true, paths),
                   checkMember<ugui::WrapMode>(j, "wrapMode", false, paths)})
        if (!e.empty()) return "a clip: " + e;
    // Runs only after "length" is known to be a number. A length of exactly 0 is accepted.
    if (j["length"].get<float>() < 0) return "a clip: \"length\" must not be negative";
    return {};
}

ugui::AnimationClip TemplateValue<ugui::AnimationClip>::read(const TemplateJson& j, BuildContext& ctx) {
    // The initialiser is positional, so the order name, length, wrap mode has to follow the order
    // of the members in AnimationClip.
    return ugui::AnimationClip{j["name"].get<std::string>(), j["length"].get<float>(),
                               readMember<ugui::WrapMode>(j, "wrapMode", ugui::WrapMode::Default, ctx)};
}

TemplateJson TemplateValue<ugui::AnimationClip>::write(const ugui::AnimationClip& v, CaptureContext& ctx) {
    // The wrap mode goes through its own TemplateValue, so it is written in the form that
    // checkMember<WrapMode> expects. It is written even when it is Default.
    return TemplateJson{
        {"name", v.name}, {"length", v.length}, {"wrapMode", TemplateValue<ugui::WrapMode>::write(v.wrapMode, ctx)}};
}

// ---- dropdown options ----

std::string TemplateValue<ugui::OptionData>::check(const TemplateJson& j, std::vector<std::string>& paths) {
    // A plain string is short for an option with that text and no image. In the object form both
    // members are optional, so an empty object passes too and reads as an empty text with a null
    // image.
    if (j.is_string()) return {};
    if (auto e = unknownKey(j, {"text", "image"}); !e.empty()) return "an option: " + e;
    for (auto e : {checkMember<std::string>(j, "text", false, paths),
                   checkMember<std::shared_ptr<ugui::Sprite>>(j, "image", false, paths)})
        if (!e.empty()) return "an option: " + e;
    return {};
}

ugui::OptionData TemplateValue<ugui::OptionData>::read(const TemplateJson& j, BuildContext& ctx) {
    // Must come before the member reads, which look up keys and so need the object form.
    if (j.is_string()) return ugui::OptionData{j.get<std::string>(), nullptr};
    return ugui::OptionData{readMember<std::string>(j, "text", {}, ctx),
                            readMember<std::shared_ptr<ugui::Sprite>>(j, "image", nullptr, ctx)};
}

TemplateJson TemplateValue<ugui::OptionData>::write(const ugui::OptionData& v, CaptureContext& ctx) {
    // The object form is written even for an option that has only text, so an option loaded from a
    // plain string is captured as an object. The image is left to the sprite's own writer.
    return TemplateJson{{"text", v.text}, {"image", TemplateValue<std::shared_ptr<ugui::Sprite>>::write(v.image, ctx)}};
}

// ---- padding ----

std::string TemplateValue<ugui::RectOffset>::check(const TemplateJson& j, std::vector<std::string>& paths) {
    // A list settles the matter here, good or bad, and never reaches the object checks. It needs
    // exactly four integers, while the object form may leave sides out.
    if (j.is_array()) {
        if (j.size() == 4 && std::all_of(j.begin(), j.end(), [](auto& x) { return detail::numberFits<int>(x); }))
            return {};
        return "expected [left, right, top, bottom] as integers";
    }
    if (auto e = unknownKey(j, {"left", "right", "top", "bottom"}); !e.empty()) return "a padding: " + e;
    // One set of rules serves all four sides. Here the loop does stop at the first failing side,
    // since each check runs inside it.
    for (auto k : {"left", "right", "top", "bottom"})
        if (auto e = checkMember<int>(j, k, false, paths); !e.empty()) return "a padding: " + e;
    return {};
}

ugui::RectOffset TemplateValue<ugui::RectOffset>::read(const TemplateJson& j, BuildContext& ctx) {
    // The list order is left, right, top, bottom, not a walk around the rectangle: [8, 4, 2, 0]
    // means 8 on the left and 4 on the right. check() guaranteed the four elements.
    if (j.is_array()) return {j[0].get<int>(), j[1].get<int>(), j[2].get<int>(), j[3].get<int>()};
    // Sides left out are 0, so {"left": 8} gives 8, 0, 0, 0.
    return {readMember<int>(j, "left", 0, ctx), readMember<int>(j, "right", 0, ctx), readMember<int>(j, "top", 0, ctx),
            readMember<int>(j, "bottom", 0, ctx)};
}

TemplateJson TemplateValue<ugui::RectOffset>::write(const ugui::RectOffset& v, CaptureContext&) {
    // The order must match the one read() uses for lists; swapping two entries in just one of the
    // two would exchange sides on each round trip.
    return TemplateJson::array({v.left, v.right, v.top, v.bottom});
}

// ---- colour block ----

std::string TemplateValue<ugui::ColorBlock>::check(const TemplateJson& j, std::vector<std::string>& paths) {
    // Each member is optional, so an empty object is valid and yields the default block.
    if (auto e = unknownKey(j, {"normalColor", "highlightedColor", "pressedColor", "selectedColor", "disabledColor",
                                "colorMultiplier"});
        !e.empty())
        return "colours: " + e;
    for (auto k : {"normalColor", "highlightedColor", "pressedColor", "selectedColor", "disabledColor"})
        if (auto e = checkMember<Color>(j, k, false, paths); !e.empty()) return "colours: " + e;
    if (auto e = checkMember<float>(j, "colorMultiplier", false, paths); !e.empty()) return "colours: " + e;
    return {};
}

ugui::ColorBlock TemplateValue<ugui::ColorBlock>::read(const TemplateJson& j, BuildContext& ctx) {
    // The default-constructed block supplies the fallbacks: each member is replaced only if its
    // key is present. {"pressedColor": ...} thus changes one colour and keeps the other four and
    // the multiplier.
    ugui::ColorBlock b;
    b.normalColor = readMember<Color>(j, "normalColor", b.normalColor, ctx);
    b.highlightedColor = readMember<Color>(j, "highlightedColor", b.highlightedColor, ctx);
    b.pressedColor = readMember<Color>(j, "pressedColor", b.pressedColor, ctx);
    b.selectedColor = readMember<Color>(j, "selectedColor", b.selectedColor, ctx);
    b.disabledColor = readMember<Color>(j, "disabledColor", b.disabledColor, ctx);
    b.colorMultiplier = readMember<float>(j, "colorMultiplier", b.colorMultiplier, ctx);
    return b;
}

TemplateJson TemplateValue<ugui::ColorBlock>::write(const ugui::ColorBlock& v, CaptureContext& ctx) {
    using C = TemplateValue<Color>;
    // Writes all six members, including those still at their defaults, so a captured block does
    // not depend on what the defaults are when it is loaded. The names must stay in the list that
    // check() allows.
    return TemplateJson{
        {"normalColor", C::write(v.normalColor, ctx)},     {"highlightedColor", C::write(v.highlightedColor, ctx)},
        {"pressedColor", C::write(v.pressedColor, ctx)},   {"selectedColor", C::write(v.selectedColor, ctx)},
        {"disabledColor", C::write(v.disabledColor, ctx)}, {"colorMultiplier", v.colorMultiplier}};
}

}  // namespace engine

namespace engine::ugui {

// The strings are the names by which components and properties are known to the registry, so
// changing one breaks data that uses it. accessor() goes through a getter and setter, field()
// binds the data member itself; a property whose setter does more than store must not be turned
// into a field. Abstract bases are added ahead of the types that name them in extends().
void registerComponents(ComponentRegistry& r) {
    // Size and anchored position go through accessors because they are kept in line with the
    // engine Transform lazily. The hook then calls sync() once the component is built, so the
    // local position reflects the anchors, pivot and size together. The cast relies on the hook
    // being given the type it was registered with.
    r.add<RectTransform>("RectTransform",
                         accessor<RectTransform>("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin),
                         accessor<RectTransform>("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax),
                         accessor<RectTransform>("pivot", &RectTransform::pivot, &RectTransform::setPivot),
                         accessor<RectTransform>("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta),
                         accessor<RectTransform>("anchoredPosition", &RectTransform::anchoredPosition,
                                                 &RectTransform::setAnchoredPosition))
        .afterBuild([](Component& c) { static_cast<RectTransform&>(c).sync(); });

    // No RectTransform is asked for, so a camera can sit on a plain object.
    r.add<Camera>("Camera",
                  accessor<Camera>("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize),
                  accessor<Camera>("depth", &Camera::depth, &Camera::setDepth),
                  accessor<Camera>("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor));

    // "scaleFactor" is read through ownScaleFactor, the counterpart of setScaleFactor. Keep the
    // two paired, so that writing back a value that was read changes nothing.
    r.add<Canvas>("Canvas", accessor<Canvas>("renderMode", &Canvas::renderMode, &Canvas::setRenderMode),
                  accessor<Canvas>("worldCamera", &Canvas::worldCamera, &Canvas::setWorldCamera),
                  accessor<Canvas>("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance),
                  accessor<Canvas>("sortingLayerName", &Canvas::sortingLayerName, &Canvas::setSortingLayerName),
                  accessor<Canvas>("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder),
                  accessor<Canvas>("overrideSorting", &Canvas::overrideSorting, &Canvas::setOverrideSorting),
                  accessor<Canvas>("scaleFactor", &Canvas::ownScaleFactor, &Canvas::setScaleFactor),
                  accessor<Canvas>("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit,
                                   &Canvas::setReferencePixelsPerUnit))
        .needs("RectTransform");
    // "scaleFactor" and "referencePixelsPerUnit" also exist on Canvas, but these are the scaler's
    // own members, stored apart from the canvas's values.
    r.add<CanvasScaler>("CanvasScaler", field("uiScaleMode", &CanvasScaler::uiScaleMode),
                        field("scaleFactor", &CanvasScaler::scaleFactor),
                        field("referenceResolution", &CanvasScaler::referenceResolution),
                        field("screenMatchMode", &CanvasScaler::screenMatchMode),
                        field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight),
                        field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit));
    // Only alpha has a setter to go through; the three flags are written directly.
    r.add<CanvasGroup>("CanvasGroup", accessor<CanvasGroup>("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha),
                       field("interactable", &CanvasGroup::interactable),
                       field("blocksRaycasts", &CanvasGroup::blocksRaycasts),
                       field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups));
    r.add<GraphicRaycaster>("GraphicRaycaster",
                            field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics));

    // Holds what Text, Image and RawImage have in common. They name it in extends() and do not
    // list colour, raycast target or material again, so a property added here reaches all three.
    r.addAbstract<Graphic>("Graphic", accessor<Graphic>("color", &Graphic::color, &Graphic::setColor),
                           accessor<Graphic>("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget),
                           accessor<Graphic>("material", &Graphic::material, &Graphic::setMaterial));
    // The key "richText" is bound to the member supportRichText, the one place in this list where
    // the two names differ. Of Text's own properties only "text" uses a setter.
    r.add<Text>(
         "Text", accessor<Text>("text", &Text::text, &Text::setText), field("font", &Text::font),
         field("fontSize", &Text::fontSize), field("fontStyle", &Text::fontStyle),
         field("lineSpacing", &Text::lineSpacing), field("richText", &Text::supportRichText),
         field("alignment", &Text::alignment), field("horizontalOverflow", &Text::horizontalOverflow),
         field("verticalOverflow", &Text::verticalOverflow), field("resizeTextForBestFit", &Text::resizeTextForBestFit),
         field("resizeTextMinSize", &Text::resizeTextMinSize), field("resizeTextMaxSize", &Text::resizeTextMaxSize))
        .extends("Graphic")
        .needs("RectTransform");
    // Neither extends "Graphic" nor asks for a RectTransform, so the inherited graphic properties
    // are not available on it.
    r.add<Outline>("Outline", field("effectColor", &Outline::effectColor),
                   field("effectDistance", &Outline::effectDistance));
    // Sprite and fill amount go through setters, while the remaining fill and aspect options are
    // plain members.
    r.add<Image>("Image", accessor<Image>("sprite", &Image::sprite, &Image::setSprite), field("type", &Image::type),
                 field("fillMethod", &Image::fillMethod), field("fillOrigin", &Image::fillOrigin),
                 field("fillClockwise", &Image::fillClockwise),
                 accessor<Image>("fillAmount", &Image::fillAmount, &Image::setFillAmount),
                 field("preserveAspect", &Image::preserveAspect), field("fillCenter", &Image::fillCenter),
                 field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold))
        .extends("Graphic")
        .needs("RectTransform");
    r.add<RawImage>("RawImage", accessor<RawImage>("texture", &RawImage::texture, &RawImage::setTexture),
                    field("uvRect", &RawImage::uvRect))
        .extends("Graphic")
        .needs("RectTransform");

    // Shared by Button, Toggle, InputField and Dropdown, which inherit these four properties
    // through extends("Selectable").
    r.addAbstract<Selectable>(
        "Selectable", accessor<Selectable>("interactable", &Selectable::interactable, &Selectable::setInteractable),
        accessor<Selectable>("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic),
        field("transition", &Selectable::transition), field("colors", &Selectable::colors));
    // Has no properties of its own; all it can be given comes from Selectable.
    r.add<Button>("Button").extends("Selectable").needs("RectTransform");
    // "isOn" is set through SetIsOnWithoutNotify, so loading a toggle that is on does not run its
    // change listeners as if a player had clicked it.
    r.add<Toggle>(
         "Toggle",
         property<Toggle, bool>(
             "isOn", [](const Toggle& t) { return t.isOn(); }, [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); }),
         accessor<Toggle>("group", &Toggle::group, &Toggle::setGroup),
         accessor<Toggle>("graphic", &Toggle::graphic, &Toggle::setGraphic),
         field("toggleTransition", &Toggle::toggleTransition))
        .extends("Selectable")
        .needs("RectTransform");
    r.add<ToggleGroup>("ToggleGroup", field("allowSwitchOff", &ToggleGroup::allowSwitchOff));
    // The text is set without notifying for the same reason as a toggle's state: a value that
    // comes from data is not an edit by the player.
    r.add<InputField>(
         "InputField",
         property<InputField, std::string>(
             "text", [](const InputField& f) { return f.text(); },
             [](InputField& f, std::string s) { f.SetTextWithoutNotify(s); }),
         accessor<InputField>("contentType", &InputField::contentType, &InputField::setContentType),
         field("lineType", &InputField::lineType),
         accessor<InputField>("characterLimit", &InputField::characterLimit, &InputField::setCharacterLimit),
         field("readOnly", &InputField::readOnly),
         accessor<InputField>("textComponent", &InputField::textComponent, &InputField::setTextComponent),
         accessor<InputField>("placeholder", &InputField::placeholder, &InputField::setPlaceholder))
        .extends("Selectable")
        .needs("RectTransform");
    // The selected index is set silently too. Options, captions and value arrive as separate
    // properties, which is why the value gets a second pass in the hook.
    r.add<Dropdown>("Dropdown", accessor<Dropdown>("options", &Dropdown::options, &Dropdown::setOptions),
                    property<Dropdown, int>(
                        "value", [](const Dropdown& d) { return d.value(); },
                        [](Dropdown& d, int v) { d.SetValueWithoutNotify(v); }),
                    accessor<Dropdown>("captionText", &Dropdown::captionText, &Dropdown::setCaptionText),
                    accessor<Dropdown>("captionImage", &Dropdown::captionImage, &Dropdown::setCaptionImage),
                    field("itemHeight", &Dropdown::itemHeight), field("itemFontSize", &Dropdown::itemFontSize))
        .extends("Selectable")
        .needs("RectTransform")
        .afterBuild([](Component& c) {
            auto& d = static_cast<Dropdown&>(c);
            // Applies the current value once more now that the options and caption targets are in
            // place, so the outcome does not hang on the order in which the properties were set.
            d.SetValueWithoutNotify(d.value());
        });

    // Only settings are registered. Velocity and drag state are left out, so they are not part of
    // what a template describes.
    r.add<ScrollRect>("ScrollRect", accessor<ScrollRect>("content", &ScrollRect::content, &ScrollRect::setContent),
                      accessor<ScrollRect>("viewport", &ScrollRect::viewport, &ScrollRect::setViewport),
                      field("horizontal", &ScrollRect::horizontal), field("vertical", &ScrollRect::vertical),
                      field("movementType", &ScrollRect::movementType), field("elasticity", &ScrollRect::elasticity),
                      field("inertia", &ScrollRect::inertia), field("decelerationRate", &ScrollRect::decelerationRate),
                      field("scrollSensitivity", &ScrollRect::scrollSensitivity))
        .needs("RectTransform");
    r.add<Mask>("Mask", field("showMaskGraphic", &Mask::showMaskGraphic)).needs("RectTransform");

    // No RectTransform is named here, unlike for the layout groups that arrange children.
    r.add<LayoutElement>("LayoutElement", field("ignoreLayout", &LayoutElement::ignoreLayout),
                         field("minWidth", &LayoutElement::minWidth), field("minHeight", &LayoutElement::minHeight),
                         field("preferredWidth", &LayoutElement::preferredWidth),
                         field("preferredHeight", &LayoutElement::preferredHeight),
                         field("flexibleWidth", &LayoutElement::flexibleWidth),
                         field("flexibleHeight", &LayoutElement::flexibleHeight));
    // Root of the layout chain. The grid extends it directly, the horizontal and vertical groups
    // by way of the next entry, so padding and child alignment reach all three.
    r.addAbstract<LayoutGroup>("LayoutGroup", field("padding", &LayoutGroup::padding),
                               field("childAlignment", &LayoutGroup::childAlignment));
    // Middle step of the chain: a VerticalLayoutGroup gets "spacing" from here and "padding" from
    // LayoutGroup. It is abstract, so only the two concrete groups below are meant to be created.
    r.addAbstract<HorizontalOrVerticalLayoutGroup>(
         "HorizontalOrVerticalLayoutGroup", field("spacing", &HorizontalOrVerticalLayoutGroup::spacing),
         field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth),
         field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight),
         field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth),
         field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight),
         field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement))
        .extends("LayoutGroup");
    r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup")
        .extends("HorizontalOrVerticalLayoutGroup")
        .needs("RectTransform");
    r.add<VerticalLayoutGroup>("VerticalLayoutGroup").extends("HorizontalOrVerticalLayoutGroup").needs("RectTransform");
    // Lists its own "spacing" because it extends LayoutGroup directly and so inherits none from
    // HorizontalOrVerticalLayoutGroup.
    r.add<GridLayoutGroup>(
         "GridLayoutGroup", field("cellSize", &GridLayoutGroup::cellSize), field("spacing", &GridLayoutGroup::spacing),
         field("startCorner", &GridLayoutGroup::startCorner), field("startAxis", &GridLayoutGroup::startAxis),
         field("constraint", &GridLayoutGroup::constraint), field("constraintCount", &GridLayoutGroup::constraintCount))
        .extends("LayoutGroup")
        .needs("RectTransform");
    r.add<ContentSizeFitter>("ContentSizeFitter", field("horizontalFit", &ContentSizeFitter::horizontalFit),
                             field("verticalFit", &ContentSizeFitter::verticalFit))
        .needs("RectTransform");

    // The clip list and the single clip both go through setters, unlike the two playback options.
    r.add<Animation>("Animation", accessor<Animation>("clips", &Animation::clips, &Animation::setClips),
                     accessor<Animation>("clip", &Animation::clip, &Animation::setClip),
                     field("playAutomatically", &Animation::playAutomatically),
                     field("wrapMode", &Animation::wrapMode));

    // maxParticles is the only property here with a setter; the others are written straight into
    // the component.
    r.add<ParticleSystem>(
        "ParticleSystem", field("duration", &ParticleSystem::duration), field("loop", &ParticleSystem::loop),
        field("startDelay", &ParticleSystem::startDelay), field("startLifetime", &ParticleSystem::startLifetime),
        field("startSpeed", &ParticleSystem::startSpeed), field("startSize", &ParticleSystem::startSize),
        field("startColor", &ParticleSystem::startColor), field("gravityModifier", &ParticleSystem::gravityModifier),
        field("simulationSpace", &ParticleSystem::simulationSpace), field("playOnAwake", &ParticleSystem::playOnAwake),
        field("useUnscaledTime", &ParticleSystem::useUnscaledTime),
        accessor<ParticleSystem>("maxParticles", &ParticleSystem::maxParticles, &ParticleSystem::setMaxParticles),
        field("emissionEnabled", &ParticleSystem::emissionEnabled),
        field("rateOverTime", &ParticleSystem::rateOverTime), field("bursts", &ParticleSystem::bursts),
        field("shape", &ParticleSystem::shape), field("radius", &ParticleSystem::radius),
        field("angle", &ParticleSystem::angle), field("boxSize", &ParticleSystem::boxSize),
        field("sortingLayerName", &ParticleSystem::sortingLayerName),
        field("sortingOrder", &ParticleSystem::sortingOrder), field("material", &ParticleSystem::material),
        field("randomSeed", &ParticleSystem::randomSeed));

    // Trigger flag and offset are shared by the box and circle colliders below, which add only
    // their own dimensions and need no RectTransform.
    r.addAbstract<Collider2D>("Collider2D", field("isTrigger", &Collider2D::isTrigger),
                              field("offset", &Collider2D::offset));
    r.add<BoxCollider2D>("BoxCollider2D", field("size", &BoxCollider2D::size)).extends("Collider2D");
    r.add<CircleCollider2D>("CircleCollider2D", field("radius", &CircleCollider2D::radius)).extends("Collider2D");
}

}  // namespace engine::ugui
