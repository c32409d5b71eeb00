// SPDX-License-Identifier: MIT
// Components with a role: label, button, progress bar and combo box.
//
// Their look is made of ordinary children found by name when they are built:
// "title" (a text field: the title), "icon" (a loader: the icon), "bar" (the
// progress bar's fill, stretched to the value) and a controller "button" whose
// pages "up" and "down" follow the pressed / selected state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/gcomponent.h"

namespace engine::gui {

class GTextField;
class GList;

class GLabel : public GComponent {
public:
    GLabel();

    const std::string& title() const { return m_title; }
    void setTitle(std::string_view title);
    std::string text() const override { return m_title; }
    void setText(std::string_view text) override { setTitle(text); }
    std::string icon() const override { return m_icon; }
    void setIcon(std::string_view url) override;
    Color titleColor() const;
    void setTitleColor(Color color);
    float titleFontSize() const;
    void setTitleFontSize(float size);
    // The "title" child as a text field; null without one.
    GTextField* getTextField() const;

    void constructExtension(const ComponentDef& def) override;
    void setupAfterTree(const ObjectDesc& desc) override;

private:
    std::string m_title;
    std::string m_icon;
    engine::Ref<GObject> m_titleObject;
    engine::Ref<GObject> m_iconObject;
};

class GButton : public GComponent {
public:
    GButton();

    ButtonMode mode() const { return m_mode; }
    void setMode(ButtonMode mode) { m_mode = mode; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string_view title);
    // Shown instead of the title while selected, when not empty.
    const std::string& selectedTitle() const { return m_selectedTitle; }
    void setSelectedTitle(std::string_view title);
    std::string text() const override { return m_title; }
    void setText(std::string_view text) override { setTitle(text); }
    std::string icon() const override { return m_icon; }
    void setIcon(std::string_view url) override;
    Color titleColor() const;
    void setTitleColor(Color color);
    float titleFontSize() const;
    void setTitleFontSize(float size);
    GTextField* getTextField() const;

    // Setting it from code fires no event; a click in check or radio mode does
    // (onChanged).
    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    // A click selects and unselects (check) or selects (radio) only when set.
    bool changeStateOnClick() const { return m_changeStateOnClick; }
    void setChangeStateOnClick(bool on) { m_changeStateOnClick = on; }
    bool isDown() const { return m_down; }

    void handleEvent(EventType type, EventContext& context) override;
    void constructExtension(const ComponentDef& def) override;
    void setupAfterTree(const ObjectDesc& desc) override;

private:
    void updateState();
    void showTitle();

    ButtonMode m_mode = ButtonMode::Common;
    std::string m_title;
    std::string m_selectedTitle;
    std::string m_icon;
    bool m_selected = false;
    bool m_down = false;
    bool m_changeStateOnClick = true;
    engine::Ref<GObject> m_titleObject;
    engine::Ref<GObject> m_iconObject;
    Controller* m_buttonController = nullptr;
};

class GProgressBar : public GComponent {
public:
    GProgressBar();

    double min() const { return m_min; }
    void setMin(double min);
    double max() const { return m_max; }
    void setMax(double max);
    // The value set last (a tween's end value as soon as it starts).
    double value() const { return m_value; }
    // Stops a running value tween.
    void setValue(double value);
    // The value the bar shows now (moves during a value tween).
    double displayValue() const { return m_shown; }
    ProgressTitleType titleType() const { return m_titleType; }
    void setTitleType(ProgressTitleType type);

    // Moves the shown value from where it is to `value` in `duration` seconds
    // (linear), on the engine clock; value() reads `value` at once.
    std::shared_ptr<GTweener> tweenValue(double value, float duration);

    void applyTweenValue(TweenProperty property, const TweenValue& value) override;
    void constructExtension(const ComponentDef& def) override;
    void setupAfterTree(const ObjectDesc& desc) override;

protected:
    void handleSizeChanged() override;

private:
    void show(double value);

    double m_min = 0, m_max = 100, m_value = 0, m_shown = 0;
    ProgressTitleType m_titleType = ProgressTitleType::Percent;
    engine::Ref<GObject> m_bar;
    engine::Ref<GObject> m_titleObject;
    float m_barMaxWidth = 0;
    float m_barMaxWidthDelta = 0;
};

class GComboBox : public GComponent {
public:
    GComboBox();
    ~GComboBox() override;

    const std::vector<std::string>& items() const { return m_items; }
    void setItems(std::vector<std::string> items);
    const std::vector<std::string>& values() const { return m_values; }
    void setValues(std::vector<std::string> values);

    // -1: nothing selected. Setting it from code fires no event; a pick from the
    // drop-down fires onChanged.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    // The value of the selected item (empty when none).
    std::string value() const;
    // Selects the first item with this value (nothing when there is none).
    void setValue(std::string_view value);
    std::string text() const override;
    void setText(std::string_view text) override;

    int visibleItemCount() const { return m_visibleItemCount; }
    void setVisibleItemCount(int count) { m_visibleItemCount = count > 0 ? count : 1; }

    // The drop-down (made on first use), its list, and whether it shows.
    GComponent* dropdown();
    GList* list();
    void showDropdown();
    void hideDropdown();
    bool dropdownShowing() const;

    void handleEvent(EventType type, EventContext& context) override;
    void constructExtension(const ComponentDef& def) override;
    void setupAfterTree(const ObjectDesc& desc) override;

protected:
    void disposeContent() override;

private:
    void showTitle();
    void fillList();

    std::vector<std::string> m_items;
    std::vector<std::string> m_values;
    int m_selectedIndex = -1;
    int m_visibleItemCount = 10;
    std::string m_dropdownUrl;
    engine::Ref<GComponent> m_dropdown;
    engine::Ref<GObject> m_titleObject;
};

}  // namespace engine::gui
