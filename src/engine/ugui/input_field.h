// SPDX-License-Identifier: MIT
// Text input fields.
//
// A field is focused when it becomes the selected object (a press on it) and
// loses focus when another object is selected or editing is submitted; then its
// end-of-edit event fires with the text. Typed text comes from the host through
// EventSystem::typeText. Every character is checked against the content type
// and the character limit (counted in characters, not bytes) both when typed and
// when the text is set by code, so the field never holds what it could not show.
// The text component shows the text (masked for passwords and PINs); the
// placeholder shows while the text is empty.
#pragma once

#include <string>
#include <string_view>

#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"

namespace engine::ugui {

enum class ContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
    Custom
};
enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

class InputField : public Selectable, public IPointerClickHandler {
public:
    using OnChangeEvent = UIEvent<std::string>;
    using SubmitEvent = UIEvent<std::string>;
    OnChangeEvent onValueChanged;
    SubmitEvent onEndEdit;

    const std::string& text() const { return m_text; }
    // Validated and cut to the limit; onValueChanged fires when the text changed.
    void setText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);

    ContentType contentType() const { return m_contentType; }
    void setContentType(ContentType type);
    LineType lineType = LineType::SingleLine;
    // 0: no limit.
    int characterLimit() const { return m_characterLimit; }
    void setCharacterLimit(int limit);
    bool readOnly = false;
    char asteriskChar = '*';

    Text* textComponent() const { return m_textComponent.get(); }
    void setTextComponent(Text* t);
    Graphic* placeholder() const { return m_placeholder.get(); }
    void setPlaceholder(Graphic* g);

    bool isFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();

    // Input from the keyboard, while focused and interactable. False when nothing was taken.
    bool typeText(std::string_view typed);
    bool backspace();

    void OnPointerClick(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The text with every character the content type refuses left out, cut to the limit.
    std::string filtered(std::string_view text, std::string_view existing) const;
    void apply(std::string text, bool notify);
    void refreshShown();

    std::string m_text;
    ContentType m_contentType = ContentType::Standard;
    int m_characterLimit = 0;
    Ref<Text> m_textComponent;
    Ref<Graphic> m_placeholder;
    bool m_focused = false;
};

}  // namespace engine::ugui
