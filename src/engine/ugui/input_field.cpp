// SPDX-License-Identifier: MIT
#include "engine/ugui/input_field.h"

#include <algorithm>

#include "engine/ugui/event_system.h"

namespace engine::ugui {

namespace {

// One character (a whole UTF-8 sequence) of `s` at `i`; a broken byte is a character of its own.
std::string_view nextChar(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string is taken a byte at a time, so substr never comes
    // up short and `i` still advances.
    if (i + len > s.size()) len = 1;
    // Continuation bytes must look like 10xxxxxx. If one does not, only the lead byte is taken and
    // the next call starts at the byte after it, so a valid character there is not swallowed.
    for (std::size_t k = 1; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
            len = 1;
            break;
        }
    auto out = s.substr(i, len);
    i += len;
    return out;
}

std::size_t charCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) nextChar(s, i);
    return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Decides on one character `ch` appended after `before`; returns what goes in (empty: refused).
std::string validate(ContentType type, std::string_view before, std::string_view ch, LineType lineType) {
    // nextChar() returns at least one byte, so ch[0] exists.
    const bool ascii = ch.size() == 1;
    const char c = ch[0];
    if (ascii && (c == '\n' || c == '\r') && lineType != LineType::MultiLineNewline) return {};
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed. A
    // carriage return is refused here even in MultiLineNewline, so "\r\n" becomes "\n".
    if (ascii && static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') return {};
    switch (type) {
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Password:
    case ContentType::Custom: return std::string(ch);
    case ContentType::IntegerNumber:
    case ContentType::Pin:
        if (ascii && isDigit(c)) return std::string(ch);
        if (type == ContentType::IntegerNumber && ascii && c == '-' && before.empty()) return "-";
        return {};
    case ContentType::DecimalNumber:
        if (ascii && isDigit(c)) return std::string(ch);
        if (ascii && c == '-' && before.empty()) return "-";
        // One point at most: "-1.5.2" becomes "-1.52". A minus counts only as the first character.
        if (ascii && c == '.' && before.find('.') == std::string_view::npos) return ".";
        return {};
    case ContentType::Alphanumeric: return ascii && (isDigit(c) || isAsciiLetter(c)) ? std::string(ch) : std::string();
    case ContentType::Name: {
        // An empty field acts as if a space came before, so the first letter is capitalised.
        char prev = before.empty() ? ' ' : before.back();
        if (ascii && isAsciiLetter(c)) {
            char out = c;
            // Capitals are forced after a space and lowered inside a word, but a letter after an
            // apostrophe keeps its case: "john o'NEIL" becomes "John O'Neil".
            if (prev == ' ' && c >= 'a' && c <= 'z')
                out = static_cast<char>(c - 'a' + 'A');
            else if (prev != ' ' && prev != '\'' && c >= 'A' && c <= 'Z')
                out = static_cast<char>(c - 'A' + 'a');
            return std::string(1, out);
        }
        if (!ascii) return std::string(ch);  // letters of other scripts
        // Leading and doubled spaces are refused.
        if (c == ' ' && !before.empty() && prev != ' ') return " ";
        if (c == '\'' && !before.empty() && prev != ' ' && prev != '\'' && before.find('\'') == std::string_view::npos)
            return "'";
        return {};
    }
    case ContentType::EmailAddress: {
        if (!ascii) return {};
        if (isDigit(c) || isAsciiLetter(c)) return std::string(1, c);
        if (c == '@') return before.find('@') == std::string_view::npos ? "@" : std::string();
        // No point at the start or after another, and a single '@': "a..b@c@d" becomes "a.b@cd".
        if (c == '.') return !before.empty() && before.back() != '.' ? "." : std::string();
        static constexpr std::string_view kAllowed = "!#$%&'*+-/=?^_`{|}~";
        return kAllowed.find(c) != std::string_view::npos ? std::string(1, c) : std::string();
    }
    }
    return {};
}

}  // namespace

// `existing` is taken over unchecked and only `text` is validated, each character against what has
// been accepted so far. With a limit of 5, "abc" plus "defg" gives "abcde".
std::string InputField::filtered(std::string_view text, std::string_view existing) const {
    std::string out(existing);
    std::size_t count = charCount(existing);
    for (std::size_t i = 0; i < text.size();) {
        std::string_view ch = nextChar(text, i);
        if (m_characterLimit > 0 && count >= static_cast<std::size_t>(m_characterLimit)) break;
        std::string accepted = validate(m_contentType, out, ch, lineType);
        // Refused characters are skipped without using up the limit, and later ones still get
        // their chance.
        if (accepted.empty()) continue;
        out += accepted;
        ++count;
    }
    return out;
}

void InputField::apply(std::string text, bool notify) {
    if (text == m_text) {
        // The text may be the same while its display is not: switching to Password keeps m_text
        // but has to mask it.
        refreshShown();
        return;
    }
    m_text = std::move(text);
    refreshShown();
    // Fired last, so a listener reading the field or its text component finds the new text.
    if (notify) onValueChanged.Invoke(m_text);
}

void InputField::setText(std::string_view text) { apply(filtered(text, {}), true); }

void InputField::SetTextWithoutNotify(std::string_view text) { apply(filtered(text, {}), false); }

void InputField::setContentType(ContentType type) {
    m_contentType = type;
    // Text already held is filtered again under the new type, without telling listeners.
    // filtered() returns a new string, so passing it m_text is fine.
    if (!m_text.empty()) apply(filtered(m_text, {}), false);
}

void InputField::setCharacterLimit(int limit) {
    // Negative limits become 0, which means no limit.
    m_characterLimit = std::max(0, limit);
    if (!m_text.empty()) apply(filtered(m_text, {}), false);
}

void InputField::setTextComponent(Text* t) {
    m_textComponent = Ref<Text>(t);
    refreshShown();
}

void InputField::setPlaceholder(Graphic* g) {
    m_placeholder = Ref<Graphic>(g);
    refreshShown();
}

void InputField::refreshShown() {
    if (Text* t = m_textComponent.get()) {
        if (m_contentType == ContentType::Password || m_contentType == ContentType::Pin)
            t->setText(std::string(charCount(m_text), asteriskChar));
        else
            t->setText(m_text);
    }
    if (Graphic* p = m_placeholder.get(); p && p->hasGameObject()) p->setEnabled(m_text.empty());
}

void InputField::ActivateInputField() {
    if (!IsActive() || !IsInteractable() || m_focused) return;
    // Set before selecting, because OnSelect() calls this method again and the guard above then
    // returns at once.
    m_focused = true;
    if (auto* es = EventSystem::current(); es && es->selectedGameObject() != &gameObject())
        es->setSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before the event, so a listener that deactivates the field again does not fire it
    // twice. One focus gives one end-of-edit event.
    m_focused = false;
    onEndEdit.Invoke(m_text);
}

bool InputField::typeText(std::string_view typed) {
    if (!m_focused || readOnly || !IsActive() || !IsInteractable()) return false;
    std::string next = filtered(typed, m_text);
    // validate() drops the newline in this mode, so it has to be looked for in the raw input. The
    // text is applied first so that submitting sees it complete.
    if (lineType == LineType::MultiLineSubmit && typed.find('\n') != std::string_view::npos) {
        apply(std::move(next), true);
        if (auto* es = EventSystem::current(); es && es->selectedGameObject() == &gameObject())
            es->submit();
        else
            DeactivateInputField();
        return true;
    }
    apply(std::move(next), true);
    return true;
}

bool InputField::backspace() {
    if (!m_focused || readOnly || !IsActive() || !IsInteractable() || m_text.empty()) return false;
    // UTF-8 is walked from the start to find where the last character begins. For "aé", three
    // bytes long, `last` ends at 1 and "a" remains.
    std::size_t last = 0;
    for (std::size_t i = 0; i < m_text.size();) {
        last = i;
        nextChar(m_text, i);
    }
    apply(m_text.substr(0, last), true);
    return true;
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    // Editing ends before the base class handles the deselection.
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    refreshShown();
}

void InputField::OnDisable() {
    // A focused field that gets disabled still reports its end of edit, before the base class is
    // disabled.
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace engine::ugui
