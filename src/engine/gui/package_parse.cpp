// SPDX-License-Identifier: MIT
// Reading a package document into descriptions. Every property has a setter
// in a table, with the object types that accept it; anything else is an error
// that names the file, the object and the property.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/gui/package.h"

namespace engine::gui {

namespace {

using Json = nlohmann::ordered_json;

// One bit per object type, so that a table row can name the types that accept a property in a
// single mask. This needs enumerator values below 32.
constexpr std::uint32_t bit(ObjectType t) { return 1u << static_cast<unsigned>(t); }
constexpr std::uint32_t kTexts = bit(ObjectType::Text) | bit(ObjectType::RichText) | bit(ObjectType::Input);
// The kinds that are built from a ComponentDef. A top-level component is one of them, and a child
// of such a kind has either a src or an inline definition.
constexpr std::uint32_t kComps = bit(ObjectType::Component) | bit(ObjectType::Button) | bit(ObjectType::Label) |
                                 bit(ObjectType::ProgressBar) | bit(ObjectType::ComboBox);
// The same set as the words in kChildTypes, so a row with this mask is open to every child. A new
// child type has to be added in both places.
constexpr std::uint32_t kChildren = kTexts | kComps | bit(ObjectType::Image) | bit(ObjectType::Graph) |
                                    bit(ObjectType::Loader) | bit(ObjectType::Group) | bit(ObjectType::List);

bool isComponentKind(ObjectType t) { return (kComps & bit(t)) != 0; }

// Where a value comes from, for messages: "<file>: <what> '<path>': ...".
struct Where {
    // A reference, so the string must outlive the Where. In this code it is the file name held by
    // a Ctx or by parse().
    const std::string& file;
    std::string what;
    std::string path;

    // Throws with the full message, for example "Main.json: object 'Panel/ok': property 'alpha'
    // must be between 0 and 1". Being noreturn, it lets the readers below go on after a failed
    // check without an else branch, and lets choice() end without a return.
    [[noreturn]] void fail(const std::string& message) const {
        throw PackageError(file + ": " + what + " '" + path + "': " + message);
    }
    [[noreturn]] void failProp(std::string_view prop, const std::string& message) const {
        fail("property '" + std::string(prop) + "' " + message);
    }
};

// Takes whole and fractional JSON numbers alike. A value of another kind, such as the string "12"
// or null, throws instead of being converted.
float number(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_number()) w.failProp(prop, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) w.failProp(prop, "must be a finite number");
    return static_cast<float>(d);
}

// Keeps double precision, for the min, max and value of a progress bar.
double numberD(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_number()) w.failProp(prop, "must be a number");
    return v.get<double>();
}

// Goes by the kind of the JSON number, not by its value: 3 is accepted and 3.0 is refused, because
// the JSON library keeps it as floating point. The limit of 1,000,000,000 either way lies inside a
// 32-bit int, so the cast keeps the number.
int integer(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_number_integer()) w.failProp(prop, "must be a whole number");
    const auto n = v.get<long long>();
    if (n < -1000000000LL || n > 1000000000LL) w.failProp(prop, "is out of range");
    return static_cast<int>(n);
}

bool boolean(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_boolean()) w.failProp(prop, "must be true or false");
    return v.get<bool>();
}

std::string text(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_string()) w.failProp(prop, "must be a string");
    return v.get<std::string>();
}

// With scalarAllowed a single number stands for both parts, so a scale of 2 reads as {2, 2}.
// Without it, as for a pivot, a single number is an error.
Vec2 pair(const Json& v, const Where& w, std::string_view prop, bool scalarAllowed = false) {
    if (scalarAllowed && v.is_number()) {
        const float f = number(v, w, prop);
        return {f, f};
    }
    if (!v.is_array() || v.size() != 2) w.failProp(prop, "must be an array of two numbers");
    return {number(v[0], w, prop), number(v[1], w, prop)};
}

Rect rect(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_array() || v.size() != 4) w.failProp(prop, "must be an array of four numbers [x, y, width, height]");
    return {number(v[0], w, prop), number(v[1], w, prop), number(v[2], w, prop), number(v[3], w, prop)};
}

// Text that parseColor cannot read stops the load; there is no fallback colour.
Color color(const Json& v, const Where& w, std::string_view prop) {
    const std::string s = text(v, w, prop);
    auto c = parseColor(s);
    if (!c) w.failProp(prop, "must be a colour \"#rrggbb\" or \"#rrggbbaa\", not \"" + s + "\"");
    return *c;
}

// An empty array is accepted. An element that is no string fails under the name of the whole
// property.
std::vector<std::string> strings(const Json& v, const Where& w, std::string_view prop) {
    if (!v.is_array()) w.failProp(prop, "must be an array of strings");
    std::vector<std::string> out;
    for (const auto& e : v) out.push_back(text(e, w, prop));
    return out;
}

// Looks a word up in a table, letter case included. The length N is deduced from the array, so a
// new row needs no other change. A miss lists the table's words in order: "center" for
// verticalAlign gives 'must be one of top, middle, bottom, not "center"'.
template <class E, std::size_t N>
E choice(const Json& v, const Where& w, std::string_view prop, const std::pair<const char*, E> (&options)[N]) {
    const std::string s = text(v, w, prop);
    for (const auto& [name, value] : options)
        if (s == name) return value;
    std::string allowed;
    for (const auto& [name, value] : options) allowed += (allowed.empty() ? "" : ", ") + std::string(name);
    w.failProp(prop, "must be one of " + allowed + ", not \"" + s + "\"");
}

// The tables for choice() pair the JSON spelling with its enum value. A row added to one is
// accepted by the readers that use it and appears in their error text at once.
constexpr std::pair<const char*, AlignType> kAligns[] = {
    {"left", AlignType::Left}, {"center", AlignType::Center}, {"right", AlignType::Right}};
constexpr std::pair<const char*, VertAlignType> kVertAligns[] = {
    {"top", VertAlignType::Top}, {"middle", VertAlignType::Middle}, {"bottom", VertAlignType::Bottom}};
constexpr std::pair<const char*, AutoSizeType> kAutoSizes[] = {{"none", AutoSizeType::None},
                                                               {"both", AutoSizeType::Both},
                                                               {"height", AutoSizeType::Height},
                                                               {"shrink", AutoSizeType::Shrink}};
