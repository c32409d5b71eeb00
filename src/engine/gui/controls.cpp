// SPDX-License-Identifier: MIT
#include "engine/gui/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/gui/desc.h"
#include "engine/gui/glist.h"
#include "engine/gui/package.h"
#include "engine/gui/stage.h"
#include "engine/gui/text.h"
#include "engine/gui/window.h"
#include "engine/log.h"

namespace engine::gui {

namespace {
// A title child may be a plain text field or a label or button with a title of its own; for those
// the search goes on through their getTextField(). Any other object gives null, and then the
// colour and font size setters do nothing and the getters return defaults.
GTextField* asTextField(GObject* obj) {
    if (!obj) return nullptr;
    if (auto* t = obj->as<GTextField>()) return t;
    if (auto* l = obj->as<GLabel>()) return l->getTextField();
    if (auto* b = obj->as<GButton>()) return b->getTextField();
    return nullptr;
}
}  // namespace

// ---- GLabel ----

GLabel::GLabel() : GComponent(ObjectType::Label) {}

void GLabel::setTitle(std::string_view title) {
    m_title = std::string(title);
    // The title is stored even when the component has no title child, so it can still be read
    // back.
    if (m_titleObject) m_titleObject->setText(m_title);
}

void GLabel::setIcon(std::string_view url) {
    m_icon = std::string(url);
    if (m_iconObject) m_iconObject->setIcon(m_icon);
}

GTextField* GLabel::getTextField() const { return asTextField(m_titleObject.get()); }

Color GLabel::titleColor() const {
    GTextField* t = getTextField();
    return t ? t->color() : Color{0, 0, 0, 1};
}

void GLabel::setTitleColor(Color color) {
    if (GTextField* t = getTextField()) t->setColor(color);
}

float GLabel::titleFontSize() const {
    GTextField* t = getTextField();
    return t ? t->fontSize() : 0;
}

void GLabel::setTitleFontSize(float size) {
    if (GTextField* t = getTextField()) t->setFontSize(size);
}

void GLabel::constructExtension(const ComponentDef& def) {
    // The children must be looked up first, because setTitle and setIcon pass their values on
    // through these pointers.
    m_titleObject = getChild("title");
    m_iconObject = getChild("icon");
    setTitle(def.title);
    setIcon(def.icon);
}

void GLabel::setupAfterTree(const ObjectDesc& desc) {
    // Values set on this one object replace those of the component definition; an absent value
    // leaves the definition's in place.
    if (desc.title) setTitle(*desc.title);
    if (desc.icon) setIcon(*desc.icon);
}

// ---- GButton ----

GButton::GButton() : GComponent(ObjectType::Button) {}

void GButton::setTitle(std::string_view title) {
    m_title = std::string(title);
    showTitle();
}

void GButton::setSelectedTitle(std::string_view title) {
    m_selectedTitle = std::string(title);
    showTitle();
}

// The selected title shows only while the button is selected and that title is not empty. With
// title "Off" and selected title "On", selecting shows "On"; with no selected title it stays
// "Off".
void GButton::showTitle() {
    if (!m_titleObject) return;
    m_titleObject->setText(m_selected && !m_selectedTitle.empty() ? m_selectedTitle : m_title);
}

void GButton::setIcon(std::string_view url) {
    m_icon = std::string(url);
    if (m_iconObject) m_iconObject->setIcon(m_icon);
}

GTextField* GButton::getTextField() const { return asTextField(m_titleObject.get()); }

Color GButton::titleColor() const {
    GTextField* t = getTextField();
    return t ? t->color() : Color{0, 0, 0, 1};
}

void GButton::setTitleColor(Color color) {
    if (GTextField* t = getTextField()) t->setColor(color);
}

float GButton::titleFontSize() const {
    GTextField* t = getTextField();
    return t ? t->fontSize() : 0;
}

void GButton::setTitleFontSize(float size) {
    if (GTextField* t = getTextField()) t->setFontSize(size);
}

// A Common button cannot be selected, so a request to select it counts as false. Setting the state
// from code sends no Changed event; handleEvent sends one after a click.
void GButton::setSelected(bool selected) {
    if (m_mode == ButtonMode::Common) selected = false;
    if (m_selected == selected) return;
    m_selected = selected;
    showTitle();
    updateState();
}

void GButton::updateState() {
    if (!m_buttonController) return;
    // A selected button keeps the "down" page after the touch ends.
    const char* page = (m_down || m_selected) ? "down" : "up";
    // The page is checked first because setSelectedPage would turn an unknown name into the first
    // page.
    if (m_buttonController->hasPage(page)) m_buttonController->setSelectedPage(page);
}

void GButton::handleEvent(EventType type, EventContext& context) {
    GComponent::handleEvent(type, context);
    switch (type) {
    case EventType::TouchBegin:
        m_down = true;
        updateState();
        break;
    case EventType::TouchEnd:
        m_down = false;
        updateState();
        break;
    case EventType::Click: {
        if (!m_changeStateOnClick || m_mode == ButtonMode::Common) break;
        // Clicking a selected radio button neither clears it nor sends Changed.
        if (m_mode == ButtonMode::Radio && m_selected) break;
        setSelected(!m_selected);
        // Sent after setSelected, so listeners see the new state. The fresh context carries over
        // only the click position.
        EventContext changed;
        changed.position = context.position;
        Stage::dispatch(EventType::Changed, this, changed);
        break;
    }
    default: break;
    }
}

void GButton::constructExtension(const ComponentDef& def) {
    m_mode = def.mode;
    m_titleObject = getChild("title");
    m_iconObject = getChild("icon");
    m_buttonController = getController("button");
    // The fields are written directly and shown once at the end, since the title to show depends
    // on m_selected, which is set further down.
    m_title = def.title;
    m_selectedTitle = def.selectedTitle;
    setIcon(def.icon);
    m_selected = m_mode != ButtonMode::Common && def.selected;
    showTitle();
    updateState();
}

void GButton::setupAfterTree(const ObjectDesc& desc) {
    if (desc.title) setTitle(*desc.title);
    if (desc.icon) setIcon(*desc.icon);
    // Goes through setSelected, so the mode from constructExtension still applies and a Common
    // button stays unselected.
    if (desc.selected) setSelected(*desc.selected);
}

// ---- GProgressBar ----

GProgressBar::GProgressBar() : GComponent(ObjectType::ProgressBar) {}

void GProgressBar::setMin(double min) {
    if (!std::isfinite(min)) return;
    m_min = min;
    // Redraws the shown value, not m_value, so a running tween does not jump to its target when
    // the range changes.
    show(m_shown);
}

void GProgressBar::setMax(double max) {
    if (!std::isfinite(max)) return;
    m_max = max;
    show(m_shown);
}

void GProgressBar::setValue(double value) {
    if (!std::isfinite(value)) return;
    // A tween still running would overwrite the new value at its next step.
    GTween::kill(this, TweenProperty::Progress, false);
    m_value = value;
    show(value);
}

void GProgressBar::setTitleType(ProgressTitleType type) {
    m_titleType = type;
    show(m_shown);
}

// m_value takes the target at once, while m_shown follows the tween. Starting from m_shown keeps
// an interrupted animation smooth: a bar on its way from 0 to 100 that has reached 50 and is sent
// to 80 goes on from 50. A value that is not finite is replaced by the current one.
std::shared_ptr<GTweener> GProgressBar::tweenValue(double value, float duration) {
    if (!std::isfinite(value)) value = m_value;
    const double from = m_shown;
    GTween::kill(this, TweenProperty::Progress, false);
    m_value = value;
    auto t = GTween::to(static_cast<float>(from), static_cast<float>(value), duration);
    // The Progress property leads each step to applyTweenValue, which calls show() and leaves
    // m_value alone.
    t->setEase(EaseType::Linear).setTarget(this, TweenProperty::Progress);
    return t;
}

void GProgressBar::applyTweenValue(TweenProperty property, const TweenValue& value) {
    if (property == TweenProperty::Progress) {
        show(value.x);
        return;
    }
    GComponent::applyTweenValue(property, value);
}

// Draws a value without storing it as the bar's value. With min 0, max 200 and value 50 the share
// is 0.25, so the title reads "25%" or "50/200".
void GProgressBar::show(double value) {
    m_shown = value;
    const double range = m_max - m_min;
    // The share is limited to 0..1, but the value titles are not: 250 of 200 fills the bar and
    // reads "250/200". An empty or reversed range gives 0 and avoids a division by zero.
    const double percent = range > 0 ? std::clamp((value - m_min) / range, 0.0, 1.0) : 0.0;
    if (m_titleObject) {
        char buf[64];
        const auto rounded = [](double v) { return static_cast<long long>(std::llround(v)); };
        switch (m_titleType) {
        case ProgressTitleType::Percent: std::snprintf(buf, sizeof buf, "%lld%%", rounded(percent * 100)); break;
        case ProgressTitleType::ValueAndMax:
            std::snprintf(buf, sizeof buf, "%lld/%lld", rounded(value), rounded(m_max));
            break;
        case ProgressTitleType::Value: std::snprintf(buf, sizeof buf, "%lld", rounded(value)); break;
        case ProgressTitleType::Max: std::snprintf(buf, sizeof buf, "%lld", rounded(m_max)); break;
        }
        m_titleObject->setText(buf);
    }
    if (m_bar) m_bar->setWidth(static_cast<float>((width() - m_barMaxWidthDelta) * percent));
}

void GProgressBar::handleSizeChanged() {
    GComponent::handleSizeChanged();
    // Skipped during construction, because the bar child and its margin are measured only in
    // constructExtension.
    if (!m_underConstruction) show(m_shown);
}

void GProgressBar::constructExtension(const ComponentDef& def) {
    m_bar = getChild("bar");
    m_titleObject = getChild("title");
    if (m_bar) {
        // The bar's width in the package stands for 100 percent, and the difference to the
        // component's width is kept as a fixed margin. A 200 wide component with a 180 wide bar
        // has a margin of 20; resized to 300, its full bar is 280 wide.
        m_barMaxWidth = m_bar->width();
        m_barMaxWidthDelta = width() - m_barMaxWidth;
    }
    m_titleType = def.titleType;
    m_min = def.min;
    m_max = def.max;
    m_value = def.value;
    show(m_value);
}

void GProgressBar::setupAfterTree(const ObjectDesc& desc) {
    // Both fields are set before the single redraw, so the value is measured against the new
    // maximum.
    if (desc.max) m_max = *desc.max;
    if (desc.value) m_value = *desc.value;
    show(m_value);
}

// ---- GComboBox ----

GComboBox::GComboBox() : GComponent(ObjectType::ComboBox) {}

GComboBox::~GComboBox() = default;

void GComboBox::setItems(std::vector<std::string> items) {
    m_items = std::move(items);
    // A selection past the end of the new list falls back to the first item. An empty list gives
    // -1, and the next line selects the first item when nothing was selected.
    if (m_selectedIndex >= static_cast<int>(m_items.size())) m_selectedIndex = m_items.empty() ? -1 : 0;
    if (m_selectedIndex < 0 && !m_items.empty()) m_selectedIndex = 0;
    showTitle();
    if (m_dropdown) fillList();
}

void GComboBox::setValues(std::vector<std::string> values) { m_values = std::move(values); }

void GComboBox::setSelectedIndex(int index) {
    // -1 is accepted and means no selection; the title then becomes empty.
    if (index < -1 || index >= static_cast<int>(m_items.size())) {
        engine::Log::error("gui: combo box '" + name() + "' has no item " + std::to_string(index));
        return;
    }
    m_selectedIndex = index;
    showTitle();
}

std::string GComboBox::value() const {
    // The values may be fewer than the items; an item without a value gives an empty string.
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_values.size())) return {};
    return m_values[static_cast<std::size_t>(m_selectedIndex)];
}

