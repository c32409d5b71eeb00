// SPDX-License-Identifier: MIT
#include "engine/gui/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/gui/desc.h"
#include "engine/gui/panel.h"
#include "engine/gui/stage.h"

namespace engine::gui {

namespace {

// Decodes one code point at `i` and moves past it; a broken byte reads as U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    // Needs `i` inside the string. Each path below moves `i` by at least one byte, which the loops
    // of the callers rely on to end.
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The bounds test comes first, so a sequence cut off at the end of the text counts as broken
    // instead of being read past the end.
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0 && cont(1)) {
        // The lead byte gives the high bits and each following byte six more: C3 A9 becomes (3 <<
        // 6) | 0x29 = 0xE9.
        const char32_t cp = (static_cast<char32_t>(b0 & 0x1F) << 6) | bits(1);
        i += 2;
        return cp;
    }
    if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        const char32_t cp = (static_cast<char32_t>(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
        i += 3;
        return cp;
    }
    if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        const char32_t cp = (static_cast<char32_t>(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
        i += 4;
        return cp;
    }
    // Skips a single byte, so decoding picks up again at the next valid lead byte: E4 BD 41 reads
    // as U+FFFD, U+FFFD, 'A'.
    ++i;
    return 0xFFFD;
}

// Inclusive ranges of East Asian characters, full-width forms and pictographs, which
// glyphAdvance() gives the full font size.
bool isWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

// Plain ASCII comparisons, independent of the locale; bytes of multi-byte characters are refused.
bool isVarNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr float kLineHeightFactor = 1.2f;

}  // namespace

// An estimate from the code point and size alone; font name and style play no part. At size 20 an
// ASCII character takes 11, a wide one 20 and any other 12.
float glyphAdvance(char32_t cp, float fontSize) {
    if (cp < 0x80) return fontSize * 0.55f;
    return isWide(cp) ? fontSize : fontSize * 0.6f;
}

// Counts code points, not visible characters: a letter followed by a combining accent counts as
// two, and a broken byte as one.
std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        decodeUtf8(text, i);
        ++n;
    }
    return n;
}

// ---- GTextField ----

GTextField::GTextField() : GTextField(ObjectType::Text) {}

GTextField::GTextField(ObjectType type) : GObject(type) {}

void GTextField::setText(std::string_view text) {
    // Without variables the same text shows the same; with them it re-applies them.
    if (text == m_text && !m_templateVars && !m_layout.runs.empty()) return;
    m_text = std::string(text);
    rebuild();
}

void GTextField::setTextFormat(const TextFormat& format) {
    m_format = format;
    rebuild();
}

// The segments hold copies of the format, so a change to m_format shows only after rebuild(). The
// other setters rebuild for the same reason.
void GTextField::setColor(Color color) {
    m_format.color = color;
    rebuild();
}

void GTextField::setFontSize(float size) {
    // Zero, negative, infinite and NaN sizes leave the old size in place, since they would spoil
    // the widths in layOut().
    if (!std::isfinite(size) || size <= 0) return;
    m_format.size = size;
    rebuild();
}

void GTextField::setFont(std::string font) {
    m_format.font = std::move(font);
    rebuild();
}

// Looked up on each call, so a later change of UIConfig::defaultFont is picked up.
std::string GTextField::resolvedFont() const { return m_format.font.empty() ? UIConfig::defaultFont : m_format.font; }

void GTextField::setAlign(AlignType align) {
    m_format.align = align;
    rebuild();
}

void GTextField::setVerticalAlign(VertAlignType align) {
    m_verticalAlign = align;
    rebuild();
}

void GTextField::setAutoSize(AutoSizeType autoSize) {
    m_autoSize = autoSize;
    rebuild();
}

void GTextField::setSingleLine(bool singleLine) {
    m_singleLine = singleLine;
    rebuild();
}

void GTextField::setTemplateVars(bool on) {
    m_templateVars = on;
    rebuild();
}

// Turns template mode on but does not rebuild, so several calls can be chained and shown together
// by one flushVars().
GTextField& GTextField::setVar(std::string_view name, std::string value) {
    m_templateVars = true;
    auto it = m_vars.find(name);
    if (it == m_vars.end())
        m_vars.emplace(std::string(name), std::move(value));
    else
        it->second = std::move(value);
    return *this;
}

void GTextField::flushVars() { rebuild(); }

// Template mode stays on, so placeholders now show their defaults, or nothing.
void GTextField::clearVars() {
    m_vars.clear();
    rebuild();
}