constexpr std::pair<const char*, FillType> kFills[] = {{"none", FillType::None},
                                                       {"scale", FillType::Scale},
                                                       {"scaleMatchHeight", FillType::ScaleMatchHeight},
                                                       {"scaleMatchWidth", FillType::ScaleMatchWidth},
                                                       {"scaleFree", FillType::ScaleFree},
                                                       {"scaleNoBorder", FillType::ScaleNoBorder}};
constexpr std::pair<const char*, OverflowType> kOverflows[] = {
    {"visible", OverflowType::Visible}, {"hidden", OverflowType::Hidden}, {"scroll", OverflowType::Scroll}};
constexpr std::pair<const char*, ScrollType> kScrolls[] = {
    {"vertical", ScrollType::Vertical}, {"horizontal", ScrollType::Horizontal}, {"both", ScrollType::Both}};
constexpr std::pair<const char*, ChildrenRenderOrder> kRenderOrders[] = {{"ascent", ChildrenRenderOrder::Ascent},
                                                                         {"descent", ChildrenRenderOrder::Descent},
                                                                         {"arch", ChildrenRenderOrder::Arch}};
constexpr std::pair<const char*, GraphShape> kShapes[] = {
    {"empty", GraphShape::Empty}, {"rect", GraphShape::Rect}, {"ellipse", GraphShape::Ellipse}};
constexpr std::pair<const char*, ButtonMode> kModes[] = {
    {"common", ButtonMode::Common}, {"check", ButtonMode::Check}, {"radio", ButtonMode::Radio}};
constexpr std::pair<const char*, ProgressTitleType> kTitleTypes[] = {{"percent", ProgressTitleType::Percent},
                                                                     {"valueAndMax", ProgressTitleType::ValueAndMax},
                                                                     {"value", ProgressTitleType::Value},
                                                                     {"max", ProgressTitleType::Max}};
constexpr std::pair<const char*, ListLayoutType> kLayouts[] = {{"column", ListLayoutType::SingleColumn},
                                                               {"row", ListLayoutType::SingleRow},
                                                               {"flowHorizontal", ListLayoutType::FlowHorizontal},
                                                               {"flowVertical", ListLayoutType::FlowVertical}};
constexpr std::pair<const char*, ListSelectionMode> kSelections[] = {
    {"single", ListSelectionMode::Single},
    {"multiple", ListSelectionMode::Multiple},
    {"multipleSingleClick", ListSelectionMode::MultipleSingleClick},
    {"none", ListSelectionMode::None}};
constexpr std::pair<const char*, ObjectType> kChildTypes[] = {
    {"image", ObjectType::Image},       {"graph", ObjectType::Graph}, {"text", ObjectType::Text},
    {"richText", ObjectType::RichText}, {"input", ObjectType::Input}, {"loader", ObjectType::Loader},
    {"group", ObjectType::Group},       {"list", ObjectType::List},   {"component", ObjectType::Component},
    {"button", ObjectType::Button},     {"label", ObjectType::Label}, {"progressBar", ObjectType::ProgressBar},
    {"comboBox", ObjectType::ComboBox}};
// A top-level definition may be of these kinds alone. The words are the same as in kChildTypes, so
// a child can state the type of the component it names.
constexpr std::pair<const char*, ObjectType> kComponentTypes[] = {{"component", ObjectType::Component},
                                                                  {"button", ObjectType::Button},
                                                                  {"label", ObjectType::Label},
                                                                  {"progressBar", ObjectType::ProgressBar},
                                                                  {"comboBox", ObjectType::ComboBox}};

// The package being read: its name, for turning item names into addresses.
struct Ctx {
    std::string file;
    std::string packageName;

    std::string url(const std::string& nameOrUrl) const {
        if (nameOrUrl.empty() || nameOrUrl.starts_with("ui://")) return nameOrUrl;
        return "ui://" + packageName + "/" + nameOrUrl;
    }
};

// ---- child properties ----

struct ChildState {
    const Ctx& ctx;
    // Width and height are gathered here because they may come in either order and parseChild
    // accepts both or neither. It sets d.size from them after its loop.
    bool hasWidth = false, hasHeight = false;
    float width = 0, height = 0;
};

using DescSetter = void (*)(ObjectDesc&, const Json&, const Where&, ChildState&);

// A row names a property, the types that accept it and the function that stores it. The setters
// are plain function pointers, so the lambdas in the table capture nothing and get their context
// through the arguments.
struct DescProp {
    const char* name;
    std::uint32_t types;
    DescSetter set;
};