void GComboBox::setValue(std::string_view value) {
    // Only indices present in both lists are tried, so setSelectedIndex accepts any match. The
    // first match wins, and an unknown value leaves the selection unchanged.
    for (std::size_t i = 0; i < m_values.size() && i < m_items.size(); ++i)
        if (m_values[i] == value) {
            setSelectedIndex(static_cast<int>(i));
            return;
        }
}

std::string GComboBox::text() const {
    if (m_selectedIndex < 0 || m_selectedIndex >= static_cast<int>(m_items.size())) return {};
    return m_items[static_cast<std::size_t>(m_selectedIndex)];
}

void GComboBox::setText(std::string_view text) {
    // Changes only the visible title; text() still returns the selected item, and the next
    // showTitle() puts that item back.
    if (m_titleObject) m_titleObject->setText(text);
}

void GComboBox::showTitle() {
    if (m_titleObject) m_titleObject->setText(text());
}

// Builds the drop-down on first use and keeps it in m_dropdown. It comes from m_dropdownUrl if
// that yields a component, otherwise it is a plain component; either way it ends up with a GList
// child named "list", which list() looks up by name.
GComponent* GComboBox::dropdown() {
    if (GComponent* d = m_dropdown.get()) return d;
    if (isDisposed()) return nullptr;
    GComponent* drop = nullptr;
    if (!m_dropdownUrl.empty()) {
        GObject* obj = UIPackage::CreateObjectFromURL(m_dropdownUrl);
        drop = obj ? obj->as<GComponent>() : nullptr;
        // An object of the wrong type is not used any further, so it is disposed here.
        if (obj && !drop) obj->dispose();
        if (!drop)
            engine::Log::error("gui: combo box '" + name() + "': drop-down " + m_dropdownUrl + " is no component");
    }
    if (!drop) {
        drop = make<GComponent>();
        drop->setName("dropdown");
    }
    if (!drop->getChildAs<GList>("list")) {
        auto* l = make<GList>();
        l->setName("list");
        drop->addChild(l);
    }
    // Must be set before list() and fillList(), which reach the drop-down through it.
    m_dropdown = drop;
    GList* l = list();
    l->setSelectionMode(ListSelectionMode::Single);
    // The handler holds a Ref instead of this and tests it, so a click that comes after the combo
    // box is gone does nothing.
    engine::Ref<GComboBox> self(this);
    l->onClickItem().add([self](EventContext& ctx) {
        GComboBox* combo = self.get();
        if (!combo) return;
        GList* lst = combo->list();
        // A row's place among the list's children is converted to an item index, since
        // setSelectedIndex counts items.
        const int child = lst ? lst->getChildIndex(ctx.item) : -1;
        const int index = lst ? lst->childIndexToItemIndex(child) : -1;
        combo->hideDropdown();
        // Picking the item already selected just closes the drop-down, without a Changed event.
        if (index < 0 || index == combo->m_selectedIndex) return;
        combo->setSelectedIndex(index);
        EventContext changed;
        Stage::dispatch(EventType::Changed, combo, changed);
    });
    fillList();
    return drop;
}

