// SPDX-License-Identifier: MIT
#include "engine/gui/glist.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/controls.h"
#include "engine/gui/desc.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/gui/text.h"
#include "engine/log.h"

namespace engine::gui {

// Lays out a component's children as rows, columns or wrapped lines and reuses item objects
// through a pool keyed by url. Changes to layout, size or children lead to arrange, which places
// the visible children itself or hands over to refreshVirtual when the list is virtual. A virtual
// list holds children only for a run of item indices around the view, starting at m_firstIndex,
// and rebinds them as it scrolls. m_batch and m_arranging hold back nested layout while children
// are added, removed or moved. The selection stores item indices rather than objects, so it
// survives the reuse of items.
GList::GList() : GComponent(ObjectType::List) {}

void GList::setLayout(ListLayoutType layout) {
    m_layout = layout;
    arrange();
}

void GList::setColumnCount(int count) {
    m_columnCount = std::max(0, count);
    arrange();
}

void GList::setLineCount(int count) {
    m_lineCount = std::max(0, count);
    arrange();
}

void GList::setLineGap(float gap) {
    // A NaN or infinite gap would spread through every position summed from it, so it becomes 0.
    m_lineGap = std::isfinite(gap) ? gap : 0;
    arrange();
}

void GList::setColumnGap(float gap) {
    m_columnGap = std::isfinite(gap) ? gap : 0;
    arrange();
}

// ---- pool ----

std::string GList::resolveUrl(std::string_view url) const {
    if (url.empty()) return m_defaultItem;
    return std::string(url);
}

// Returns an object without a place in the list; the caller adds it. Null, after logging, when a
// non-empty url gives no object.
GObject* GList::makeItem(const std::string& url) {
    if (!url.empty()) {
        GObject* obj = UIPackage::CreateObjectFromURL(url);
        if (!obj) engine::Log::error("gui: list '" + name() + "': item " + url + " is no component");
        return obj;
    }
    // No default item: a plain selectable row with a title, made in code.
    auto* button = make<GButton>();
    button->setName("item");
    auto* title = make<GTextField>();
    title->setName("title");
    // The title has to be a child before constructExtension runs, since that is where a component
    // looks for its parts.
    button->addChild(title);
    ComponentDef def;
    def.type = ObjectType::Button;
    def.mode = ButtonMode::Radio;
    button->setSize(width() > 0 ? width() : 200, 40);
    button->constructExtension(def);
    return button;
}

// Takes the most recently pooled object for the url and falls back to makeItem when none is
// usable.
GObject* GList::getFromPool(std::string_view url) {
    const std::string key = resolveUrl(url);
    auto it = m_pool.find(key);
    if (it != m_pool.end()) {
        while (!it->second.empty()) {
            engine::Ref<GObject> ref = it->second.back();
            it->second.pop_back();
            // The pool holds references, not ownership: an entry may have died or been given a
            // parent since it was pooled. Such entries are dropped and the search goes on.
            if (GObject* obj = ref.get(); obj && !obj->parent()) return obj;
        }
    }
    return makeItem(key);
}

void GList::returnToPool(GObject* obj) {
    if (!obj || obj->isDisposed()) return;
    if (GComponent* p = obj->parent()) p->removeChild(obj);
    // Filed under the object's own resourceURL, so only a request that resolves to that same
    // string finds it again.
    m_pool[obj->resourceURL()].emplace_back(obj);
}

GObject* GList::addItemFromPool(std::string_view url) {
    GObject* obj = getFromPool(url);
    if (!obj) return nullptr;
    return addChild(obj);
}

void GList::removeChildToPool(GObject* child) {
    if (child && child->parent() == this) returnToPool(child);
}

void GList::removeChildToPoolAt(int index) { removeChildToPool(getChildAt(index)); }

void GList::removeChildrenToPool() {
    // Each removal reports a change of children; the batch flag turns those into one arrange at
    // the end.
    m_batch = true;
    while (numChildren() > 0) removeChildToPool(getChildAt(numChildren() - 1));
    m_batch = false;
    arrange();
}

int GList::poolCount() const {
    int n = 0;
    // Entries whose object is gone stay in the vectors until they are popped, so only live
    // references are counted.
    for (auto& [url, refs] : m_pool)
        for (auto& r : refs) n += static_cast<bool>(r);
    return n;
}

// ---- items ----

int GList::numItems() const { return m_virtual ? m_virtualCount : numChildren(); }

// Grows or shrinks at the end, so the items before that keep their objects. Selected indices that
// no longer exist are dropped first, before any item is rendered with them.
void GList::setNumItems(int count) {
    count = std::max(0, count);
    std::erase_if(m_selection, [&](int i) { return i >= count; });
    if (m_virtual) {
        m_virtualCount = count;
        refreshVirtual();
        return;
    }
    // The item renderer is caller code and may destroy the list, so self is tested before the list
    // is used again.
    engine::Ref<GList> self(this);
    m_batch = true;
    while (numChildren() > count) removeChildToPoolAt(numChildren() - 1);
    // A failed item ends the loop; without the break the child count would never reach count.
    while (numChildren() < count)
        if (!addItemFromPool()) break;
    m_batch = false;
    // Items are rendered before they are arranged, so a size set by the renderer counts in the
    // layout.
    refreshItems();
    if (self) arrange();
}

void GList::refreshItems() {
    if (m_virtual) {
        refreshVirtual();
        return;
    }
    engine::Ref<GList> self(this);
    for (int i = 0; i < numChildren() && self; ++i) renderItem(i, getChildAt(i));
}

// The selection is applied first, so the renderer sees the item's selected state and has the last
// word on its look.
void GList::renderItem(int itemIndex, GObject* item) {
    applySelection(itemIndex, item);
    if (m_renderer) m_renderer(itemIndex, item);
}

// The children of a virtual list are a contiguous run of items: with m_firstIndex 20, child 3 is
// item 23.
int GList::childIndexToItemIndex(int childIndex) const {
    if (childIndex < 0 || childIndex >= numChildren()) return -1;
    return m_virtual ? m_firstIndex + childIndex : childIndex;
}

int GList::itemIndexToChildIndex(int itemIndex) const {
    const int child = m_virtual ? itemIndex - m_firstIndex : itemIndex;
    return child >= 0 && child < numChildren() ? child : -1;
}

// ---- layout ----

void GList::arrange() {
    // Dropped calls are not queued: code that sets m_batch has to call arrange itself after
    // clearing it.
    if (m_arranging || m_batch) return;
    if (m_virtual) {
        refreshVirtual();
        return;
    }
    m_arranging = true;
    float x = 0, y = 0, lineSize = 0;
    int inLine = 0;
    for (auto& c : children()) {
        // Hidden children take no room and no place in a line; those after them close the gap.
        if (!c->internallyVisible()) continue;
        const float w = c->width() * c->scaleX(), h = c->height() * c->scaleY();
        switch (m_layout) {
        case ListLayoutType::SingleColumn:
            c->setPosition(0, y);
            y += h + m_lineGap;
            break;
        case ListLayoutType::SingleRow:
            c->setPosition(x, 0);
            x += w + m_columnGap;
            break;
        case ListLayoutType::FlowHorizontal: {
            // The inLine > 0 test lets an item wider than the list stay on a line of its own
            // instead of leaving an empty line before it. With width 200, items 80 wide and a gap
            // of 10, the third item would span 180 to 260, so it wraps and each line holds two.
            const bool full = m_columnCount > 0 ? inLine >= m_columnCount : (inLine > 0 && x + w > width());
            if (full) {
                x = 0;
                y += lineSize + m_lineGap;
                lineSize = 0;
                inLine = 0;
            }
            c->setPosition(x, y);
            x += w + m_columnGap;
            // The tallest item of a line decides where the next line starts.
            lineSize = std::max(lineSize, h);
            ++inLine;
            break;
        }
        case ListLayoutType::FlowVertical: {
            const bool full = m_lineCount > 0 ? inLine >= m_lineCount : (inLine > 0 && y + h > height());
            if (full) {
                y = 0;
                x += lineSize + m_columnGap;
                lineSize = 0;
                inLine = 0;
            }
            c->setPosition(x, y);
            y += h + m_lineGap;
            lineSize = std::max(lineSize, w);
            ++inLine;
            break;
        }
        }
    }
    m_arranging = false;
    updateContentSize();
}

void GList::handleSizeChanged() {
    GComponent::handleSizeChanged();
    // During construction the items are not in place yet; setupAfterTree arranges once they are.
    if (!m_underConstruction) arrange();
}

void GList::handleChildrenChanged() {
    // In a virtual list refreshVirtual alone decides on the children, so their changes do not
    // trigger a layout.
    if (!m_batch && !m_arranging && !m_virtual) arrange();
}

void GList::handleScrolled() {
    // Plain lists keep their positions in content space while scrolling; a virtual list has to
    // swap in the items that come into view.
    if (m_virtual && !m_arranging) refreshVirtual();
}

// ---- virtual lists ----

void GList::setVirtual() {
    // There is no way back to a plain list. The children present at the call set the initial item
    // count.
    if (m_virtual) return;
    m_virtual = true;
    m_virtualCount = numChildren();
    if (!scrollPane()) {
        // The scroll direction follows the layout at the time of this call; a later setLayout does
        // not change it, so set the layout first.
        const bool across = m_layout == ListLayoutType::SingleRow || m_layout == ListLayoutType::FlowVertical;
        setOverflow(OverflowType::Scroll, across ? ScrollType::Horizontal : ScrollType::Vertical);
    }
    refreshVirtual();
}

// One size stands for all items: the default item's definition, else the first child, else the
// measures makeItem gives its plain row.
Vec2 GList::virtualItemSize() const {
    if (auto item = UIPackage::GetItemByURL(m_defaultItem); item && item->component) return item->component->size;
    if (numChildren() > 0) return getChildAt(0)->size();
    return {width() > 0 ? width() : 200, 40};
}

int GList::virtualPerLine() const {
    const Vec2 s = virtualItemSize();
    switch (m_layout) {
    case ListLayoutType::SingleColumn:
    case ListLayoutType::SingleRow: return 1;
    case ListLayoutType::FlowHorizontal:
        if (m_columnCount > 0) return m_columnCount;
        // n items need only n - 1 gaps, so one gap is added to the width before dividing: (200 +
        // 10) / (80 + 10) gives 2. At least 1 is returned because callers divide by the result.
        return std::max(1, static_cast<int>((width() + m_columnGap) / std::max(1.0f, s.x + m_columnGap)));
    case ListLayoutType::FlowVertical:
        if (m_lineCount > 0) return m_lineCount;
        return std::max(1, static_cast<int>((height() + m_lineGap) / std::max(1.0f, s.y + m_lineGap)));
    }
    return 1;
}

Vec2 GList::virtualItemPosition(int i) const {
    const Vec2 s = virtualItemSize();
    const int per = virtualPerLine();
    const float stepX = s.x + m_columnGap, stepY = s.y + m_lineGap;
    switch (m_layout) {
    case ListLayoutType::SingleColumn: return {0, static_cast<float>(i) * stepY};
    case ListLayoutType::SingleRow: return {static_cast<float>(i) * stepX, 0};
    case ListLayoutType::FlowHorizontal:
        // With 3 per row, item 7 lands in column 1 of row 2; at steps of 90 and 50 that is (90,
        // 100).
        return {static_cast<float>(i % per) * stepX, static_cast<float>(i / per) * stepY};
    case ListLayoutType::FlowVertical:
        return {static_cast<float>(i / per) * stepX, static_cast<float>(i % per) * stepY};
    }
    return {};
}

Vec2 GList::virtualContentSize() const {
    const Vec2 s = virtualItemSize();
    const int per = virtualPerLine();
    // Rounds up, so a partly filled line counts: 7 items at 3 per line give (7 + 2) / 3 = 3 lines.
    // The gap after the last line is taken off below, and max keeps an empty list from going
    // negative.
    const int lines = (m_virtualCount + per - 1) / per;
    const float stepX = s.x + m_columnGap, stepY = s.y + m_lineGap;
    const bool across = m_layout == ListLayoutType::SingleRow || m_layout == ListLayoutType::FlowVertical;
    if (across) return {std::max(0.0f, lines * stepX - m_columnGap), per * stepY - m_lineGap};
    return {per * stepX - m_columnGap, std::max(0.0f, lines * stepY - m_lineGap)};
}

void GList::updateContentSize() {
    if (!m_virtual) {
        GComponent::updateContentSize();
        return;
    }
    // The children cover only the stretch near the view, so the size comes from the item count
    // instead of their bounds.
    if (ScrollPane* pane = scrollPane()) {
        const Vec2 c = virtualContentSize();
        pane->setContentSize(c.x, c.y);
    }
}

// Matches the children to the lines in view, then positions and renders every one of them, even
// those whose index did not change. A renderer therefore runs again on each scroll change and has
// to set an item's full state.
void GList::refreshVirtual() {
    if (m_arranging) return;
    m_arranging = true;
    engine::Ref<GList> self(this);
    const Vec2 s = virtualItemSize();
    const int per = virtualPerLine();
    const int n = m_virtualCount;
    const int lines = (n + per - 1) / per;
    const bool across = m_layout == ListLayoutType::SingleRow || m_layout == ListLayoutType::FlowVertical;
    const float stepX = s.x + m_columnGap, stepY = s.y + m_lineGap;
    // m_arranging is already set, so a scroll change caused by the new content size does not
    // re-enter this method.
    updateContentSize();
    int first = 0, last = -1;
    if (n > 0) {
        const float pos = across ? scrollOffset().x : scrollOffset().y;
        const float view = across ? width() : height();
        // A step of at least 1 avoids dividing by zero when items have no extent.
        const float step = std::max(1.0f, across ? stepX : stepY);
        // Example in a single column: 50 items, step 40, height 200, scrolled to 100. firstLine is
        // 100 / 40 = 2 and lastLine is 300 / 40 + 1 = 8, so items 2 to 8 get children, one line
        // more than is in view.
        const int firstLine = std::max(0, static_cast<int>(pos / step));
        const int lastLine = std::min(lines - 1, static_cast<int>((pos + view) / step) + 1);
        first = firstLine * per;
        last = std::min(n - 1, (lastLine + 1) * per - 1);
    }
    // With no items, first is 0 and last is -1, so needed is 0 and all children go to the pool.
    const int needed = last - first + 1;
    m_batch = true;
    while (numChildren() > needed) removeChildToPoolAt(numChildren() - 1);
    while (numChildren() < needed)
        if (!addItemFromPool()) break;
    m_batch = false;
    m_firstIndex = first;
    for (int k = 0; k < numChildren() && self; ++k) {
        GObject* item = getChildAt(k);
        const Vec2 p = virtualItemPosition(first + k);
        item->setPosition(p);
        renderItem(first + k, item);
    }
    m_arranging = false;
}

// ---- selection ----

int GList::selectedIndex() const { return m_selection.empty() ? -1 : m_selection.front(); }

void GList::applySelection(int itemIndex, GObject* item) const {
    if (auto* b = item ? item->as<GButton>() : nullptr)
        b->setSelected(std::find(m_selection.begin(), m_selection.end(), itemIndex) != m_selection.end());
}

// Replaces the whole selection whatever the selection mode; an index out of range just clears it.
void GList::setSelectedIndex(int index) {
    m_selection.clear();
    if (index >= 0 && index < numItems()) m_selection.push_back(index);
    for (int c = 0; c < numChildren(); ++c) applySelection(childIndexToItemIndex(c), getChildAt(c));
}

void GList::addSelection(int index, bool scrollItToView) {
    if (index < 0 || index >= numItems() || m_selectionMode == ListSelectionMode::None) return;
    if (m_selectionMode == ListSelectionMode::Single) m_selection.clear();
    if (std::find(m_selection.begin(), m_selection.end(), index) == m_selection.end()) m_selection.push_back(index);
    for (int c = 0; c < numChildren(); ++c) applySelection(childIndexToItemIndex(c), getChildAt(c));
    if (scrollItToView) scrollToView(index);
}

void GList::removeSelection(int index) {
    std::erase(m_selection, index);
    // An item out of view in a virtual list has no child to update; renderItem sets its state when
    // it comes back.
    if (GObject* item = getChildAt(itemIndexToChildIndex(index))) applySelection(index, item);
}

void GList::clearSelection() {
    m_selection.clear();
    for (int c = 0; c < numChildren(); ++c) applySelection(childIndexToItemIndex(c), getChildAt(c));
}

std::vector<int> GList::selection() const { return m_selection; }

void GList::scrollToView(int index, bool animated, bool setFirst) {
    ScrollPane* pane = scrollPane();
    if (!pane || index < 0 || index >= numItems()) return;
    if (m_virtual) {
        // The target item may have no child yet, so its rectangle is computed from the index.
        const Vec2 p = virtualItemPosition(index), s = virtualItemSize();
        pane->scrollToView(Rect{p.x, p.y, s.x, s.y}, animated, setFirst);
    } else {
        pane->scrollToView(getChildAt(index), animated, setFirst);
    }
}

void GList::resizeToFit(int itemCount, float minSize) {
    // The default INT_MAX is cut down to the real number of items.
    const int n = std::min(itemCount, numItems());
    const bool across = m_layout == ListLayoutType::SingleRow || m_layout == ListLayoutType::FlowVertical;
    float size = 0;
    if (n > 0) {
        if (m_virtual) {
            // Items share one size, so the last of them reaches furthest: three items 40 high with
            // a gap of 10 end at 100 + 40 = 140.
            const Vec2 p = virtualItemPosition(n - 1), s = virtualItemSize();
            size = across ? p.x + s.x : p.y + s.y;
        } else {
            // Positions may be out of date, and the loop below measures from them. It takes the
            // maximum because in a flow layout the last item need not reach furthest.
            arrange();
            for (int i = 0; i < n; ++i) {
                const GObject* c = getChildAt(i);
                size = std::max(size, across ? c->x() + c->width() * c->scaleX() : c->y() + c->height() * c->scaleY());
            }
        }
    }
    size = std::max(size, minSize);
    if (across)
        setWidth(size);
    else
        setHeight(size);
}

void GList::handleEvent(EventType type, EventContext& context) {
    GComponent::handleEvent(type, context);
    if (type != EventType::Click) return;
    // The click may come from deep inside an item, so this climbs to the direct child of the list.
    // A click on the list itself climbs past the root to null and selects nothing.
    GObject* item = context.initiator;
    while (item && item->parent() != this) item = item->parent();
    if (!item) return;
    const int index = childIndexToItemIndex(getChildIndex(item));
    if (index < 0) return;
    switch (m_selectionMode) {
    case ListSelectionMode::Single: m_selection.assign(1, index); break;
    case ListSelectionMode::Multiple:
    case ListSelectionMode::MultipleSingleClick:
        if (std::find(m_selection.begin(), m_selection.end(), index) != m_selection.end())
            std::erase(m_selection, index);
        else
            m_selection.push_back(index);
        break;
    // The selection stays as it is, but onClickItem still fires.
    case ListSelectionMode::None: break;
    }
    for (int c = 0; c < numChildren(); ++c) applySelection(childIndexToItemIndex(c), getChildAt(c));
    EventContext ctx;
    ctx.type = EventType::ClickItem;
    ctx.sender = ctx.initiator = this;
    ctx.item = item;
    ctx.position = context.position;
    ctx.touchId = context.touchId;
    m_onClickItem.call(ctx);
}

// ---- setup ----

void GList::setupType(const ObjectDesc& desc) {
    GComponent::setupType(desc);
    // The fields are written directly because the setters would each arrange a list that has no
    // items yet.
    m_layout = desc.layout;
    m_columnCount = std::max(0, desc.columnCount);
    m_lineCount = std::max(0, desc.lineCount);
    m_lineGap = desc.lineGap;
    m_columnGap = desc.columnGap;
    m_selectionMode = desc.selectionMode;
    m_defaultItem = desc.defaultItem;
    setChildrenRenderOrder(desc.renderOrder);
    setApexIndex(desc.apexIndex);
    setOverflow(desc.overflow, desc.scroll);
}

// Creates the items listed in the definition, with their own names, titles and icons where given,
// and arranges once at the end. Items that cannot be made are skipped.
void GList::setupAfterTree(const ObjectDesc& desc) {
    m_batch = true;
    for (const ListItemDesc& item : desc.items) {
        GObject* obj = addItemFromPool(item.url);
        if (!obj) continue;
        if (!item.name.empty()) obj->setName(item.name);
        if (item.title) obj->setText(*item.title);
        if (item.icon) obj->setIcon(*item.icon);
    }
    m_batch = false;
    arrange();
}

void GList::disposeContent() {
    GComponent::disposeContent();
    // Pooled objects belong to no tree, so the base class does not reach them. One that has a
    // parent again is left to that parent.
    for (auto& [url, refs] : m_pool)
        for (auto& r : refs)
            if (GObject* obj = r.get(); obj && !obj->parent()) obj->dispose();
    m_pool.clear();
}

}  // namespace engine::gui