// What a child's object may set. Some setters branch on d.type, so parseChild settles the type
// before it runs them. They run in document order, so a rule that joins two properties cannot be
// checked in a setter; it belongs after the loop, as for width and height, or in checkChildren.
const DescProp kDescProps[] = {
    {"name", kChildren, [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.name = text(v, w, "name"); }},
    {"x", kChildren, [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.x = number(v, w, "x"); }},
    {"y", kChildren, [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.y = number(v, w, "y"); }},
    {"width", kChildren,
     [](ObjectDesc&, const Json& v, const Where& w, ChildState& s) {
         s.width = number(v, w, "width");
         s.hasWidth = true;
     }},
    {"height", kChildren,
     [](ObjectDesc&, const Json& v, const Where& w, ChildState& s) {
         s.height = number(v, w, "height");
         s.hasHeight = true;
     }},
    {"scale", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.scale = pair(v, w, "scale", true); }},
    {"pivot", kChildren, [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.pivot = pair(v, w, "pivot"); }},
    {"anchor", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.anchor = boolean(v, w, "anchor"); }},
    {"rotation", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.rotation = number(v, w, "rotation"); }},
    {"alpha", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         // Both ends are accepted. A value outside is an error and is not clamped.
         d.alpha = number(v, w, "alpha");
         if (d.alpha < 0 || d.alpha > 1) w.failProp("alpha", "must be between 0 and 1");
     }},
    {"visible", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.visible = boolean(v, w, "visible"); }},
    {"touchable", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.touchable = boolean(v, w, "touchable"); }},
    {"grayed", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.grayed = boolean(v, w, "grayed"); }},
    {"group", kChildren & ~bit(ObjectType::Group),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.group = text(v, w, "group"); }},
    {"data", kChildren, [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.data = text(v, w, "data"); }},
    {"display", kChildren,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         if (!v.is_object()) w.failProp("display", "must be an object {\"controller\": name, \"pages\": [names]}");
         // The page names are kept as written. The parent's controllers may stand later in the
         // document, so checkChildren turns the names into indices when both have been read.
         GearDisplayDesc g;
         bool hasController = false, hasPages = false;
         for (auto& [k, e] : v.items()) {
             if (k == "controller") {
                 g.controller = text(e, w, "display.controller");
                 hasController = true;
             } else if (k == "pages") {
                 g.pageNames = strings(e, w, "display.pages");
                 hasPages = true;
             } else {
                 w.failProp("display", "has an unknown member '" + k + "'");
             }
         }
         // What counts is that the members are there: an empty "pages" array passes.
         if (!hasController || !hasPages) w.failProp("display", "needs both \"controller\" and \"pages\"");
         d.display = std::move(g);
     }},
    // texts
    {"text", kTexts, [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.text = text(v, w, "text"); }},
    {"font", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.format.font = text(v, w, "font"); }},
    {"fontSize", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         d.format.size = number(v, w, "fontSize");
         if (d.format.size <= 0) w.failProp("fontSize", "must be above 0");
     }},
    {"color", kTexts | bit(ObjectType::Image) | bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         // One key with two places to go: images and loaders have a colour of their own, a text
         // keeps it in its format.
         const Color c = color(v, w, "color");
         if (isComponentKind(d.type) || d.type == ObjectType::Image || d.type == ObjectType::Loader)
             d.color = c;
         else
             d.format.color = c;
     }},
    {"bold", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.format.bold = boolean(v, w, "bold"); }},
    {"italic", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.format.italic = boolean(v, w, "italic"); }},
    {"underline", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.format.underline = boolean(v, w, "underline"); }},
    {"align", kTexts | bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         // Stored in the description and in its text format, so the two agree.
         d.align = d.format.align = choice(v, w, "align", kAligns);
     }},
    {"verticalAlign", kTexts | bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         d.verticalAlign = choice(v, w, "verticalAlign", kVertAligns);
     }},
    {"autoSize", kTexts | bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         // The same key is a boolean on a loader and one of four words on a text. So true is an
         // error on a text, and "both" is one on a loader.
         if (d.type == ObjectType::Loader)
             d.loaderAutoSize = boolean(v, w, "autoSize");
         else
             d.autoSize = choice(v, w, "autoSize", kAutoSizes);
     }},
    {"singleLine", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.singleLine = boolean(v, w, "singleLine"); }},
    {"lineSpacing", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.format.lineSpacing = number(v, w, "lineSpacing"); }},
    {"letterSpacing", kTexts,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         d.format.letterSpacing = number(v, w, "letterSpacing");
     }},
    {"templateVars", bit(ObjectType::Text) | bit(ObjectType::RichText),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.templateVars = boolean(v, w, "templateVars"); }},
    {"linkColor", bit(ObjectType::RichText),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.linkColor = color(v, w, "linkColor"); }},
    {"prompt", bit(ObjectType::Input),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.prompt = text(v, w, "prompt"); }},
    {"maxLength", bit(ObjectType::Input),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         d.maxLength = integer(v, w, "maxLength");
         if (d.maxLength < 0) w.failProp("maxLength", "must be 0 or more");
     }},
    {"password", bit(ObjectType::Input),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.password = boolean(v, w, "password"); }},
    // pictures and loaders
    {"url", bit(ObjectType::Image) | bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState& s) { d.url = s.ctx.url(text(v, w, "url")); }},
    {"fill", bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.fill = choice(v, w, "fill", kFills); }},
    {"animation", bit(ObjectType::Loader),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.animation = text(v, w, "animation"); }},
    // graphs
    {"shape", bit(ObjectType::Graph),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.shape = choice(v, w, "shape", kShapes); }},
    {"fillColor", bit(ObjectType::Graph),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.fillColor = color(v, w, "fillColor"); }},
    {"lineColor", bit(ObjectType::Graph),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.lineColor = color(v, w, "lineColor"); }},
    {"lineSize", bit(ObjectType::Graph),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.lineSize = number(v, w, "lineSize"); }},
    // lists
    {"defaultItem", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState& s) {
         // Made a full address at once, so a bare item name means the package being read, wherever
         // the list is used later.
         d.defaultItem = s.ctx.url(text(v, w, "defaultItem"));
     }},
    {"layout", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.layout = choice(v, w, "layout", kLayouts); }},
    {"columnCount", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.columnCount = integer(v, w, "columnCount"); }},
    {"lineCount", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.lineCount = integer(v, w, "lineCount"); }},
    {"lineGap", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.lineGap = number(v, w, "lineGap"); }},
    {"columnGap", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.columnGap = number(v, w, "columnGap"); }},
    {"selectionMode", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         d.selectionMode = choice(v, w, "selectionMode", kSelections);
     }},
    {"overflow", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.overflow = choice(v, w, "overflow", kOverflows); }},
    {"scroll", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.scroll = choice(v, w, "scroll", kScrolls); }},
    {"renderOrder", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         d.renderOrder = choice(v, w, "renderOrder", kRenderOrders);
     }},
    {"apexIndex", bit(ObjectType::List),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.apexIndex = integer(v, w, "apexIndex"); }},
    {"items", bit(ObjectType::List) | bit(ObjectType::ComboBox),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState& s) {
         // A combo box takes plain strings, a list takes objects. The definition table has an
         // "items" row for combo boxes as well; that one serves top-level components, this one
         // serves children.
         if (d.type == ObjectType::ComboBox) {
             d.comboItems = strings(v, w, "items");
             return;
         }
         if (!v.is_array()) w.failProp("items", "must be an array of items");
         for (const auto& e : v) {
             if (!e.is_object()) w.failProp("items", "must hold objects {\"url\", \"name\", \"title\", \"icon\"}");
             // Members may be left out, so {} is a valid item with the defaults of ListItemDesc.
             // An unknown member is an error, so a misspelt "titel" does not go unnoticed.
             ListItemDesc item;
             for (auto& [k, m] : e.items()) {
                 if (k == "url")
                     item.url = s.ctx.url(text(m, w, "items.url"));
                 else if (k == "name")
                     item.name = text(m, w, "items.name");
                 else if (k == "title")
                     item.title = text(m, w, "items.title");
                 else if (k == "icon")
                     item.icon = s.ctx.url(text(m, w, "items.icon"));
                 else
                     w.failProp("items", "has an item with an unknown member '" + k + "'");
             }
             d.items.push_back(std::move(item));
         }
     }},
    {"opaque", bit(ObjectType::List) | kComps,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.opaque = boolean(v, w, "opaque"); }},
    // component kinds (instance values over the component's own)
    {"src", kComps, [](ObjectDesc& d, const Json& v, const Where& w, ChildState& s) {
         // An empty src is how the resolver and the builder recognise an inline child, so it
         // cannot be allowed as a value. src keeps the text as written; srcUrl is the full address
         // that both of them look up.
         d.src = text(v, w, "src");
         if (d.src.empty()) w.failProp("src", "must name a component");
         d.srcUrl = s.ctx.url(d.src);
     }},
    {"title", bit(ObjectType::Button) | bit(ObjectType::Label),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.title = text(v, w, "title"); }},
    {"icon", bit(ObjectType::Button) | bit(ObjectType::Label),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState& s) { d.icon = s.ctx.url(text(v, w, "icon")); }},
    {"selected", bit(ObjectType::Button),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.selected = boolean(v, w, "selected"); }},
    {"value", bit(ObjectType::ProgressBar),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.value = numberD(v, w, "value"); }},
    {"max", bit(ObjectType::ProgressBar),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.max = numberD(v, w, "max"); }},
    {"values", bit(ObjectType::ComboBox),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.comboValues = strings(v, w, "values"); }},
    {"selectedIndex", bit(ObjectType::ComboBox),
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) { d.selectedIndex = integer(v, w, "selectedIndex"); }},
    {"pages", kComps,
     [](ObjectDesc& d, const Json& v, const Where& w, ChildState&) {
         // The pairs are collected in document order. The controllers belong to the component the
         // child is made from, which may not be read yet, so their names are checked later: by
         // checkChildren for an inline child, by resolveReferences for a src in the same package.
         if (!v.is_object()) w.failProp("pages", "must be an object {controller: page}");
         for (auto& [k, e] : v.items()) d.pages.emplace_back(k, text(e, w, "pages"));
     }},
};

