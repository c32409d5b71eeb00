// SPDX-License-Identifier: MIT
// Parsed package descriptions, kept apart from the objects built from them.
//
// A package's JSON is read once into these records (and checked: an unknown
// type or property is an error there, naming the file and the object); objects
// are then built from the records as often as the game asks, without touching
// JSON again. docs/gui-packages.md describes the JSON form.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/controller.h"
#include "engine/gui/types.h"

namespace engine::gui {

struct ComponentDef;
struct PackageItem;

struct GearDisplayDesc {
    std::string controller;
    std::vector<std::string> pageNames;
    std::vector<int> pages;  // page indices of that controller
};

struct ListItemDesc {
    std::string url;  // empty: the list's default item
    std::string name;
    std::optional<std::string> title;
    std::optional<std::string> icon;
};

// One child of a component (or the instance overriding a component's defaults).
struct ObjectDesc {
    ObjectType type = ObjectType::Component;
    std::string name;
    float x = 0, y = 0;
    std::optional<Vec2> size;
    Vec2 scale{1, 1};
    std::optional<Vec2> pivot;
    bool anchor = false;
    float rotation = 0;
    float alpha = 1;
    bool visible = true;
    bool touchable = true;
    bool grayed = false;
    std::string group;
    std::optional<GearDisplayDesc> display;
    std::string data;

    // text, rich text, input
    std::string text;
    TextFormat format;
    AutoSizeType autoSize = AutoSizeType::Both;
    VertAlignType verticalAlign = VertAlignType::Top;
    bool singleLine = false;
    bool templateVars = false;
    std::optional<Color> linkColor;
    std::string prompt;
    int maxLength = 0;
    bool password = false;

    // image, loader, graph
    std::string url;
    Color color{1, 1, 1, 1};
    FillType fill = FillType::None;
    bool loaderAutoSize = false;
    AlignType align = AlignType::Left;
    std::string animation;
    GraphShape shape = GraphShape::Empty;
    Color fillColor{1, 1, 1, 1};
    Color lineColor{0, 0, 0, 1};
    float lineSize = 0;

    // list
    std::string defaultItem;
    ListLayoutType layout = ListLayoutType::SingleColumn;
    int columnCount = 0;
    int lineCount = 0;
    float lineGap = 0, columnGap = 0;
    ListSelectionMode selectionMode = ListSelectionMode::Single;
    OverflowType overflow = OverflowType::Visible;
    ScrollType scroll = ScrollType::Vertical;
    std::vector<ListItemDesc> items;
    ChildrenRenderOrder renderOrder = ChildrenRenderOrder::Ascent;
    int apexIndex = 0;

    // component kinds: either a reference to a component ("src") or an inline definition
    bool typeGiven = true;
    std::string src;                           // as written
    std::string srcUrl;                        // "ui://Package/item"
    std::weak_ptr<const PackageItem> srcItem;  // resolved when in the same package
    std::shared_ptr<const ComponentDef> def;   // inline definition
    std::optional<std::string> title;
    std::optional<std::string> icon;
    std::optional<bool> selected;
    std::optional<double> value;
    std::optional<double> max;
    std::optional<std::vector<std::string>> comboItems;
    std::optional<std::vector<std::string>> comboValues;
    std::optional<int> selectedIndex;
    std::vector<std::pair<std::string, std::string>> pages;  // controller name -> page name
    std::optional<bool> opaque;
};

struct ControllerDef {
    std::string name;
    std::vector<std::string> pages;
    int selected = 0;
};

// A component of a package (or an inline component of a child).
struct ComponentDef {
    ObjectType type = ObjectType::Component;
    std::string name;  // item name (empty for inline definitions)
    std::string packageName;
    std::string path;  // "Item/child/child", for messages
    Vec2 size{100, 100};
    bool opaque = true;
    std::optional<Rect> hitArea;
    OverflowType overflow = OverflowType::Visible;
    ScrollType scroll = ScrollType::Vertical;
    Vec2 pivot{0, 0};
    bool anchor = false;
    ChildrenRenderOrder renderOrder = ChildrenRenderOrder::Ascent;
    int apexIndex = 0;
    std::vector<ControllerDef> controllers;
    std::vector<TransitionDef> transitions;
    std::vector<ObjectDesc> children;

    // button, label
    ButtonMode mode = ButtonMode::Common;
    std::string title;
    std::string selectedTitle;
    std::string icon;
    bool selected = false;
    // progress bar
    double min = 0, max = 100, value = 0;
    ProgressTitleType titleType = ProgressTitleType::Percent;
    // combo box
    std::vector<std::string> items;
    std::vector<std::string> values;
    int selectedIndex = 0;
    int visibleItemCount = 10;
    std::string dropdown;  // component of the drop-down (name in this package, or a url)
};

}  // namespace engine::gui
