// SPDX-License-Identifier: MIT
// Text fields: plain text, rich text with links, and text input.
//
// Text variables. With template variables on (the package's "templateVars",
// setTemplateVars(true), or any setVar call) a text shows "{name=default}" as
// the value of variable `name`, or `default` while it has none; "{name}" shows
// the value or nothing. Names are letters, digits and '_'; any other brace is
// kept as written. setVar stores a value; flushVars (or the next setText)
// shows it.
//
// Rich text markup: [b]..[/b], [i]..[/i], [u]..[/u], [color=#rrggbb]..[/color],
// [size=N]..[/size], [font=name]..[/font] and [url=data]..[/url] (a link: a
// click on it fires onClickLink with `data`). Unknown tags are kept as text.
//
// Layout has no real glyphs: every character advances by a fixed share of the
// font size (0.55 for ASCII, 1 for wide scripts, 0.6 otherwise), lines are 1.2
// font sizes high plus the line spacing, and lines wrap at spaces (or inside a
// word longer than the line). That is enough for sizes, wrapping, alignment and
// link hit areas; a renderer with real fonts may measure again.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/gobject.h"

namespace engine::gui {

// A piece of one line with one format.
struct TextRun {
    std::string text;
    TextFormat format;
    std::string link;  // link data, empty when the run is no link
    Rect rect;         // in the field's local space
    int line = 0;
};

struct TextLayout {
    std::vector<TextRun> runs;
    float width = 0;   // widest line
    float height = 0;  // all lines
    int lineCount = 0;
};

// Advance of one character (a Unicode code point) at a font size.
float glyphAdvance(char32_t cp, float fontSize);
// Number of code points of UTF-8 text (a broken byte counts as one).
std::size_t utf8Length(std::string_view text);

class GTextField : public GObject {
public:
    GTextField();

    std::string text() const override { return m_text; }
    void setText(std::string_view text) override;
    // The text as shown: variables applied, markup removed.
    const std::string& displayText() const { return m_displayText; }

    const TextFormat& textFormat() const { return m_format; }
    void setTextFormat(const TextFormat& format);
    Color color() const { return m_format.color; }
    void setColor(Color color);
    float fontSize() const { return m_format.size; }
    void setFontSize(float size);
    const std::string& font() const { return m_format.font; }
    void setFont(std::string font);
    // The format's font, or the toolkit's default font when it names none.
    std::string resolvedFont() const;
    AlignType align() const { return m_format.align; }
    void setAlign(AlignType align);
    VertAlignType verticalAlign() const { return m_verticalAlign; }
    void setVerticalAlign(VertAlignType align);
    AutoSizeType autoSize() const { return m_autoSize; }
    void setAutoSize(AutoSizeType autoSize);
    bool singleLine() const { return m_singleLine; }
    void setSingleLine(bool singleLine);

    bool templateVars() const { return m_templateVars; }
    void setTemplateVars(bool on);
    GTextField& setVar(std::string_view name, std::string value);
    void flushVars();
    void clearVars();

    const TextLayout& layout() const { return m_layout; }
    float textWidth() const { return m_layout.width; }
    float textHeight() const { return m_layout.height; }
    // Font scale of a Shrink field whose text does not fit (1 otherwise).
    float shrinkScale() const { return m_shrink; }

protected:
    explicit GTextField(ObjectType type);
    void setupType(const ObjectDesc& desc) override;
    void handleSizeChanged() override;
    // Rebuilds the shown text and the layout from text, variables and format.
    void rebuild();
    // Text to lay out, from the text with variables applied. Rich text parses markup here.
    virtual void buildSegments(const std::string& text);
    std::string applyVars(const std::string& text) const;

    struct Segment {
        std::string text;
        TextFormat format;
        std::string link;
    };
    std::vector<Segment> m_segments;
    std::string m_text;
    std::string m_displayText;
    TextFormat m_format;
    TextLayout m_layout;

private:
    void layOut();

    std::map<std::string, std::string, std::less<>> m_vars;
    AutoSizeType m_autoSize = AutoSizeType::Both;
    VertAlignType m_verticalAlign = VertAlignType::Top;
    bool m_singleLine = false;
    bool m_templateVars = false;
    bool m_sizing = false;
    float m_shrink = 1;
};

class GRichTextField : public GTextField {
public:
    GRichTextField();

    Color linkColor() const { return m_linkColor; }
    void setLinkColor(Color color);
    // Link data under a local point, empty when none.
    std::string linkAt(Vec2 local) const;
    EventListener& onClickLink() { return m_onClickLink; }

    void handleEvent(EventType type, EventContext& context) override;

protected:
    void setupType(const ObjectDesc& desc) override;
    void buildSegments(const std::string& text) override;

private:
    Color m_linkColor{0.227f, 0.404f, 0.8f, 1};
    EventListener m_onClickLink;
};

// Typing comes from the host (insertText, deleteBackward); a tap focuses the field.
class GTextInput : public GTextField {
public:
    GTextInput();

    const std::string& promptText() const { return m_prompt; }
    void setPromptText(std::string prompt) { m_prompt = std::move(prompt); }
    // Empty text shows the prompt.
    bool showingPrompt() const { return m_text.empty() && !m_prompt.empty(); }
    // 0: no limit. Counted in characters (code points).
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);
    bool displayAsPassword() const { return m_password; }
    void setDisplayAsPassword(bool on);
    bool editable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }

    // Typed text: appended up to the length limit; fires onChanged when the text changed.
    void insertText(std::string_view typed);
    // Removes characters from the end; fires onChanged when the text changed.
    void deleteBackward(int count = 1);
    void requestFocus();
    bool focused() const;

protected:
    void setupType(const ObjectDesc& desc) override;
    void buildSegments(const std::string& text) override;

private:
    std::string m_prompt;
    int m_maxLength = 0;
    bool m_password = false;
    bool m_editable = true;
};

}  // namespace engine::gui