// Null means that no row has the name. Whether the row fits the child's type is left to the
// caller.
const DescProp* findDescProp(std::string_view name) {
    for (const auto& p : kDescProps)
        if (name == p.name) return &p;
    return nullptr;
}

// ---- component definition properties ----

struct DefState {
    const Ctx& ctx;
    // Flags are enough here, as the setters write the numbers straight into the definition's size.
    // They matter to parseTopComponent; the width and height of an inline child go through
    // ChildState.
    bool hasWidth = false, hasHeight = false;
};

using DefSetter = void (*)(ComponentDef&, const Json&, const Where&, DefState&);

// inlineToo is false where the child table has the same name for the same kinds. parseChild asks
// that table first, so such a row serves top-level components. A property that is added to both
// tables needs false here, one that is added to this table alone needs true to work on inline
// children.
struct DefProp {
    const char* name;
    std::uint32_t types;
    bool inlineToo;  // also allowed on an inline child (not taken by the child's own properties)
    DefSetter set;
};

// Declared ahead of the table because its "children" row calls it. The call leads back to this
// table through parseChild, and that recursion is what reads nested inline components.
void parseChildren(ComponentDef& def, const Json& v, const Where& w, const Ctx& ctx);

const DefProp kDefProps[] = {
    {"width", kComps, false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState& s) {
         // The flag records that the key was there, so a width of 0 counts as given and is not
         // replaced by the extent of the children.
         d.size.x = number(v, w, "width");
         s.hasWidth = true;
     }},
    {"height", kComps, false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState& s) {
         d.size.y = number(v, w, "height");
         s.hasHeight = true;
     }},
    {"opaque", kComps, false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.opaque = boolean(v, w, "opaque"); }},
    {"pivot", kComps, false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.pivot = pair(v, w, "pivot"); }},
    {"anchor", kComps, false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.anchor = boolean(v, w, "anchor"); }},
    {"hitArea", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.hitArea = rect(v, w, "hitArea"); }},
    {"overflow", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         d.overflow = choice(v, w, "overflow", kOverflows);
     }},
    {"scroll", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.scroll = choice(v, w, "scroll", kScrolls); }},
    {"renderOrder", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         d.renderOrder = choice(v, w, "renderOrder", kRenderOrders);
     }},
    {"apexIndex", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.apexIndex = integer(v, w, "apexIndex"); }},
    {"controllers", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         if (!v.is_array()) w.failProp("controllers", "must be an array");
         for (const auto& e : v) {
             if (!e.is_object()) w.failProp("controllers", "must hold objects {\"name\", \"pages\", \"selected\"}");
             ControllerDef c;
             bool hasName = false, hasPages = false;
             // Kept aside until the members have been read: "selected" may be written before
             // "pages", and a page name cannot be looked up until the pages are known. It points
             // into the document, which outlives the loop.
             const Json* selected = nullptr;
             for (auto& [k, m] : e.items()) {
                 if (k == "name") {
                     c.name = text(m, w, "controllers.name");
                     hasName = true;
                 } else if (k == "pages") {
                     c.pages = strings(m, w, "controllers.pages");
                     hasPages = true;
                 } else if (k == "selected") {
                     selected = &m;
                 } else {
                     w.failProp("controllers", "has a controller with an unknown member '" + k + "'");
                 }
             }
             if (!hasName || !hasPages) w.failProp("controllers", "needs \"name\" and \"pages\" for every controller");
             if (selected) {
                 // A page is selected by name or by index: with pages ["up", "down"], both "down"
                 // and 1 give 1. An index must be below the page count, so a controller without
                 // pages cannot select one. Without "selected" the default of ControllerDef
                 // stands.
                 if (selected->is_string()) {
                     const std::string page = selected->get<std::string>();
                     auto it = std::find(c.pages.begin(), c.pages.end(), page);
                     if (it == c.pages.end())
                         w.failProp("controllers", "'" + c.name + "' has no page '" + page + "' to select");
                     c.selected = static_cast<int>(it - c.pages.begin());
                 } else {
                     c.selected = integer(*selected, w, "controllers.selected");
                     if (c.selected < 0 || c.selected >= static_cast<int>(c.pages.size()))
                         w.failProp("controllers", "'" + c.name + "' selects a page it does not have");
                 }
             }
             // Names have to be unique within the component, since displays, instance pages and
             // getController refer to a controller by name.
             for (auto& other : d.controllers)
                 if (other.name == c.name) w.failProp("controllers", "has two controllers named '" + c.name + "'");
             d.controllers.push_back(std::move(c));
         }
     }},
    {"transitions", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         if (!v.is_array()) w.failProp("transitions", "must be an array");
         for (const auto& e : v) {
             if (!e.is_object()) w.failProp("transitions", "must hold objects {\"name\", \"duration\", ...}");
             // The name is required; members that are not written keep the defaults of
             // TransitionDef.
             TransitionDef t;
             bool hasName = false;
             for (auto& [k, m] : e.items()) {
                 if (k == "name") {
                     t.name = text(m, w, "transitions.name");
                     hasName = true;
                 } else if (k == "duration") {
                     t.duration = number(m, w, "transitions.duration");
                     if (t.duration < 0) w.failProp("transitions", "'" + t.name + "' has a negative duration");
                 } else if (k == "autoPlay") {
                     t.autoPlay = boolean(m, w, "transitions.autoPlay");
                 } else if (k == "autoPlayTimes") {
                     t.autoPlayTimes = integer(m, w, "transitions.autoPlayTimes");
                 } else if (k == "autoPlayDelay") {
                     t.autoPlayDelay = number(m, w, "transitions.autoPlayDelay");
                 } else {
                     w.failProp("transitions", "has a transition with an unknown member '" + k + "'");
                 }
             }
             if (!hasName) w.failProp("transitions", "needs a \"name\" for every transition");
             d.transitions.push_back(std::move(t));
         }
     }},
    {"children", kComps, true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState& s) { parseChildren(d, v, w, s.ctx); }},
    {"mode", bit(ObjectType::Button), true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.mode = choice(v, w, "mode", kModes); }},
    {"title", bit(ObjectType::Button) | bit(ObjectType::Label), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.title = text(v, w, "title"); }},
    {"selectedTitle", bit(ObjectType::Button), true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.selectedTitle = text(v, w, "selectedTitle"); }},
    {"icon", bit(ObjectType::Button) | bit(ObjectType::Label), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState& s) { d.icon = s.ctx.url(text(v, w, "icon")); }},
    {"selected", bit(ObjectType::Button), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.selected = boolean(v, w, "selected"); }},
    {"min", bit(ObjectType::ProgressBar), true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.min = numberD(v, w, "min"); }},
    {"max", bit(ObjectType::ProgressBar), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.max = numberD(v, w, "max"); }},
    {"value", bit(ObjectType::ProgressBar), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.value = numberD(v, w, "value"); }},
    {"titleType", bit(ObjectType::ProgressBar), true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         d.titleType = choice(v, w, "titleType", kTitleTypes);
     }},
    {"items", bit(ObjectType::ComboBox), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.items = strings(v, w, "items"); }},
    {"values", bit(ObjectType::ComboBox), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.values = strings(v, w, "values"); }},
    {"selectedIndex", bit(ObjectType::ComboBox), false,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         d.selectedIndex = integer(v, w, "selectedIndex");
     }},
    {"visibleItemCount", bit(ObjectType::ComboBox), true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) {
         d.visibleItemCount = integer(v, w, "visibleItemCount");
         if (d.visibleItemCount < 1) w.failProp("visibleItemCount", "must be at least 1");
     }},
    {"dropdown", bit(ObjectType::ComboBox), true,
     [](ComponentDef& d, const Json& v, const Where& w, DefState&) { d.dropdown = text(v, w, "dropdown"); }},
};

