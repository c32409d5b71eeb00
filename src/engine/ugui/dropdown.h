// SPDX-License-Identifier: MIT
// Dropdowns.
//
// A dropdown holds its options and the chosen index, and shows the chosen
// option's text (and image) in its caption. A click opens the list: a child
// object "Dropdown List" with one item per option, drawn above everything (its
// own canvas with a high sorting order), and a full-screen "Blocker" under it;
// a click on an item chooses it, a click anywhere else closes the list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"

namespace engine::ugui {

struct OptionData {
    std::string text;
    std::shared_ptr<Sprite> image;
};

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    using DropdownEvent = UIEvent<int>;
    DropdownEvent onValueChanged;

    const std::vector<OptionData>& options() const { return m_options; }
    void setOptions(std::vector<OptionData> options);
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& options);
    void ClearOptions();

    int value() const { return m_value; }
    // Kept within the options (0 without any); onValueChanged fires when it changed.
    void setValue(int value);
    void SetValueWithoutNotify(int value);
    void RefreshShownValue();

    Text* captionText() const { return m_captionText.get(); }
    void setCaptionText(Text* t) { m_captionText = Ref<Text>(t); }
    Image* captionImage() const { return m_captionImage.get(); }
    void setCaptionImage(Image* i) { m_captionImage = Ref<Image>(i); }
    // Height of one list item; 0 uses the dropdown's own height.
    float itemHeight = 0;
    int itemFontSize = 0;  // 0: the caption's font size

    bool IsExpanded() const { return static_cast<bool>(m_list); }
    void Show();
    void Hide();
    // The open list's items (empty when closed), for tests and hosts.
    GameObject* listObject() const { return m_list.get(); }

    void OnPointerClick(PointerEventData& data) override;
    void OnDisable() override;

private:
    void set(int value, bool notify);

    std::vector<OptionData> m_options;
    int m_value = 0;
    Ref<Text> m_captionText;
    Ref<Image> m_captionImage;
    Ref<GameObject> m_list;
    Ref<GameObject> m_blocker;
};

}  // namespace engine::ugui