// Replaces {name} and {name=default}. "Hi {name=Bob}!" gives "Hi Ann!" when name is set to Ann and
// "Hi Bob!" when it is not set. Inserted values are not scanned again, so braces inside them stay
// as text.
std::string GTextField::applyVars(const std::string& text) const {
    if (!m_templateVars || text.find('{') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('{', i);
        if (open == std::string::npos) break;
        out.append(text, i, open - i);
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) {
            // Without a closing brace the rest is plain text, copied by the append after the loop.
            i = open;
            break;
        }
        const std::string_view inner(text.data() + open + 1, close - open - 1);
        const std::size_t eq = inner.find('=');
        // Without '=' the position is npos, and substr() then returns the whole of `inner`.
        const std::string_view name = inner.substr(0, eq);
        const bool valid = !name.empty() && std::all_of(name.begin(), name.end(), isVarNameChar);
        // Just the brace is written out, and the scan goes on right behind it, so a real
        // placeholder further on still works: in "{ {a}" the first brace stays and {a} is
        // replaced.
        if (!valid) {
            out.push_back('{');
            i = open + 1;
            continue;
        }
        // A set variable wins over the default, even when its value is empty; with neither, the
        // placeholder vanishes.
        auto it = m_vars.find(name);
        if (it != m_vars.end())
            out += it->second;
        else if (eq != std::string_view::npos)
            out += inner.substr(eq + 1);
        i = close + 1;
    }
    if (i < text.size()) out.append(text, i, std::string::npos);
    return out;
}

void GTextField::buildSegments(const std::string& text) {
    m_segments.clear();
    m_segments.push_back({text, m_format, {}});
    m_displayText = text;
}

// Variables are filled in before segments are built, and m_text keeps the raw template so that it
// can be applied again with other values.
void GTextField::rebuild() {
    buildSegments(applyVars(m_text));
    layOut();
}

void GTextField::handleSizeChanged() {
    // m_sizing marks size changes made by layOut() itself, which must not start it again. With
    // Both, the size follows from the text, so an outside change calls for no new layout.
    if (!m_sizing && m_autoSize != AutoSizeType::Both) layOut();
}

namespace {
// One decoded character, kept as a byte range in its segment's text so that runs can copy the
// original bytes.
struct Glyph {
    std::uint32_t seg;
    std::uint32_t start;
    std::uint32_t len;
    float advance;
    enum Kind : std::uint8_t { Normal, Space, Newline } kind;
};
// A range of glyph indices, `end` excluded. The space or newline that caused a break belongs to
// neither line.
struct Line {
    std::size_t begin, end;
    float width;
};
}  // namespace