GList* GComboBox::list() {
    GComponent* d = m_dropdown.get();
    return d ? d->getChildAs<GList>("list") : nullptr;
}

void GComboBox::fillList() {
    GList* l = list();
    GComponent* d = m_dropdown.get();
    if (!l || !d) return;
    // Old rows go back to the pool and are taken out again below, so refilling does not build
    // every row anew.
    l->removeChildrenToPool();
    for (const std::string& item : m_items)
        if (GObject* obj = l->addItemFromPool()) obj->setText(item);
    if (m_selectedIndex >= 0) l->setSelectedIndex(m_selectedIndex);
    // The list is made tall enough for at most m_visibleItemCount rows: 10 items with a limit of 5
    // show 5, while 3 items show 3.
    const int shown = std::min<int>(m_visibleItemCount, static_cast<int>(m_items.size()));
    l->resizeToFit(shown);
    // The drop-down is at least as wide as the combo box. Its width and height only grow here, so
    // a shorter item list does not shrink it.
    d->setWidth(std::max(d->width(), width()));
    l->setWidth(d->width());
    d->setHeight(std::max(d->height(), l->y() + l->height()));
}

void GComboBox::showDropdown() {
    GComponent* d = dropdown();
    GRoot* root = GRoot::inst();
    if (!d || !root) return;
    // Refilled at each opening, because the selection or the box's width may have changed since
    // the last fill.
    fillList();
    root->showPopup(d, this, PopupDirection::Down);
}

