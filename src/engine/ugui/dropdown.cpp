// SPDX-License-Identifier: MIT
#include "engine/ugui/dropdown.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/rect_transform.h"

namespace engine::ugui {

namespace {

// The list sits above every ordinary canvas; its blocker just below it.
constexpr int kListOrder = 30000;

// Anchors on the parent's corners with no extra size make the rectangle match the parent's and
// follow its changes.
void stretch(RectTransform& r) {
    r.setAnchorMin({0, 0});
    r.setAnchorMax({1, 1});
    r.setPivot({0.5f, 0.5f});
    r.setSizeDelta({0, 0});
    r.setAnchoredPosition({0, 0});
}

// Overriding makes `sortingCanvas()` return this canvas itself, so the given layer and order take
// effect. The raycaster is needed because the new canvas must take part in hit testing on its own.
void ownCanvas(GameObject& g, const std::string& layer, int order) {
    auto* c = g.AddComponent<Canvas>();
    c->setOverrideSorting(true);
    c->setSortingLayerName(layer);
    c->setSortingOrder(order);
    g.AddComponent<GraphicRaycaster>();
}

}  // namespace

void Dropdown::setOptions(std::vector<OptionData> options) {
    m_options = std::move(options);
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) m_options.push_back(OptionData{t, nullptr});
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& options) {
    m_options.insert(m_options.end(), options.begin(), options.end());
    RefreshShownValue();
}

// Resets the value without invoking `onValueChanged`.
void Dropdown::ClearOptions() {
    m_options.clear();
    m_value = 0;
    RefreshShownValue();
}

void Dropdown::setValue(int value) { set(value, true); }
void Dropdown::SetValueWithoutNotify(int value) { set(value, false); }

void Dropdown::set(int value, bool notify) {
    if (!hasGameObject()) {
        // A template may give the value before the options; it is kept within them once built.
        m_value = value;
        return;
    }
    // The outer `max` keeps the upper bound at 0 when there are no options. With three options, 7
    // becomes 2.
    int last = std::max(0, static_cast<int>(m_options.size()) - 1);
    value = std::clamp(value, 0, last);
    if (value == m_value && !m_options.empty()) {
        RefreshShownValue();
        return;
    }
    // With no options the early return above is skipped, so this flag is what keeps an unchanged 0
    // from notifying.
    bool changed = value != m_value;
    m_value = value;
    // Value and caption are updated before the event, so listeners see the new state.
    RefreshShownValue();
    if (notify && changed) onValueChanged.Invoke(m_value);
}

// A value outside the options, as can be left by one set before they exist, shows an empty caption
// and no sprite.
void Dropdown::RefreshShownValue() {
    const OptionData* shown = m_value >= 0 && m_value < static_cast<int>(m_options.size())
                                  ? &m_options[static_cast<std::size_t>(m_value)]
                                  : nullptr;
    if (Text* t = m_captionText.get()) t->setText(shown ? shown->text : std::string());
    if (Image* i = m_captionImage.get()) {
        i->setSprite(shown ? shown->image : nullptr);
        if (i->hasGameObject()) i->setEnabled(shown && shown->image);
    }
}

void Dropdown::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerButton::Left) return;
    Show();
}

// Builds the popup anew each time: a blocker over the root canvas that closes on a click, and a
// list with one button per option. Without a canvas above there is nowhere to put the blocker, so
// it logs and leaves.
void Dropdown::Show() {
    if (IsExpanded() || !IsActive() || !IsInteractable()) return;
    RectTransform* own = rectOf(gameObject());
    Canvas* root = own ? own->rootCanvas() : nullptr;
    if (!root) {
        Log::error("Dropdown '" + gameObject().name() + "': no canvas above it to show the list on");
        return;
    }
    const Canvas* sorting = GetComponentInParent<Canvas>(true);
    // Uses the layer that governs this dropdown's drawing, which may belong to a canvas further up
    // than the nearest.
    std::string layer = sorting ? sorting->sortingCanvas()->sortingLayerName() : std::string("Default");
    // The click listeners hold this reference and test it, as the dropdown may be gone when a
    // click arrives.
    Ref<Dropdown> self(this);

    GameObject* blocker = createUIObject("Blocker", &root->gameObject());
    stretch(*rectOf(*blocker));
    ownCanvas(*blocker, layer, kListOrder - 1);
    // Fully transparent, so the blocker catches clicks without being seen.
    blocker->AddComponent<Image>()->setColor(Color{0, 0, 0, 0});
    blocker->AddComponent<Button>()->onClick.AddListener([self] {
        if (self) self->Hide();
    });
    m_blocker = Ref<GameObject>(blocker);

    float h = itemHeight > 0 ? itemHeight : (own->rect().height > 0 ? own->rect().height : 30);
    int fontSize = itemFontSize > 0 ? itemFontSize : (m_captionText ? m_captionText->fontSize : 14);
    GameObject* list = createUIObject("Dropdown List", &gameObject());
    RectTransform* lr = rectOf(*list);
    // Anchored along the dropdown's bottom edge with the pivot at its own top, the list hangs
    // below at the same width. Four options of height 30 make it 120 high.
    lr->setAnchorMin({0, 0});
    lr->setAnchorMax({1, 0});
    lr->setPivot({0.5f, 1});
    lr->setSizeDelta({0, h * static_cast<float>(m_options.size())});
    lr->setAnchoredPosition({0, 0});
    ownCanvas(*list, layer, kListOrder);
    list->AddComponent<Image>();
    m_list = Ref<GameObject>(list);

    for (std::size_t i = 0; i < m_options.size(); ++i) {
        GameObject* item = createUIObject("Item " + std::to_string(i) + ": " + m_options[i].text, list);
        RectTransform* ir = rectOf(*item);
        ir->setAnchorMin({0, 1});
        ir->setAnchorMax({1, 1});
        ir->setPivot({0.5f, 1});
        ir->setSizeDelta({0, h});
        // Rows run downwards from the list's top: at height 30, item 2 sits at -60.
        ir->setAnchoredPosition({0, -h * static_cast<float>(i)});
        auto* bg = item->AddComponent<Image>();
        if (static_cast<int>(i) == m_value) bg->setColor(Color{0.85f, 0.85f, 0.85f, 1});
        int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([self, index] {
            if (!self) return;
            // The value is set first, so `onValueChanged` listeners run before the list is closed.
            self->setValue(index);
            self->Hide();
        });
        GameObject* label = createUIObject("Item Label", item);
        stretch(*rectOf(*label));
        auto* text = label->AddComponent<Text>();
        text->setText(m_options[i].text);
        text->fontSize = fontSize;
        text->alignment = TextAnchor::MiddleLeft;
        // The label covers the whole row; taking no hits, it leaves clicks to the item's button.
        text->setRaycastTarget(false);
    }
}

// Does nothing when the list is closed, since both references are then empty.
void Dropdown::Hide() {
    if (GameObject* l = m_list.get()) Destroy(l);
    if (GameObject* b = m_blocker.get()) Destroy(b);
    m_list.reset();
    m_blocker.reset();
}

void Dropdown::OnDisable() {
    // The blocker hangs under the root canvas, not under the dropdown, so it would stay behind and
    // keep catching clicks if not removed here.
    Hide();
    Selectable::OnDisable();
}

}  // namespace engine::ugui