// Works in passes: split the segments into glyphs, break them into lines, measure the lines, fix
// the field's size, then place the runs. Later passes need the results of earlier ones, so the
// order matters.
void GTextField::layOut() {
    // Scratch kept between calls: laying out is frequent and these would be
    // allocated every time. Nothing below lays out another field meanwhile.
    static thread_local std::vector<Glyph> glyphs;
    static thread_local std::vector<Line> lines;
    static thread_local std::vector<float> heights;
    glyphs.clear();
    lines.clear();
    for (std::uint32_t s = 0; s < m_segments.size(); ++s) {
        const std::string& t = m_segments[s].text;
        const TextFormat& f = m_segments[s].format;
        for (std::size_t i = 0; i < t.size();) {
            const std::size_t start = i;
            const char32_t cp = decodeUtf8(t, i);
            Glyph g{s, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start), 0, Glyph::Normal};
            if (cp == '\n') {
                g.kind = Glyph::Newline;
            } else if (cp == '\r') {
                // Dropped, so a CR LF pair makes one line break.
                continue;
            } else {
                // Letter spacing is added after each glyph, including the last one of a line.
                g.advance = glyphAdvance(cp, f.size) + f.letterSpacing;
                if (cp == ' ' || cp == '\t') g.kind = Glyph::Space;
            }
            glyphs.push_back(g);
        }
    }

    const bool wrap = !m_singleLine && m_autoSize != AutoSizeType::Both && width() > 0;
    // An infinite limit makes the overflow test below false, so one loop serves wrapped and
    // unwrapped text. A field of zero width does not wrap either.
    const float maxWidth = wrap ? width() : std::numeric_limits<float>::infinity();
    std::size_t lineStart = 0, lastSpace = std::string::npos;
    float lineWidth = 0;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.kind == Glyph::Newline) {
            // In a single-line field the newline starts no line; it stays in the line with an
            // advance of 0.
            if (!m_singleLine) {
                lines.push_back({lineStart, i, lineWidth});
                lineStart = i + 1;
                lineWidth = 0;
                lastSpace = std::string::npos;
            }
            continue;
        }
        // The second condition puts at least one glyph on each wrapped line; a glyph wider than
        // the field would otherwise leave an empty line before it.
        if (lineWidth + g.advance > maxWidth && i > lineStart) {
            // A space that does not fit becomes the break itself and is not carried to the next
            // line.
            if (g.kind == Glyph::Space) {
                lines.push_back({lineStart, i, lineWidth});
                lineStart = i + 1;
                lineWidth = 0;
                lastSpace = std::string::npos;
                continue;
            }
            // Breaks at the last space and takes the word begun after it along. With advances of
            // 11 and a width of 60, "aa bbbb" overflows at the third b (66): "aa" closes with
            // width 22, and the new line starts with "bb", also 22. A space at the very start of a
            // line is no break point, as it would leave an empty line.
            if (lastSpace != std::string::npos && lastSpace > lineStart) {
                float w = 0;
                for (std::size_t k = lineStart; k < lastSpace; ++k) w += glyphs[k].advance;
                lines.push_back({lineStart, lastSpace, w});
                lineStart = lastSpace + 1;
                lineWidth = 0;
                for (std::size_t k = lineStart; k < i; ++k) lineWidth += glyphs[k].advance;
            } else {
                // No usable space, so the word is cut in front of this glyph.
                lines.push_back({lineStart, i, lineWidth});
                lineStart = i;
                lineWidth = 0;
            }
            // The remembered space lies before the new line's start and must not be used again.
            lastSpace = std::string::npos;
        }
        if (g.kind == Glyph::Space) lastSpace = i;
        lineWidth += g.advance;
    }
    // Pushed unconditionally, so even an empty text has one line and thus a height.
    lines.push_back({lineStart, glyphs.size(), lineWidth});

    m_layout = TextLayout{};
    m_layout.lineCount = static_cast<int>(lines.size());
    heights.assign(lines.size(), 0.0f);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float size = 0;
        for (std::size_t k = lines[l].begin; k < lines[l].end; ++k)
            size = std::max(size, m_segments[glyphs[k].seg].format.size);
        // A line without glyphs takes the field's own size, so blank lines keep their height.
        if (size == 0) size = m_format.size;
        heights[l] = size * kLineHeightFactor;
        m_layout.width = std::max(m_layout.width, lines[l].width);
        // Spacing counts between lines only: three lines of 24 with a spacing of 2 make 76.
        m_layout.height += heights[l] + (l > 0 ? m_format.lineSpacing : 0);
    }

    // Size first: alignment works inside the final rectangle.
    if (m_autoSize == AutoSizeType::Both || m_autoSize == AutoSizeType::Height) {
        // setSize() can lead back to handleSizeChanged(); a nested layout would clear the shared
        // scratch vectors still in use here.
        m_sizing = true;
        if (m_autoSize == AutoSizeType::Both)
            setSize(m_layout.width, m_layout.height);
        else
            setSize(width(), m_layout.height);
        m_sizing = false;
    }
    // The smaller ratio wins, so both directions fit: a 200 by 30 layout in a 100 by 24 box gives
    // 0.5 and 0.8, hence 0.5. Run widths and line heights below stay unscaled.
    m_shrink = 1;
    if (m_autoSize == AutoSizeType::Shrink) {
        if (m_layout.width > width() && m_layout.width > 0) m_shrink = std::min(m_shrink, width() / m_layout.width);
        if (m_layout.height > height() && m_layout.height > 0)
            m_shrink = std::min(m_shrink, height() / m_layout.height);
    }

    float y = 0;
    if (m_autoSize == AutoSizeType::None || m_autoSize == AutoSizeType::Shrink) {
        // Negative when the text is taller than the field. Middle then overflows equally at both
        // ends: height 20 with text 24 high starts at -2.
        const float free = height() - m_layout.height * m_shrink;
        if (m_verticalAlign == VertAlignType::Middle) y = free / 2;
        if (m_verticalAlign == VertAlignType::Bottom) y = free;
    }
    // With Both, lines are aligned against the widest one: centred, a line of 40 beside one of 100
    // starts at 30.
    const float boxWidth = m_autoSize == AutoSizeType::Both ? m_layout.width : width();
    for (std::size_t l = 0; l < lines.size(); ++l) {
        float x = 0;
        if (m_format.align == AlignType::Center) x = (boxWidth - lines[l].width) / 2;
        if (m_format.align == AlignType::Right) x = boxWidth - lines[l].width;
        std::size_t k = lines[l].begin;
        // Each run is the longest stretch of one segment within a line, so its format and link
        // hold for all of its text. A line without glyphs makes no run but still moves y on.
        while (k < lines[l].end) {
            const std::uint32_t seg = glyphs[k].seg;
            TextRun run;
            run.format = m_segments[seg].format;
            run.link = m_segments[seg].link;
            run.line = static_cast<int>(l);
            float w = 0;
            while (k < lines[l].end && glyphs[k].seg == seg) {
                run.text.append(m_segments[seg].text, glyphs[k].start, glyphs[k].len);
                w += glyphs[k].advance;
                ++k;
            }
            run.rect = {x, y, w, heights[l]};
            x += w;
            m_layout.runs.push_back(std::move(run));
        }
        y += heights[l] + m_format.lineSpacing;
    }
}