// The same walk as findDescProp, over the definition table. It does not look at inlineToo:
// parseChild tests the flag itself, and parseTopComponent accepts rows of either sort.
const DefProp* findDefProp(std::string_view name) {
    for (const auto& p : kDefProps)
        if (name == p.name) return &p;
    return nullptr;
}

// Resolves displays and groups once all children and controllers are known.
void checkChildren(ComponentDef& def, const Where& w) {
    // Called when a component has been read completely, by parseChild for inline ones and by
    // parseTopComponent for the others. The references go to the component's own controllers and
    // to its other children, which may come later in the document than the child that names them.
    for (auto& child : def.children) {
        // A child without a name shows as "?" in messages, as in "Panel/?".
        const std::string childPath = w.path + "/" + (child.name.empty() ? "?" : child.name);
        if (child.display) {
            auto& g = *child.display;
            auto it = std::find_if(def.controllers.begin(), def.controllers.end(),
                                   [&](const ControllerDef& c) { return c.name == g.controller; });
            if (it == def.controllers.end())
                Where{w.file, "object", childPath}.failProp(
                    "display", "names no controller of its parent: '" + g.controller + "'");
            // The indices are rebuilt from the names, in the order of the names, and the builder
            // hands them to setGear. With controller pages ["a", "b", "c"] and names ["c", "a"]
            // the result is [2, 0].
            g.pages.clear();
            for (const std::string& page : g.pageNames) {
                auto p = std::find(it->pages.begin(), it->pages.end(), page);
                if (p == it->pages.end())
                    Where{w.file, "object", childPath}.failProp(
                        "display", "names no page of controller '" + g.controller + "': '" + page + "'");
                g.pages.push_back(static_cast<int>(p - it->pages.begin()));
            }
        }
        if (!child.group.empty()) {
            // The same test as in buildComponent, type Group and an equal name, so a group that
            // passes here is the one looked for there. A sibling of another type with that name
            // does not count. Groups do not accept the "group" property, so a group cannot name
            // itself.
            const bool found = std::any_of(def.children.begin(), def.children.end(), [&](const ObjectDesc& o) {
                return o.type == ObjectType::Group && o.name == child.group;
            });
            if (!found)
                Where{w.file, "object", childPath}.failProp("group",
                                                            "names no group among its siblings: '" + child.group + "'");
        }
        // An inline child has its definition at hand. For a child with a src the check waits for
        // resolveReferences, as the component it names may not be read yet.
        if (child.def)
            for (const auto& entry : child.pages) {
                const std::string& controllerName = entry.first;
                if (std::none_of(child.def->controllers.begin(), child.def->controllers.end(),
                                 [&](const ControllerDef& c) { return c.name == controllerName; }))
                    Where{w.file, "object", childPath}.failProp(
                        "pages", "names no controller of the component: '" + controllerName + "'");
            }
    }
}

