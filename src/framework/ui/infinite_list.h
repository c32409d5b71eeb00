// SPDX-License-Identifier: MIT
// A recycling scroll list of the component UI: a long list of data items shown
// by a few reusable row views. Only rows that cross the visible area exist;
// rows that scroll out go to a pool (first in, first out) and come back for rows
// that scroll in. Rows are laid out in one direction at a fixed pitch
// (Height + Interval): vertical rows at y = -(Interval (i+1) + Height i), horizontal
// rows at x = Height i + Interval (i+1).
//
// Rows are never destroyed: the number of row objects is bounded by the most
// rows ever visible at once, and scrolling makes no objects once the pool holds
// enough. Data items are compared by identity; the list shares ownership of them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/object.h"
#include "engine/template.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"

namespace catmerge::InfiniteList {

class InfiniteListScrollRect;

class InfiniteListData {
public:
    virtual ~InfiniteListData() = default;
    // How warnings name the item.
    virtual std::string ToString() const { return "InfiniteListData"; }
};

using DataPtr = std::shared_ptr<InfiniteListData>;

class InfiniteListException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Base of the row views; the row template carries one.
class InfiniteListElement : public engine::Component {
public:
    // Bound to a data item.
    virtual void OnUpdateData(InfiniteListScrollRect& scrollRect, const DataPtr& data) {
        (void)scrollRect;
        (void)data;
    }
    // Recycled.
    virtual void OnClearData() {}

    engine::ugui::RectTransform* UITransform();

private:
    engine::Ref<engine::ugui::RectTransform> _uiTransform;
};

enum class Direction { Horizontal = 0, Vertical = 1 };

class InfiniteListScrollRect : public engine::ugui::ScrollRect {
public:
    engine::Ref<engine::GameObject> ElementTemplate;
    Direction ListingDirection = Direction::Vertical;
    std::int32_t Height = 20;
    std::int32_t Interval = 5;

    // An item already in the list is refused with a warning.
    void AddData(const DataPtr& data);
    // Appends each new item, then refreshes once (also when every item was refused).
    void AddDatas(const std::vector<DataPtr>& datas);
    // An item not in the list is refused with a warning.
    void RemoveData(const DataPtr& data);
    void ClearData();
    int DataCount() const { return static_cast<int>(_datas.size()); }
    engine::ugui::RectTransform* UITransform();

    // The row that shows `data` now, or null.
    InfiniteListElement* displayedElement(const DataPtr& data) const;
    std::size_t displayedCount() const { return _displayElements.size(); }
    std::size_t pooledCount() const { return _elementsPool.size(); }
    // Row objects made so far.
    std::size_t createdCount() const { return m_created; }

    void RefreshScrollContent();
    void RefreshScrollView();

    void Awake() override;

private:
    bool addOne(const DataPtr& data);
    InfiniteListElement* takeIdleElement();
    void recycle(InfiniteListElement* element);

    std::vector<DataPtr> _datas;
    std::unordered_set<const InfiniteListData*> _dataIndexs;
    std::unordered_map<const InfiniteListData*, engine::Ref<InfiniteListElement>> _displayElements;
    std::vector<const InfiniteListData*> _invisibleList;
    std::deque<engine::Ref<InfiniteListElement>> _elementsPool;
    engine::Ref<engine::ugui::RectTransform> _uiTransform;
    std::size_t m_created = 0;
};

}  // namespace catmerge::InfiniteList

// How templates write the listing direction.
namespace engine {
template <>
struct TemplateEnum<catmerge::InfiniteList::Direction> {
    static constexpr std::pair<catmerge::InfiniteList::Direction, const char*> values[] = {
        {catmerge::InfiniteList::Direction::Horizontal, "Horizontal"},
        {catmerge::InfiniteList::Direction::Vertical, "Vertical"},
    };
};
}  // namespace engine