// Sets the fields directly rather than through the setters, so the text is laid out once instead
// of once per property.
void GTextField::setupType(const ObjectDesc& desc) {
    m_format = desc.format;
    m_autoSize = desc.autoSize;
    m_verticalAlign = desc.verticalAlign;
    m_singleLine = desc.singleLine;
    m_templateVars = desc.templateVars;
    m_text = desc.text;
    rebuild();
}

// ---- GRichTextField ----

GRichTextField::GRichTextField() : GTextField(ObjectType::RichText) {}

void GRichTextField::setLinkColor(Color color) {
    m_linkColor = color;
    rebuild();
}

void GRichTextField::setupType(const ObjectDesc& desc) {
    // Has to precede the base call, whose rebuild already uses the link colour.
    if (desc.linkColor) m_linkColor = *desc.linkColor;
    GTextField::setupType(desc);
}

// Parses the bracket tags with a stack of open states. "[b]a[size=30]b[/size][/b]" gives two
// segments: "a" in bold, then "b" in bold at size 30. Text that is no valid tag is kept as
// written.
void GRichTextField::buildSegments(const std::string& text) {
    struct State {
        TextFormat format;
        std::string link;
        std::string tag;
    };
    // The bottom entry is the field's own format. Closing tags need more than one entry, so it is
    // not popped and stack.back() stays valid.
    std::vector<State> stack{{m_format, {}, {}}};
    m_segments.clear();
    m_displayText.clear();
    std::string pending;
    // Uses the state on top of the stack, so it must run before each push or pop; otherwise the
    // collected text would get the format of the text after it.
    auto flush = [&] {
        if (pending.empty()) return;
        m_displayText += pending;
        m_segments.push_back({std::move(pending), stack.back().format, stack.back().link});
        pending.clear();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch != '[') {
            pending.push_back(ch);
            ++i;
            continue;
        }
        const std::size_t close = text.find(']', i + 1);
        if (close == std::string::npos) {
            pending.append(text, i, std::string::npos);
            break;
        }
        const std::string_view body(text.data() + i + 1, close - i - 1);
        const bool closing = !body.empty() && body[0] == '/';
        const std::string_view inner = closing ? body.substr(1) : body;
        const std::size_t eq = inner.find('=');
        const std::string tag(inner.substr(0, eq));
        const std::string_view arg = eq == std::string_view::npos ? std::string_view{} : inner.substr(eq + 1);
        bool known = true;
        if (closing) {
            // A closing tag must match the innermost open one and carry no argument. In
            // "[b][i]x[/b]" the "[/b]" is shown as text, because i is still open.
            known = eq == std::string_view::npos && stack.size() > 1 && stack.back().tag == tag;
            if (known) {
                flush();
                stack.pop_back();
            }
        } else {
            // Starts from a copy of the enclosing state, so nested tags add to the outer format.
            State next = stack.back();
            next.tag = tag;
            if (tag == "b" && arg.empty()) {
                next.format.bold = true;
            } else if (tag == "i" && arg.empty()) {
                next.format.italic = true;
            } else if (tag == "u" && arg.empty()) {
                next.format.underline = true;
            } else if (tag == "color" && parseColor(arg)) {
                next.format.color = *parseColor(arg);
            } else if (tag == "size") {
                float size = 0;
                auto [p, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
                // The whole argument has to be a finite positive number; "12px" fails because
                // characters are left over.
                known = ec == std::errc() && p == arg.data() + arg.size() && size > 0 && std::isfinite(size);
                if (known) next.format.size = size;
            } else if (tag == "font" && !arg.empty()) {
                next.format.font = std::string(arg);
            } else if (tag == "url") {
                // A colour tag inside the link can still override the link colour. An empty
                // argument gives the look of a link, but linkAt() ignores it.
                next.link = std::string(arg);
                next.format.color = m_linkColor;
                next.format.underline = true;
            } else {
                known = false;
            }
            if (known) {
                flush();
                stack.push_back(std::move(next));
            }
        }
        if (known) {
            i = close + 1;
        } else {
            // Just the bracket is taken as text, so a valid tag inside the rejected part is still
            // found: "[x[b]y" shows "[x" and then a bold "y".
            pending.push_back('[');
            ++i;
        }
    }
    // Tags left open at the end simply apply to the remaining text.
    flush();
}

