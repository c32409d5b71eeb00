// SPDX-License-Identifier: MIT
#include "framework/ui/infinite_list.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/template.h"

namespace catmerge::InfiniteList {

// Shows a long data list through a few row objects. Adding, removing and clearing keep _datas (the
// order) and _dataIndexs (the membership) in step, then RefreshScrollContent resizes the content
// and calls RefreshScrollView, which also runs on every scroll event. That method first recycles
// rows that left the view, then places and binds rows for the visible indexes. _displayElements
// maps an item to its row, and _elementsPool keeps the inactive rows for takeIdleElement.
engine::ugui::RectTransform* InfiniteListElement::UITransform() {
    if (!_uiTransform)
        _uiTransform = engine::Ref<engine::ugui::RectTransform>(GetComponent<engine::ugui::RectTransform>());
    return _uiTransform.get();
}

engine::ugui::RectTransform* InfiniteListScrollRect::UITransform() {
    if (!_uiTransform)
        _uiTransform = engine::Ref<engine::ugui::RectTransform>(GetComponent<engine::ugui::RectTransform>());
    return _uiTransform.get();
}

void InfiniteListScrollRect::Awake() {
    onValueChanged.AddListener([this](engine::Vec2) { RefreshScrollView(); });
}

// Does not refresh, so that AddDatas can add many items and lay out once. Returns false for a null
// or duplicate item.
bool InfiniteListScrollRect::addOne(const DataPtr& data) {
    if (!data) {
        engine::Log::warning("添加数据至无限列表失败：列表中已存在该数据 null");
        return false;
    }
    if (_dataIndexs.count(data.get())) {
        engine::Log::warning("添加数据至无限列表失败：列表中已存在该数据 " + data->ToString());
        return false;
    }
    _datas.push_back(data);
    // The raw pointer stays valid as a key because _datas shares ownership of the item.
    _dataIndexs.insert(data.get());
    return true;
}

void InfiniteListScrollRect::AddData(const DataPtr& data) {
    if (addOne(data)) RefreshScrollContent();
}

void InfiniteListScrollRect::AddDatas(const std::vector<DataPtr>& datas) {
    for (const auto& d : datas) addOne(d);
    RefreshScrollContent();
}

void InfiniteListScrollRect::RemoveData(const DataPtr& data) {
    if (!data || !_dataIndexs.count(data.get())) {
        engine::Log::warning("从无限列表中移除数据失败：列表中不存在该数据 " +
                             (data ? data->ToString() : std::string("null")));
        return;
    }
    _dataIndexs.erase(data.get());
    // The find cannot miss: membership was checked above, and both containers change together. The
    // search is linear in the list's length.
    _datas.erase(std::find(_datas.begin(), _datas.end(), data));
    // The row goes back to the pool with its map entry, so no key outlives its item.
    if (auto it = _displayElements.find(data.get()); it != _displayElements.end()) {
        if (auto* element = it->second.get()) recycle(element);
        _displayElements.erase(it);
    }
    RefreshScrollContent();
}

void InfiniteListScrollRect::ClearData() {
    for (auto& [item, element] : _displayElements)
        if (element) recycle(element.get());
    _displayElements.clear();
    _datas.clear();
    _dataIndexs.clear();
    RefreshScrollContent();
}

InfiniteListElement* InfiniteListScrollRect::displayedElement(const DataPtr& data) const {
    auto it = data ? _displayElements.find(data.get()) : _displayElements.end();
    return it == _displayElements.end() ? nullptr : it->second.get();
}

void InfiniteListScrollRect::RefreshScrollContent() {
    if (auto* c = content()) {
        // Ten items at the default Height 20 and Interval 5 give 10 * 25 = 250. The 64-bit count
        // keeps the product from overflowing 32 bits.
        float length = static_cast<float>(static_cast<std::int64_t>(_datas.size()) * (Height + Interval));
        c->setSizeWithCurrentAnchors(
            ListingDirection == Direction::Vertical ? engine::ugui::Axis::Vertical : engine::ugui::Axis::Horizontal,
            length);
    }
    RefreshScrollView();
}

// The caller must also drop the row's _displayElements entry, or the row would count as both shown
// and idle.
void InfiniteListScrollRect::recycle(InfiniteListElement* element) {
    element->OnClearData();
    element->gameObject().SetActive(false);
    _elementsPool.push_back(engine::Ref<InfiniteListElement>(element));
}

InfiniteListElement* InfiniteListScrollRect::takeIdleElement() {
    while (!_elementsPool.empty()) {
        InfiniteListElement* element = _elementsPool.front().get();
        _elementsPool.pop_front();
        // A pooled row whose object has since been destroyed reads as null and is skipped.
        if (!element) continue;
        element->gameObject().SetActive(true);
        return element;
    }
    engine::GameObject* tmpl = ElementTemplate.get();
    auto* c = content();
    if (!tmpl || !c) {
        engine::Log::error("InfiniteListScrollRect: no row template or no content; rows cannot be shown");
        return nullptr;
    }
    // Created under the content, so the row moves with it while scrolling.
    engine::GameObject* row = engine::Instantiate(*tmpl, &c->transform());
    if (!row) return nullptr;
    auto* element = row->GetComponent<InfiniteListElement>();
    if (!element) {
        engine::Log::error("InfiniteListScrollRect: the row template carries no InfiniteListElement");
        engine::Destroy(row);
        return nullptr;
    }
    ++m_created;
    row->SetActive(true);
    return element;
}

void InfiniteListScrollRect::RefreshScrollView() {
    auto* c = content();
    auto* self = UITransform();
    if (!c || !self) return;
    const bool vertical = ListingDirection == Direction::Vertical;
    const engine::Vec2 p = c->anchoredPosition();
    const float view = vertical ? self->rect().height : self->rect().width;
    const std::int32_t pitch = Height + Interval;

    _invisibleList.clear();
    for (auto& [item, ref] : _displayElements) {
        InfiniteListElement* element = ref.get();
        auto* rt = element ? element->UITransform() : nullptr;
        if (!rt) {
            // Entries are collected and erased after the loop, because erasing inside it would
            // invalidate the iteration.
            _invisibleList.push_back(item);
            continue;
        }
        engine::Vec2 at = rt->anchoredPosition();
        // For a vertical list with Height 20, a row at y = -5 stays while the content is scrolled
        // by 24 (sum 19) and is recycled at 25 (sum 20), when it has fully passed the top edge.
        bool stays = vertical ? (-view < at.y + p.y && at.y + p.y < static_cast<float>(Height))
                              : (view > at.x + p.x && at.x + p.x > -static_cast<float>(Height));
        if (!stays) {
            recycle(element);
            _invisibleList.push_back(item);
        }
    }
    for (const auto* item : _invisibleList) _displayElements.erase(item);
    _invisibleList.clear();

    // Guards the division below; rows out of view have already been recycled.
    if (pitch <= 0) return;
    const float scrolled = vertical ? p.y : -p.x;
    // At pitch 25 a scroll of 60 gives trunc(2.4) = 2. Row 2 lies at -(5 * 3 + 20 * 2) = -55, so
    // its sum of 5 is still in view, while row 1 at -30 has gone. Pulling past the start gives a
    // negative index, which the loop raises to 0.
    std::int64_t first = static_cast<std::int64_t>(std::trunc(scrolled / static_cast<float>(pitch)));
    const std::int64_t count = static_cast<std::int64_t>(_datas.size());
    for (std::int64_t i = std::max<std::int64_t>(0, first); i < count; ++i) {
        engine::Vec2 at;
        if (vertical) {
            at = {0, static_cast<float>(-(Interval * (i + 1) + Height * i))};
            // Later rows lie further down still, so the loop can stop.
            if (p.y + at.y <= -view) break;
        } else {
            at = {static_cast<float>(Height * i + Interval * (i + 1)), 0};
            if (view <= p.x + at.x) break;
        }
        const DataPtr& data = _datas[static_cast<std::size_t>(i)];
        if (auto it = _displayElements.find(data.get()); it != _displayElements.end() && it->second) {
            // A removal shifts the indexes, so a row already shown is moved to its new place but
            // not bound again.
            if (auto* rt = it->second->UITransform()) rt->setAnchoredPosition(at);
            continue;
        }
        InfiniteListElement* element = takeIdleElement();
        if (!element) return;
        if (auto* rt = element->UITransform()) rt->setAnchoredPosition(at);
        // Entered before OnUpdateData, so displayedElement already finds the row during that call.
        _displayElements[data.get()] = engine::Ref<InfiniteListElement>(element);
        element->OnUpdateData(*this, data);
    }
}

}  // namespace catmerge::InfiniteList