// Works in three steps: the type, which decides what keys are allowed; the keys, which go to the
// setters of the child table or, for an inline component, of the definition table; then what
// depends on several keys together, such as the size. path is the path of the parent.
ObjectDesc parseChild(const Json& obj, const Ctx& ctx, const std::string& path) {
    Where w{ctx.file, "object", path};
    if (!obj.is_object()) w.fail("must be an object");
    ObjectDesc d;
    // The name is taken ahead of the loop so that messages about other keys can point to
    // "Panel/ok" instead of "Panel". A name that is no string is passed over here and refused
    // later by its setter.
    if (auto n = obj.find("name"); n != obj.end() && n->is_string()) w.path = path + "/" + n->get<std::string>();
    const auto typeIt = obj.find("type");
    // Remembered for resolveReferences: a child with a src and no type keeps the default for now
    // and takes the type of the component it names.
    d.typeGiven = typeIt != obj.end();
    if (d.typeGiven) {
        d.type = choice(*typeIt, w, "type", kChildTypes);
    } else if (obj.find("src") == obj.end()) {
        w.fail("needs a \"type\"");
    }
    // Inputs start from None instead of the description's default. After the loop this would
    // overwrite an "autoSize" given in the document.
    if (d.type == ObjectType::Input) d.autoSize = AutoSizeType::None;

    // Without a src, the object holds the definition of the component next to the child's own
    // properties.
    const bool inlineComponent = isComponentKind(d.type) && obj.find("src") == obj.end();
    std::shared_ptr<ComponentDef> def;
    DefState defState{ctx};
    ChildState state{ctx};
    if (inlineComponent) {
        // Made before the loop, as the definition's setters write into it. The path is stored for
        // resolveReferences, which names the object in messages after w is gone.
        def = std::make_shared<ComponentDef>();
        def->type = d.type;
        def->packageName = ctx.packageName;
        def->path = w.path;
    }
    for (auto& [key, value] : obj.items()) {
        if (key == "type") continue;
        const DescProp* p = findDescProp(key);
        // The child table goes first. The mask matters for names that are in both: "overflow" on a
        // list is taken here, while on an inline component the mask does not match and the key
        // goes on to the definition table. "title" on an inline button is taken here.
        if (p && (p->types & bit(d.type))) {
            p->set(d, value, w, state);
            continue;
        }
        const DefProp* q = findDefProp(key);
        if (q && q->inlineToo && (q->types & bit(d.type))) {
            // The key fits the type, but the definition belongs to the component that src names
            // and may be shared by other children. def is null in this case, so the throw also
            // keeps the call below from using it.
            if (!inlineComponent)
                w.failProp(key, "belongs to a component's definition; a child with \"src\" takes it from there");
            q->set(*def, value, w, defState);
            continue;
        }
        w.failProp(key, "is unknown for type " + std::string(toString(d.type)));
    }
    if (state.hasWidth || state.hasHeight) {
        // One of the two alone is an error, as the other would have to be guessed. With neither,
        // d.size stays empty.
        if (!state.hasWidth || !state.hasHeight) w.fail("needs both \"width\" and \"height\" (or neither)");
        d.size = Vec2{state.width, state.height};
    }
    if (def) {
        if (d.size) {
            def->size = *d.size;
        } else {
            // Without a size, the component reaches as far as its children do, measured from its
            // own origin. Children at x 10 with width 30 and at x 50 with width 20 reach 40 and
            // 70, so the width is 70. Starting from 0 keeps the result from going negative. A
            // child without a size counts with its position alone; scale, rotation and pivot play
            // no part.
            const Rect b = [&] {
                float maxX = 0, maxY = 0;
                for (auto& c : def->children) {
                    const Vec2 s = c.size.value_or(Vec2{0, 0});
                    maxX = std::max(maxX, c.x + s.x);
                    maxY = std::max(maxY, c.y + s.y);
                }
                return Rect{0, 0, maxX, maxY};
            }();
            def->size = {b.width, b.height};
        }
        // On an inline child the title goes to the child table's setter, so the definition gets
        // its copy here.
        if (d.title) def->title = *d.title;
        checkChildren(*def, w);
        // Handed over last, when its size is settled and its references are checked.
        // resolveReferences reaches it through the description to find src children further
        // inside.
        d.def = std::move(def);
    }
    return d;
}

// Keeps the array's order, which is the order in which buildComponent adopts the children. The
// path in w is the parent's and becomes the front part of theirs.
void parseChildren(ComponentDef& def, const Json& v, const Where& w, const Ctx& ctx) {
    if (!v.is_array()) w.failProp("children", "must be an array");
    for (const auto& e : v) def.children.push_back(parseChild(e, ctx, w.path));
}

// Reads one entry of "components". It has no position and no instance values, so the definition
// table alone decides which keys pass. References to its own controllers and groups are checked
// here; those to other components wait until the whole package has been read.
std::shared_ptr<ComponentDef> parseTopComponent(const Json& obj, const Ctx& ctx, const std::string& name) {
    Where w{ctx.file, "component", name};
    if (!obj.is_object()) w.fail("must be an object");
    auto def = std::make_shared<ComponentDef>();
    def->name = name;
    def->packageName = ctx.packageName;
    def->path = name;
    // Read ahead of the loop because the type decides which keys are accepted. Without it the
    // default type of ComponentDef stands.
    if (auto t = obj.find("type"); t != obj.end()) def->type = choice(*t, w, "type", kComponentTypes);
    DefState state{ctx};
    for (auto& [key, value] : obj.items()) {
        if (key == "type") continue;
        const DefProp* p = findDefProp(key);
        if (!p || !(p->types & bit(def->type)))
            w.failProp(key, "is unknown for type " + std::string(toString(def->type)));
        p->set(*def, value, w, state);
    }
    if (state.hasWidth != state.hasHeight) w.fail("needs both \"width\" and \"height\" (or neither)");
    // The same rule as for an inline component: children that reach 40 and 70 to the right give a
    // width of 70. The children are complete at this point, wherever "children" stood among the
    // keys.
    if (!state.hasWidth) {
        float maxX = 0, maxY = 0;
        for (auto& c : def->children) {
            const Vec2 s = c.size.value_or(Vec2{0, 0});
            maxX = std::max(maxX, c.x + s.x);
            maxY = std::max(maxY, c.y + s.y);
        }
        def->size = {maxX, maxY};
    }
    // Catches a negative size written in the document. The computed size starts from 0 and cannot
    // be negative, and a size of 0 passes.
    if (def->size.x < 0 || def->size.y < 0) w.fail("has a negative size");
    checkChildren(*def, w);
    return def;
}

