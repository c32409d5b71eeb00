// SPDX-License-Identifier: MIT
// GList: a component that lays out its children as items, makes and reuses
// them through an item pool, renders them through a callback and tracks a
// selection.
//
//   list->setItemRenderer([](int index, GObject* item) { ... });
//   list->setNumItems(12);   // makes or pools items, then renders 0..11 in order
//
// setNumItems keeps the existing items (and their engine components) and
// renders every item again, in index order. A virtual list keeps items only for
// the indices in view (plus one line) and renders them as they scroll in; its
// items all have the default item's size.
//
// Clicking an item selects it by the selection mode and fires onClickItem with
// context.item set to the item.
#pragma once

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/gcomponent.h"

namespace engine::gui {

class GList : public GComponent {
public:
    using ItemRenderer = std::function<void(int index, GObject* item)>;

    GList();

    void setItemRenderer(ItemRenderer renderer) { m_renderer = std::move(renderer); }
    const ItemRenderer& itemRenderer() const { return m_renderer; }

    // "ui://Package/item" of the items made by default.
    const std::string& defaultItem() const { return m_defaultItem; }
    void setDefaultItem(std::string url) { m_defaultItem = std::move(url); }

    ListLayoutType layout() const { return m_layout; }
    void setLayout(ListLayoutType layout);
    // Items per row of FlowHorizontal (0: as many as fit the width).
    int columnCount() const { return m_columnCount; }
    void setColumnCount(int count);
    // Items per column of FlowVertical (0: as many as fit the height).
    int lineCount() const { return m_lineCount; }
    void setLineCount(int count);
    float lineGap() const { return m_lineGap; }
    void setLineGap(float gap);
    float columnGap() const { return m_columnGap; }
    void setColumnGap(float gap);

    // ---- items and the pool ----
    // An item of that url (default item when empty): from the pool, or new.
    // Null when the url names no component.
    GObject* getFromPool(std::string_view url = {});
    // The object leaves its tree and waits in the pool.
    void returnToPool(GObject* obj);
    GObject* addItemFromPool(std::string_view url = {});
    void removeChildToPool(GObject* child);
    void removeChildToPoolAt(int index);
    void removeChildrenToPool();
    int poolCount() const;

    int numItems() const;
    void setNumItems(int count);
    // Renders every item again (in index order).
    void refreshItems();

    void setVirtual();
    bool isVirtual() const { return m_virtual; }
    // Item index of a child (the same index unless virtual); -1 when none.
    int childIndexToItemIndex(int childIndex) const;
    int itemIndexToChildIndex(int itemIndex) const;

    // ---- selection (item indices) ----
    ListSelectionMode selectionMode() const { return m_selectionMode; }
    void setSelectionMode(ListSelectionMode mode) { m_selectionMode = mode; }
    int selectedIndex() const;
    void setSelectedIndex(int index);
    void addSelection(int index, bool scrollItToView = false);
    void removeSelection(int index);
    void clearSelection();
    std::vector<int> selection() const;

    void scrollToView(int index, bool animated = false, bool setFirst = false);
    // Sizes the list to show its first `itemCount` items (all by default), at least `minSize` high.
    void resizeToFit(int itemCount = INT_MAX, float minSize = 0);

    EventListener& onClickItem() { return m_onClickItem; }

    void handleEvent(EventType type, EventContext& context) override;
    void setupAfterTree(const ObjectDesc& desc) override;
    void updateContentSize() override;
    // Places the items by the layout (done by every change that needs it).
    void arrange();

protected:
    void setupType(const ObjectDesc& desc) override;
    void handleSizeChanged() override;
    void handleChildrenChanged() override;
    void handleScrolled() override;
    void disposeContent() override;

private:
    std::string resolveUrl(std::string_view url) const;
    GObject* makeItem(const std::string& url);
    void renderItem(int itemIndex, GObject* item);
    void applySelection(int itemIndex, GObject* item) const;
    Vec2 virtualItemSize() const;
    Vec2 virtualItemPosition(int itemIndex) const;
    int virtualPerLine() const;
    Vec2 virtualContentSize() const;
    void refreshVirtual();

    ItemRenderer m_renderer;
    std::string m_defaultItem;
    ListLayoutType m_layout = ListLayoutType::SingleColumn;
    int m_columnCount = 0;
    int m_lineCount = 0;
    float m_lineGap = 0, m_columnGap = 0;
    ListSelectionMode m_selectionMode = ListSelectionMode::Single;
    std::vector<int> m_selection;
    std::map<std::string, std::vector<engine::Ref<GObject>>, std::less<>> m_pool;

    bool m_virtual = false;
    int m_virtualCount = 0;
    int m_firstIndex = 0;  // item index of the first child of a virtual list
    bool m_arranging = false;
    bool m_batch = false;
    EventListener m_onClickItem;
};

}  // namespace engine::gui