std::string GRichTextField::linkAt(Vec2 local) const {
    for (const TextRun& run : m_layout.runs)
        if (!run.link.empty() && run.rect.contains(local)) return run.link;
    return {};
}

// Runs while a click bubbles through the field. The position comes in root coordinates and is
// converted before the run rectangles are searched.
void GRichTextField::handleEvent(EventType type, EventContext& context) {
    if (type != EventType::Click) return;
    const std::string link = linkAt(globalToLocal(context.position));
    if (link.empty()) return;
    // A separate context, so the click itself goes on bubbling with its own data unchanged.
    EventContext ctx;
    ctx.type = EventType::ClickLink;
    ctx.sender = ctx.initiator = this;
    ctx.position = context.position;
    ctx.data = link;
    m_onClickLink.call(ctx);
}

// ---- GTextInput ----

GTextInput::GTextInput() : GTextField(ObjectType::Input) {}

void GTextInput::setupType(const ObjectDesc& desc) {
    // Set before the base call, because its rebuild needs to know whether to mask the text. A
    // negative maximum becomes 0, which means no limit.
    m_prompt = desc.prompt;
    m_maxLength = std::max(0, desc.maxLength);
    m_password = desc.password;
    GTextField::setupType(desc);
}

// Text that is already longer is not cut; the limit takes effect in insertText().
void GTextInput::setMaxLength(int maxLength) { m_maxLength = std::max(0, maxLength); }

void GTextInput::setDisplayAsPassword(bool on) {
    m_password = on;
    rebuild();
}

void GTextInput::buildSegments(const std::string& text) {
    if (!m_password) {
        GTextField::buildSegments(text);
        return;
    }
    // One star per code point, not per byte, so a two-byte letter shows as one. m_text keeps the
    // real text.
    GTextField::buildSegments(std::string(utf8Length(text), '*'));
}

// Appends at the end, as far as the limit allows: with a maximum of 5, typing "defg" after "abc"
// gives "abcde". Whole code points are copied, so the cut does not split a character.
void GTextInput::insertText(std::string_view typed) {
    if (!m_editable || typed.empty()) return;
    std::string next = m_text;
    std::size_t length = utf8Length(next);
    for (std::size_t i = 0; i < typed.size();) {
        if (m_maxLength > 0 && length >= static_cast<std::size_t>(m_maxLength)) break;
        const std::size_t start = i;
        decodeUtf8(typed, i);
        next.append(typed.substr(start, i - start));
        ++length;
    }
    // Nothing fitted, so no Changed event is sent.
    if (next == m_text) return;
    setText(next);
    EventContext ctx;
    Stage::dispatch(EventType::Changed, this, ctx);
}

void GTextInput::deleteBackward(int count) {
    if (!m_editable || count <= 0 || m_text.empty()) return;
    std::string next = m_text;
    for (int n = 0; n < count && !next.empty(); ++n) {
        // Steps back over continuation bytes to the lead byte, so a whole character goes at once:
        // in 61 C3 A9 the cut moves from 2 to 1, and 61 remains.
        std::size_t cut = next.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) --cut;
        next.erase(cut);
    }
    setText(next);
    EventContext ctx;
    Stage::dispatch(EventType::Changed, this, ctx);
}

void GTextInput::requestFocus() {
    if (Stage* stage = Stage::current()) stage->setFocus(this);
}

bool GTextInput::focused() const {
    Stage* stage = Stage::current();
    return stage && stage->focus() == this;
}

}  // namespace engine::gui