// Reads one entry of "items". The type comes first because it decides whether a SkeletonDef is
// made, and that pointer then opens the skeleton keys in the chain below. "armature" on an image
// matches no branch and ends in the error at the bottom.
std::shared_ptr<PackageItem> parseResource(const Json& obj, const Ctx& ctx, const std::string& name) {
    Where w{ctx.file, "item", name};
    if (!obj.is_object()) w.fail("must be an object");
    auto item = std::make_shared<PackageItem>();
    item->packageName = ctx.packageName;
    item->name = name;
    const auto t = obj.find("type");
    if (t == obj.end()) w.fail("needs a \"type\" (image, skeleton, sound or misc)");
    // Components are missing here because they have a section of their own in the document.
    constexpr std::pair<const char*, PackageItemType> kItemTypes[] = {{"image", PackageItemType::Image},
                                                                      {"skeleton", PackageItemType::Skeleton},
                                                                      {"sound", PackageItemType::Sound},
                                                                      {"misc", PackageItemType::Misc}};
    item->type = choice(*t, w, "type", kItemTypes);
    std::shared_ptr<SkeletonDef> skeleton;
    if (item->type == PackageItemType::Skeleton) skeleton = std::make_shared<SkeletonDef>();
    for (auto& [key, value] : obj.items()) {
        if (key == "type") continue;
        if (key == "width") {
            item->width = number(value, w, key);
        } else if (key == "height") {
            item->height = number(value, w, key);
        } else if (key == "file") {
            item->file = text(value, w, key);
        } else if (skeleton && key == "armature") {
            skeleton->armature = text(value, w, key);
        } else if (skeleton && key == "displays") {
            skeleton->displays = strings(value, w, key);
        } else if (skeleton && key == "animations") {
            if (!value.is_array()) w.failProp(key, "must be an array");
            for (const auto& e : value) {
                if (!e.is_object()) w.failProp(key, "must hold objects {\"name\", \"duration\", \"playTimes\"}");
                // Starts from a duration of 1 and playTimes 0, so {"name": "idle"} is a complete
                // entry that loops forever.
                SkeletonAnimationDef a;
                bool hasName = false;
                for (auto& [k, m] : e.items()) {
                    if (k == "name") {
                        a.name = text(m, w, "animations.name");
                        hasName = true;
                    } else if (k == "duration") {
                        a.duration = number(m, w, "animations.duration");
                        if (a.duration < 0) w.failProp(key, "'" + a.name + "' has a negative duration");
                    } else if (k == "playTimes") {
                        a.playTimes = integer(m, w, "animations.playTimes");
                        // 0 is valid and means the endless loop. Negative numbers are kept out
                        // because Skeleton::play() takes -1 for the animation's own setting, so
                        // that setting has to be a real count or 0.
                        if (a.playTimes < 0) w.failProp(key, "'" + a.name + "' has negative playTimes");
                    } else {
                        w.failProp(key, "has an animation with an unknown member '" + k + "'");
                    }
                }
                // Animations and slots are addressed by name in Skeleton, so one without a name
                // could not be asked for.
                if (!hasName) w.failProp(key, "needs a \"name\" for every animation");
                skeleton->animations.push_back(std::move(a));
            }
        } else if (skeleton && key == "slots") {
            if (!value.is_array()) w.failProp(key, "must be an array");
            for (const auto& e : value) {
                if (!e.is_object()) w.failProp(key, "must hold objects {\"name\", \"display\"}");
                SkeletonSlotDef s;
                bool hasName = false;
                for (auto& [k, m] : e.items()) {
                    if (k == "name") {
                        s.name = text(m, w, "slots.name");
                        hasName = true;
                    } else if (k == "display") {
                        s.display = text(m, w, "slots.display");
                    } else {
                        w.failProp(key, "has a slot with an unknown member '" + k + "'");
                    }
                }
                if (!hasName) w.failProp(key, "needs a \"name\" for every slot");
                skeleton->slots.push_back(std::move(s));
            }
        } else {
            w.failProp(key, "is unknown for an item of this type");
        }
    }
    // Null unless the item is a skeleton. The item holds the definition as const, so the Skeleton
    // objects that share it cannot change it.
    item->skeleton = std::move(skeleton);
    return item;
}

