// SPDX-License-Identifier: MIT
// Loaders: an area that shows what an address names: a picture, a component,
// or a skeleton animation; and the skeleton, a small state-keeping object.
//
// A skeleton does not draw or deform anything: it keeps what the game sets and
// reads (the animation that plays, for how long on the engine clock, which
// display each slot shows), as a real skeleton runtime would report it. Its
// armature, animations, slots and library of displays come from a package item
// of type "skeleton".
//
// A loader's component content belongs to the loader: it is drawn through the
// loader (see draw.h) and is not part of the toolkit tree, so it is not hit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/gobject.h"

namespace engine::gui {

struct SkeletonAnimationDef {
    std::string name;
    float duration = 1;
    int playTimes = 0;  // 0: loops forever
};

struct SkeletonSlotDef {
    std::string name;
    std::string display;  // empty: the slot shows nothing
};

struct SkeletonDef {
    std::string armature = "Armature";
    std::vector<SkeletonAnimationDef> animations;
    std::vector<SkeletonSlotDef> slots;
    std::vector<std::string> displays;  // every display a slot may show
};

class Skeleton {
public:
    struct Slot {
        std::string name;
        std::string display;
        int displayIndex = 0;  // -1: hidden
    };

    explicit Skeleton(std::shared_ptr<const SkeletonDef> def);

    const std::string& armatureName() const { return m_def->armature; }
    std::vector<std::string> animationNames() const;
    bool hasAnimation(std::string_view name) const;
    // times: -1 the animation's own setting, 0 forever, N that many rounds. An
    // unknown animation returns false and changes nothing.
    bool play(std::string_view animation, int times = -1);
    void stop();
    // The animation last played, empty before any.
    const std::string& animationName() const { return m_animation; }
    // True while the animation runs (always for endless ones) on the engine clock.
    bool isPlaying() const;

    const std::vector<Slot>& slots() const { return m_slots; }
    Slot* slot(std::string_view name);
    const Slot* slot(std::string_view name) const;
    bool hasDisplay(std::string_view display) const;
    // Shows that display of the library in the slot; false, changing nothing,
    // when there is no such slot or display.
    bool replaceSlotDisplay(std::string_view slotName, std::string_view display);
    // -1 hides the slot, 0 shows its display. False when there is no such slot.
    bool setSlotDisplayIndex(std::string_view slotName, int index);

private:
    std::shared_ptr<const SkeletonDef> m_def;
    std::vector<Slot> m_slots;
    std::string m_animation;
    float m_duration = 0;
    int m_times = 0;
    double m_startTime = 0;
    bool m_playing = false;
};

class GLoader : public GObject {
public:
    GLoader();
    ~GLoader() override;

    const std::string& url() const { return m_url; }
    // What the loader shows, in words, for readers that see no picture (a
    // screenshot's placeholder, the play screen): "L3 Calico". Empty: they
    // name the content by its item or armature.
    const std::string& contentName() const { return m_contentName; }
    void setContentName(std::string name) { m_contentName = std::move(name); }
    // "ui://Package/item" picks a package item; any other address is kept
    // (for the renderer) with no content.
    void setURL(std::string_view url);
    std::string icon() const override { return m_url; }
    void setIcon(std::string_view url) override { setURL(url); }

    FillType fill() const { return m_fill; }
    void setFill(FillType fill);
    // The loader takes the content's size.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    AlignType align() const { return m_align; }
    void setAlign(AlignType align);
    VertAlignType verticalAlign() const { return m_verticalAlign; }
    void setVerticalAlign(VertAlignType align);
    Color color() const { return m_color; }
    void setColor(Color color) { m_color = color; }

    const PackageItem* contentItem() const { return m_item.get(); }
    Skeleton* skeleton() const { return m_skeleton.get(); }
    GObject* component() const { return m_content.get(); }
    // Where the content sits, in local space.
    Rect contentRect() const { return m_contentRect; }

    // The skeleton's animation (shortcuts for skeleton content).
    const std::string& animationName() const;
    bool setAnimation(std::string_view name, int times = -1);

protected:
    void setupType(const ObjectDesc& desc) override;
    void handleSizeChanged() override;
    void disposeContent() override;

private:
    void loadContent();
    void clearContent();
    void updateLayout();

    std::string m_url;
    std::string m_contentName;
    std::shared_ptr<const PackageItem> m_item;
    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<GObject> m_content;
    Vec2 m_contentSize;
    Rect m_contentRect;
    FillType m_fill = FillType::None;
    AlignType m_align = AlignType::Left;
    VertAlignType m_verticalAlign = VertAlignType::Top;
    Color m_color{1, 1, 1, 1};
    bool m_autoSize = false;
    bool m_sizing = false;
};

}  // namespace engine::gui