void GComboBox::hideDropdown() {
    // Tests m_dropdown instead of calling dropdown(), so hiding does not build one.
    if (GRoot* root = GRoot::inst(); root && m_dropdown) root->hidePopup(m_dropdown.get());
}

bool GComboBox::dropdownShowing() const {
    GRoot* root = GRoot::inst();
    return root && m_dropdown && root->isPopup(m_dropdown.get());
}

void GComboBox::handleEvent(EventType type, EventContext& context) {
    GComponent::handleEvent(type, context);
    if (type != EventType::Click) return;
    if (dropdownShowing())
        hideDropdown();
    else
        showDropdown();
}

void GComboBox::constructExtension(const ComponentDef& def) {
    m_titleObject = getChild("title");
    m_items = def.items;
    m_values = def.values;
    // At least one row is shown, even if the definition gives zero or less.
    m_visibleItemCount = std::max(1, def.visibleItemCount);
    m_selectedIndex = m_items.empty() ? -1 : std::clamp(def.selectedIndex, 0, static_cast<int>(m_items.size()) - 1);
    // A bare name is looked up in the definition's own package. Only the url is stored here; the
    // object is built when first needed.
    if (!def.dropdown.empty())
        m_dropdownUrl =
            def.dropdown.starts_with("ui://") ? def.dropdown : UIPackage::GetItemURL(def.packageName, def.dropdown);
    showTitle();
}

void GComboBox::setupAfterTree(const ObjectDesc& desc) {
    // The items must come first, because the index is clamped to their count: 7 with three items
    // selects 2, and with no items it becomes -1.
    if (desc.comboItems) setItems(*desc.comboItems);
    if (desc.comboValues) setValues(*desc.comboValues);
    if (desc.selectedIndex) setSelectedIndex(std::clamp(*desc.selectedIndex, -1, static_cast<int>(m_items.size()) - 1));
}

void GComboBox::disposeContent() {
    GComponent::disposeContent();
    // The drop-down is shown through the root and is not added as a child here, so disposing the
    // children does not cover it.
    if (GComponent* d = m_dropdown.get()) d->dispose();
}

}  // namespace engine::gui