// Same-package references: resolved to their items, types checked, cycles refused.
void resolveReferences(UIPackage& pkg, std::map<std::string, std::shared_ptr<PackageItem>, std::less<>>& items,
                       const std::string& file) {
    const std::string prefix = "ui://" + pkg.name() + "/";
    // Records which top-level component uses which, for the cycle search. A src inside an inline
    // child is booked on the top-level component around it, because building that one also builds
    // what is inside.
    std::unordered_map<const ComponentDef*, std::vector<const ComponentDef*>> edges;

    // Visits the children of def and goes down into inline definitions, while top stays the
    // component the walk began with. It is a std::function so that the lambda can call itself by
    // name.
    std::function<void(const ComponentDef&, const ComponentDef&)> walk = [&](const ComponentDef& top,
                                                                             const ComponentDef& def) {
        for (const ObjectDesc& cd : def.children) {
            // Items hold their components as const, but the resolver still has to complete them.
            // The definitions were created non-const with make_shared, so writing to them is
            // allowed, and it happens before parse() hands the package out.
            auto& child = const_cast<ObjectDesc&>(cd);
            const std::string path = def.path + "/" + (child.name.empty() ? "?" : child.name);
            if (child.def) walk(top, *child.def);
            if (child.src.empty()) continue;
            if (!child.srcUrl.starts_with(prefix)) {
                // A component of another package may not be loaded yet, so the builder looks it up
                // by address when the child is made. Until then there is no definition to take a
                // type from, which is why it has to be written.
                if (!child.typeGiven)
                    Where{file, "object", path}.fail("needs a \"type\" for a component of another package (" +
                                                     child.srcUrl + ")");
                continue;
            }
            const std::string target = child.srcUrl.substr(prefix.size());
            auto it = items.find(target);
            // An item of another kind, such as an image, is refused like a missing one. Past this
            // test the item has a component, so the next line can follow the pointer.
            if (it == items.end() || it->second->type != PackageItemType::Component)
                Where{file, "object", path}.failProp(
                    "src", "names no component of package '" + pkg.name() + "': '" + target + "'");
            const ComponentDef& targetDef = *it->second->component;
            // An error inside the package, whereas the builder warns and goes on when a component
            // of another package turns out to be of a different kind.
            if (child.typeGiven && child.type != targetDef.type)
                Where{file, "object", path}.failProp("type", "is " + std::string(toString(child.type)) + " but '" +
                                                                 target + "' is a " +
                                                                 std::string(toString(targetDef.type)));
            if (!child.typeGiven) {
                // The properties were checked against "component"; a kind's own ones need the type written.
                child.type = targetDef.type;
                child.typeGiven = true;
            }
            // The counterpart of the check that checkChildren makes for inline children. It has to
            // wait until here because the target may stand later in the document.
            for (const auto& entry : child.pages) {
                const std::string& controllerName = entry.first;
                if (std::none_of(targetDef.controllers.begin(), targetDef.controllers.end(),
                                 [&](const ControllerDef& c) { return c.name == controllerName; }))
                    Where{file, "object", path}.failProp(
                        "pages", "names no controller of '" + target + "': '" + controllerName + "'");
            }
            // Spares the builder the lookup by address. The package owns the item; the child does
            // not keep it alive.
            child.srcItem = it->second;
            // A component that is used twice is listed twice; the search finds it done the second
            // time.
            edges[&top].push_back(&targetDef);
        }
    };
    // Resources have no component and are skipped. The edges have to be complete before the search
    // below starts.
    for (auto& [name, item] : items)
        if (item->component) walk(*item->component, *item->component);

    // Depth-first search for a component that contains itself.
    std::unordered_map<const ComponentDef*, int> state;  // 1 on the path, 2 done
    // Follows the edges and marks what lies on the current path. If A uses B and B uses A, A gets
    // 1, then B gets 1, and B's edge to A finds that 1, so the load fails with B's path and the
    // name A. A component not met before reads as 0, since operator[] adds a zero entry.
    std::function<void(const ComponentDef*)> visit = [&](const ComponentDef* d) {
        state[d] = 1;
        // The recursion may add entries to edges while this list is being walked. The list stays
        // in place, because an unordered_map does not move its elements when it grows.
        for (const ComponentDef* next : edges[d]) {
            if (state[next] == 1)
                Where{file, "component", d->path}.fail("contains itself through '" + next->name + "'");
            if (state[next] == 0) visit(next);
        }
        // Marked as done instead of being reset: if A uses B and C, and both use D, then D is
        // finished when C gets to it, so it is no cycle and is not searched again.
        state[d] = 2;
    };
    // Starts from the components that are not done yet, since some may not be reachable from the
    // first.
    for (auto& [name, item] : items)
        if (item->component && state[item->component.get()] == 0) visit(item->component.get());
}

}  // namespace

// Reads the name, then the sections, then resolves the references between components. The package
// belongs to this function until it returns, so a throw at one of these steps drops it whole. The
// registry is not touched; AddPackage and AddPackageFromJson register the result themselves.
std::unique_ptr<UIPackage> UIPackage::parse(const nlohmann::ordered_json& doc, std::string_view sourceName) {
    const std::string file(sourceName);
    if (!doc.is_object()) throw PackageError(file + ": a package must be a JSON object");
    auto pkg = std::make_unique<UIPackage>();
    pkg->m_path = file;
    const auto nameIt = doc.find("name");
    // Looked up ahead of the loop, because the Ctx needs the name to turn item names into
    // addresses, wherever "name" stands in the document.
    if (nameIt == doc.end() || !nameIt->is_string() || nameIt->get<std::string>().empty())
        throw PackageError(file + ": a package needs a \"name\" (a non-empty string)");
    pkg->m_name = nameIt->get<std::string>();
    if (pkg->m_name.find('/') != std::string::npos)
        throw PackageError(file + ": the package name '" + pkg->m_name + "' may not contain '/'");
    Ctx ctx{file, pkg->m_name};
    for (auto& [key, value] : doc.items()) {
        if (key == "name") continue;
        if (key == "items") {
            if (!value.is_object()) throw PackageError(file + ": \"items\" must be an object of items by name");
            for (auto& [name, obj] : value.items()) {
                // Both sections fill the same map, so a resource and a component cannot share a
                // name: an address has to lead to one item.
                if (pkg->m_items.count(name)) throw PackageError(file + ": item '" + name + "' is defined twice");
                pkg->m_items.emplace(name, parseResource(obj, ctx, name));
            }
        } else if (key == "components") {
            if (!value.is_object())
                throw PackageError(file + ": \"components\" must be an object of components by name");
            for (auto& [name, obj] : value.items()) {
                if (pkg->m_items.count(name)) throw PackageError(file + ": item '" + name + "' is defined twice");
                auto item = std::make_shared<PackageItem>();
                item->packageName = pkg->m_name;
                item->name = name;
                item->type = PackageItemType::Component;
                item->component = parseTopComponent(obj, ctx, name);
                // The item repeats the component's size, written or computed, so width and height
                // can be read from the item alone.
                item->width = item->component->size.x;
                item->height = item->component->size.y;
                pkg->m_items.emplace(name, std::move(item));
            }
        } else {
            throw PackageError(file + ": unknown package property '" + key + "'");
        }
    }
    // Runs when the map is complete, since a component may use one that stands further down in the
    // document.
    resolveReferences(*pkg, pkg->m_items, file);
    return pkg;
}

}  // namespace engine::gui
