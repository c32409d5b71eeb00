// SPDX-License-Identifier: MIT
#include "engine/render/screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>

#include "engine/gui/gui.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/dropdown.h"
#include "engine/ugui/event_system.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/rect_transform.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"

namespace engine::render {

using Json = nlohmann::ordered_json;

namespace {

// The prefixes are both written by pathOf and read by find, which puts one in front itself when a
// path has none. Changing either text breaks paths that callers have stored.
constexpr std::string_view kGuiPrefix = "gui:";
constexpr std::string_view kUguiPrefix = "ugui:";
// Deeper trees are cut off: a cycle cannot happen, but a runaway tree must not
// take the process down.
constexpr int kMaxDepth = 256;

// NaN and infinity have no JSON form, so they become 0. The value is widened before it is rounded,
// so a float of 0.3333 ends as the double 0.33 and prints short, where a float 0.33 would print
// with a tail of stray digits.
double round2(float v) { return std::isfinite(v) ? std::round(static_cast<double>(v) * 100) / 100 : 0.0; }

Json pair(float a, float b) { return Json::array({round2(a), round2(b)}); }

// Empty pieces are kept: "a//b" gives "a", "", "b", and an empty path gives one empty piece. The
// results are views into `path`, so its characters must outlive them.
std::vector<std::string_view> splitPath(std::string_view path, std::string_view separators) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // The loop runs one step past the last character so that the end of the path closes the last
    // segment as a separator would.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // The end test has to come first: at i == size() there is no character to look up.
        if (i == path.size() || separators.find(path[i]) != std::string_view::npos) {
            out.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// "#N": a child index.
std::optional<int> indexSegment(std::string_view seg) {
    // A lone "#" is no index. Callers take an empty result as an ordinary name and look that up
    // instead.
    if (seg.size() < 2 || seg[0] != '#') return std::nullopt;
    int v = -1;
    auto [ptr, ec] = std::from_chars(seg.data() + 1, seg.data() + seg.size(), v);
    // The number must fill the whole segment and fit an int: "#12" gives 12, while "#1x", "#-1"
    // and a number too large for an int give nothing. Callers may therefore rely on an index of 0
    // or more.
    if (ec != std::errc() || ptr != seg.data() + seg.size() || v < 0) return std::nullopt;
    return v;
}

// The prefix is joined without a slash: "gui:" with "a" and "b" gives "gui:a/b". With no segments
// the prefix stands alone, which findGui reads as the stage root.
std::string joinPath(std::string_view prefix, const std::vector<std::string>& segs) {
    std::string out(prefix);
    for (std::size_t i = 0; i < segs.size(); ++i) {
        if (i) out += '/';
        out += segs[i];
    }
    return out;
}

// Segments of a user's path: a leading separator is allowed, empty names are not.
Result<std::vector<std::string_view>> segmentsOf(std::string_view rest, std::string_view separators,
                                                 std::string_view shown) {
    // Just one leading separator is dropped, so "/a" is accepted, but "//a" and "a/" still hold an
    // empty piece and are refused below.
    if (!rest.empty() && separators.find(rest.front()) != std::string_view::npos) rest.remove_prefix(1);
    // This must come before the split, since splitPath turns an empty path into one empty piece,
    // which would then be refused as an empty name.
    if (rest.empty()) return std::vector<std::string_view>{};
    auto segs = splitPath(rest, separators);
    for (auto s : segs)
        if (s.empty()) return Error{"the path '" + std::string(shown) + "' has an empty name in it"};
    return segs;
}

// ---- retained-mode objects ----

bool isTextKind(const gui::GObject& obj) {
    switch (obj.type()) {
    case gui::ObjectType::Text:
    case gui::ObjectType::RichText:
    case gui::ObjectType::Input:
    case gui::ObjectType::Button:
    case gui::ObjectType::Label:
    case gui::ObjectType::ComboBox: return true;
    default: return false;
    }
}

// Nothing and an empty string mean different things here. Nothing says the object is no text kind,
// and callers then look at its children; an empty string says it is one but shows no text, and
// they stop there.
std::optional<std::string> guiOwnText(const gui::GObject& obj) {
    // A password shows as its mask, here as on the screen.
    if (auto* input = obj.as<gui::GTextInput>())
        return input->displayAsPassword() ? input->displayText() : input->text();
    if (auto* field = obj.as<gui::GTextField>()) return field->displayText();
    if (auto* button = obj.as<gui::GButton>()) {
        // The field that draws the title is preferred, as its display text is what appears; the
        // stored title serves for a button without such a field.
        if (auto* tf = button->getTextField()) return tf->displayText();
        return button->title();
    }
    if (auto* label = obj.as<gui::GLabel>()) {
        if (auto* tf = label->getTextField()) return tf->displayText();
        return label->title();
    }
    if (isTextKind(obj)) return obj.text();
    return std::nullopt;
}

void collectGuiTexts(const gui::GObject& obj, std::vector<std::string>& out, int depth) {
    if (depth > kMaxDepth) return;
    if (auto own = guiOwnText(obj)) {
        if (!own->empty()) out.push_back(*own);
        // An object with a text of its own ends the walk, even when that text is empty. A button's
        // title field lies below the button, so going on would list the title twice.
        return;
    }
    if (auto* loader = obj.as<gui::GLoader>()) {
        // A loader is not walked as a container, so the component it has loaded is reached through
        // component(). One step of depth is spent on it, as for a child.
        if (gui::GObject* content = loader->component(); content && content->internallyVisible())
            collectGuiTexts(*content, out, depth + 1);
        return;
    }
    auto* com = obj.as<gui::GComponent>();
    if (!com) return;
    for (int k = 0; k < com->numChildren(); ++k) {
        // Children are taken by draw position, not by index, so the texts come out in the order in
        // which they are painted.
        gui::GObject* child = com->getChildAt(com->childIndexAtDrawPosition(k));
        if (child && child->internallyVisible()) collectGuiTexts(*child, out, depth + 1);
    }
}

// An empty result means the object has no picture name to show, and the tree writer then leaves
// the "image" key out.
std::string guiImageName(const gui::GObject& obj) {
    if (auto* image = obj.as<gui::GImage>()) {
        if (auto* item = image->imageItem()) return item->name;
        return image->url();
    }
    if (auto* loader = obj.as<gui::GLoader>()) return loader->url();
    return {};
}

std::string guiSegment(const gui::GObject& obj) {
    const gui::GComponent* parent = obj.parent();
    const std::string& name = obj.name();
    // A name is used only if findGui would read it back as one segment: it splits at "/" and "."
    // and takes "#3" as an index.
    const bool readable = !name.empty() && name.find_first_of("/.") == std::string::npos && name.front() != '#';
    // The name must also lead back to this very object. If two children are called "item" and
    // getChild returns the first, the second, at index 1, is written as "#1".
    if (readable && parent && parent->getChild(name) == &obj) return name;
    return "#" + std::to_string(parent ? parent->getChildIndex(&obj) : 0);
}

// ---- component UI objects ----

std::vector<GameObject*> sceneRoots(Engine& engine) {
    // The order of this list is what "#N" counts at the top level. findUgui and uguiSegment both
    // build it here, so a written index and a read one agree as long as the scenes do not change
    // in between.
    std::vector<GameObject*> out;
    for (Scene* s : engine.loadedScenes())
        if (s)
            for (auto& root : s->rootObjects())
                if (!root->isDestroying()) out.push_back(root.get());
    return out;
}

// Indexes are counted after objects being destroyed are left out. With children A, B, C and A on
// its way out, C is "#1", for uguiSegment as well as for findUgui.
std::vector<GameObject*> liveChildren(const GameObject& go) {
    std::vector<GameObject*> out;
    for (auto& ch : go.children())
        if (!ch->isDestroying()) out.push_back(ch.get());
    return out;
}

// The first match wins, so a later object of the same name can be reached only by its index.
GameObject* byName(const std::vector<GameObject*>& list, std::string_view name) {
    for (GameObject* g : list)
        if (g->name() == name) return g;
    return nullptr;
}

std::string uguiSegment(Engine& engine, GameObject& go) {
    const auto siblings = go.parent() ? liveChildren(*go.parent()) : sceneRoots(engine);
    const std::string& name = go.name();
    // A dot is allowed here, unlike in guiSegment, because findUgui splits at "/" alone.
    const bool readable = !name.empty() && name.find('/') == std::string::npos && name.front() != '#';
    if (readable && byName(siblings, name) == &go) return name;
    auto it = std::find(siblings.begin(), siblings.end(), &go);
    return "#" + std::to_string(it == siblings.end() ? 0 : it - siblings.begin());
}

// An object often carries several of these components, so the order decides. Controls come before
// the graphics they are drawn with: a Button with an Image on the same object is a "Button".
// RectTransform comes late, as it says least about the object.
std::string_view uguiType(const GameObject& go) {
    if (go.GetComponent<ugui::Button>()) return "Button";
    if (go.GetComponent<ugui::Toggle>()) return "Toggle";
    if (go.GetComponent<ugui::InputField>()) return "InputField";
    if (go.GetComponent<ugui::Dropdown>()) return "Dropdown";
    if (go.GetComponent<ugui::ScrollRect>()) return "ScrollRect";
    if (go.GetComponent<ugui::Canvas>()) return "Canvas";
    if (go.GetComponent<ugui::Text>()) return "Text";
    if (go.GetComponent<ugui::RawImage>()) return "RawImage";
    if (go.GetComponent<ugui::Image>()) return "Image";
    if (go.GetComponent<ugui::RectTransform>()) return "RectTransform";
    return "GameObject";
}

std::optional<std::string> uguiOwnText(const GameObject& go) {
    if (auto* input = go.GetComponent<ugui::InputField>()) {
        const auto type = input->contentType();
        if (type != ugui::ContentType::Password && type != ugui::ContentType::Pin) return input->text();
        std::string masked;
        // One mask character is added for each code point, not for each byte: UTF-8 continuation
        // bytes (10xxxxxx) are skipped, so a two-byte "é" gives one.
        for (char ch : input->text())
            if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) masked += input->asteriskChar;
        return masked;
    }
    if (auto* dropdown = go.GetComponent<ugui::Dropdown>()) {
        if (auto* caption = dropdown->captionText()) return caption->displayText();
        const auto& options = dropdown->options();
        const int v = dropdown->value();
        // Without a caption the chosen option's text stands in. A value outside the list, such as
        // 0 with no options, gives an empty string instead of reading past the end.
        return v >= 0 && v < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(v)].text
                                                              : std::string();
    }
    if (auto* text = go.GetComponent<ugui::Text>()) return text->displayText();
    return std::nullopt;
}

void collectUguiTexts(const GameObject& go, std::vector<std::string>& out, int depth) {
    if (depth > kMaxDepth) return;
    if (auto own = uguiOwnText(go)) {
        auto* text = go.GetComponent<ugui::Text>();
        // A disabled Text is not painted, so its string is left out. When an input field or a
        // dropdown sits on the same object, the string came from that control and counts
        // regardless of the Text.
        const bool drawn =
            !text || text->enabled() || go.GetComponent<ugui::InputField>() || go.GetComponent<ugui::Dropdown>();
        if (drawn && !own->empty()) out.push_back(*own);
        return;
    }
    // activeSelf is enough because the walk comes from above and does not enter inactive branches.
    // The object the walk starts from is not tested, so asking for the text of an inactive object
    // still gives its active children's texts.
    for (auto& ch : go.children())
        if (!ch->isDestroying() && ch->activeSelf()) collectUguiTexts(*ch, out, depth + 1);
}

std::string joinLines(const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i) out += '\n';
        out += texts[i];
    }
    return out;
}

// Canvas sort key, as the component UI stacks its canvases (bottom first).
auto canvasKey(const ugui::Canvas& c, int sequence) {
    // Mode and camera depth come from the root canvas, the sorting values from the canvas itself.
    // The tuple is compared from left to right: an overlay canvas with order 0 sorts after, and so
    // above, a camera canvas with order 100. The sequence number settles ties, the later one on
    // top.
    const ugui::Canvas* root = c.rootCanvas();
    if (!root) root = &c;
    const int modeRank = root->renderMode() == ugui::RenderMode::ScreenSpaceOverlay ? 1 : 0;
    const float depth = root->eventCamera() ? root->eventCamera()->depth() : 0.0f;
    return std::make_tuple(modeRank, depth, c.sortingLayerID(), c.sortingOrder(), sequence);
}

void findRootCanvases(GameObject& go, std::vector<GameObject*>& out, int depth) {
    if (go.isDestroying() || depth > kMaxDepth) return;
    if (go.GetComponent<ugui::Canvas>()) {
        out.push_back(&go);
        // The walk stops at the first canvas of a branch. Nested canvases are not listed on their
        // own; the writers meet them as children of this one. Inactive canvases are listed too,
        // and describe leaves them out itself.
        return;
    }
    for (auto& ch : go.children()) findRootCanvases(*ch, out, depth + 1);
}

// ---- the text view ----

std::string oneLine(std::string_view text, std::size_t max = 48) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '\n') {
            out += " / ";
        } else if (ch == '\r' || ch == '\t') {
            out += ' ';
        } else {
            // Count code points, not bytes, so a cut never splits a character.
            if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
                // The cut is made when the character after the last allowed one begins, so all
                // bytes of the last one are already copied. A text of exactly 48 characters gets
                // no dots. Line breaks and tabs do not count towards the limit.
                if (chars == max) {
                    out += "...";
                    break;
                }
                ++chars;
            }
            out += ch;
        }
    }
    return out;
}

// Whole pixels, as position and then size: x 10.4, y 19.5, width 100 and height 30 give " @10,20
// 100x30". Values that are not finite are shown as 0.
std::string geometry(Rect r) {
    auto i = [](float v) { return std::to_string(static_cast<long long>(std::lround(std::isfinite(v) ? v : 0))); };
    return " @" + i(r.x) + "," + i(r.y) + " " + i(r.width) + "x" + i(r.height);
}

// Collects the lines of the text view up to `max` and counts the rest. The walk goes on after the
// limit is reached, so the count is exact: 5 lines with a max of 3 leave 3 kept and 2 dropped.
struct Lines {
    std::vector<std::string> lines;
    int max;
    int dropped = 0;
    void add(int indent, std::string text) {
        if (static_cast<int>(lines.size()) >= max) {
            ++dropped;
            return;
        }
        lines.push_back(std::string(static_cast<std::size_t>(indent) * 2, ' ') + std::move(text));
    }
};

// The kinds that get a line of their own in the text view. Other components that are not controls
// are passed through, with their children at the same indent.
bool guiContainerKind(gui::ObjectType t) {
    switch (t) {
    case gui::ObjectType::Component:
    case gui::ObjectType::List:
    case gui::ObjectType::Window:
    case gui::ObjectType::ProgressBar: return true;
    default: return false;
    }
}

}  // namespace

std::string_view toString(Layer layer) { return layer == Layer::Gui ? "gui" : "ugui"; }

// ---- UiNode ----

UiNode UiNode::gui(gui::GObject* obj) {
    UiNode n;
    n.m_layer = Layer::Gui;
    n.m_gui = Ref<gui::GObject>(obj);
    return n;
}

UiNode UiNode::ugui(GameObject* go) {
    UiNode n;
    n.m_layer = Layer::Ugui;
    n.m_go = Ref<GameObject>(go);
    return n;
}

// A disposed object counts as gone even if the reference still yields a pointer, so the rest of
// the code needs only a null test.
gui::GObject* UiNode::guiObject() const {
    gui::GObject* obj = m_gui.get();
    return obj && !obj->isDisposed() ? obj : nullptr;
}

GameObject* UiNode::gameObject() const {
    GameObject* go = m_go.get();
    return go && !go->isDestroying() ? go : nullptr;
}

// Objects that are gone compare as null, so two nodes of one layer whose objects have both gone
// are equal.
bool UiNode::operator==(const UiNode& other) const {
    return m_layer == other.m_layer && guiObject() == other.guiObject() && gameObject() == other.gameObject();
}

// Climbs from `other` to its ancestors, which costs the depth of the tree and not its size. A live
// node contains itself, since the climb starts at `other`.
bool UiNode::contains(const UiNode& other) const {
    if (!alive() || !other.alive() || m_layer != other.m_layer) return false;
    if (m_layer == Layer::Gui) {
        for (const gui::GObject* o = other.guiObject(); o; o = o->parent())
            if (o == guiObject()) return true;
        return false;
    }
    for (const GameObject* g = other.gameObject(); g; g = g->parent())
        if (g == gameObject()) return true;
    return false;
}

// ---- UiScreen ----

UiScreen::UiScreen(Engine& engine, gui::Stage* stage) : m_engine(engine), m_stage(stage) {}

UiScreen::UiScreen(Engine& engine) : m_engine(engine), m_stage(nullptr) {
    gui::Stage* s = gui::Stage::current();
    // The current stage may belong to another engine. It is then left out, and the methods below
    // treat the retained-mode UI as absent.
    if (s && &s->engine() == &engine) m_stage = s;
}

int UiScreen::width() const { return m_engine.screen().width; }
int UiScreen::height() const { return m_engine.screen().height; }

bool UiScreen::onScreen(Vec2 p) const {
    // The far edges count as on the screen: with a width of 1280, x = 1280 passes.
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(width()) &&
           p.y <= static_cast<float>(height());
}

// The component UI counts y upwards from the bottom, the screen downwards from the top. The flip
// undoes itself, so both directions use one formula: at a height of 720, y 100 becomes 620, and
// 620 becomes 100 again.
Vec2 UiScreen::toUgui(Vec2 p) const { return {p.x, static_cast<float>(height()) - p.y}; }
Vec2 UiScreen::fromUgui(Vec2 p) const { return {p.x, static_cast<float>(height()) - p.y}; }

UiNode UiScreen::hitTest(Vec2 point) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return {};
    // The component UI is asked first because it is stacked above the retained-mode UI; the stage
    // gets its turn only when nothing was hit there.
    auto hits = ugui::raycastAll(m_engine, toUgui(point));
    if (!hits.empty() && hits.front().gameObject) return UiNode::ugui(hits.front().gameObject.get());
    if (m_stage)
        if (gui::GObject* hit = m_stage->hitTest(point)) return UiNode::gui(hit);
    return {};
}

Result<UiNode> UiScreen::find(std::string_view path) const {
    if (path.empty()) return Error{"an empty path names no UI object"};
    if (path.substr(0, kGuiPrefix.size()) == kGuiPrefix) return findGui(path);
    if (path.substr(0, kUguiPrefix.size()) == kUguiPrefix) return findUgui(path);
    // Without a prefix both layers are searched. A path that fits both is refused instead of
    // picking one silently, and when neither fits, the message carries both reasons.
    auto g = findGui(std::string(kGuiPrefix) + std::string(path));
    auto u = findUgui(std::string(kUguiPrefix) + std::string(path));
    if (g && u)
        return Error{"the path '" + std::string(path) + "' is ambiguous: it names " + pathOf(g.value()) + " and " +
                     pathOf(u.value()) + "; write gui: or ugui: in front"};
    if (g) return g;
    if (u) return u;
    return Error{"no UI object at '" + std::string(path) + "': " + g.error() + "; " + u.error()};
}

Result<UiNode> UiScreen::findGui(std::string_view full) const {
    const std::string shown(full);
    if (!m_stage || !m_stage->root()) return Error{"there is no retained-mode UI (gui) on this screen"};
    auto segs = segmentsOf(full.substr(kGuiPrefix.size()), "/.", shown);
    if (!segs) return Error{segs.error()};
    gui::GObject* cur = m_stage->root();
    // The segments taken so far, as the user wrote them, so that an error can name the exact place
    // where the path stopped fitting.
    std::vector<std::string> walked;
    for (std::string_view seg : segs.value()) {
        auto* com = cur->as<gui::GComponent>();
        const std::string here = joinPath(kGuiPrefix, walked);
        if (!com)
            return Error{"gui has no '" + std::string(seg) + "' under '" + here + "' (a " +
                         std::string(gui::toString(cur->type())) + " has no children)"};
        gui::GObject* next = nullptr;
        if (auto index = indexSegment(seg)) {
            // The index counts the child list, as guiSegment does with getChildIndex, and not the
            // draw order that the text view follows.
            next = com->getChildAt(*index);
            if (!next)
                return Error{"gui has no child " + std::string(seg) + " under '" + here + "' (it has " +
                             std::to_string(com->numChildren()) + ")"};
        } else {
            next = com->getChild(seg);
            if (!next) return Error{"gui has no '" + std::string(seg) + "' under '" + here + "'"};
        }
        walked.emplace_back(seg);
        cur = next;
    }
    return UiNode::gui(cur);
}

Result<UiNode> UiScreen::findUgui(std::string_view full) const {
    const std::string shown(full);
    auto segs = segmentsOf(full.substr(kUguiPrefix.size()), "/", shown);
    if (!segs) return Error{segs.error()};
    // This layer has many scene roots and no single top object, so unlike "gui:" the bare prefix
    // names nothing.
    if (segs.value().empty()) return Error{"'ugui:' alone names no object; give a GameObject path after it"};
    // The candidates for the next segment: first the roots of the loaded scenes, then the live
    // children of the object just found.
    std::vector<GameObject*> level = sceneRoots(m_engine);
    GameObject* cur = nullptr;
    std::vector<std::string> walked;
    for (std::string_view seg : segs.value()) {
        const std::string where =
            walked.empty() ? std::string("the scene roots") : "'" + joinPath(kUguiPrefix, walked) + "'";
        GameObject* next = nullptr;
        if (auto index = indexSegment(seg)) {
            // indexSegment has ruled out negative numbers, so the upper bound is the only one to
            // test: among 3 objects "#2" is the last that fits.
            if (*index >= static_cast<int>(level.size()))
                return Error{"ugui has no child " + std::string(seg) + " among " + where + " (there are " +
                             std::to_string(level.size()) + ")"};
            next = level[static_cast<std::size_t>(*index)];
        } else {
            next = byName(level, seg);
            if (!next) return Error{"ugui has no '" + std::string(seg) + "' among " + where};
        }
        walked.emplace_back(seg);
        cur = next;
        level = liveChildren(*cur);
    }
    return UiNode::ugui(cur);
}

std::string UiScreen::pathOf(const UiNode& node) const {
    if (gui::GObject* obj = node.guiObject()) {
        if (!m_stage) return {};
        std::vector<std::string> segs;
        const gui::GObject* o = obj;
        int guard = 0;
        // Climbs to the stage root, which adds no segment, so the root's own path is plain "gui:".
        // The segments are gathered from the object upwards and have to be reversed before
        // joining.
        for (; o && o != m_stage->root() && guard < kMaxDepth; o = o->parent(), ++guard) segs.push_back(guiSegment(*o));
        if (o != m_stage->root()) return {};  // off the stage (a loader's content, a loose object)
        std::reverse(segs.begin(), segs.end());
        return joinPath(kGuiPrefix, segs);
    }
    if (GameObject* go = node.gameObject()) {
        std::vector<std::string> segs;
        int guard = 0;
        for (GameObject* g = go; g && guard < kMaxDepth; g = g->parent(), ++guard)
            segs.push_back(uguiSegment(m_engine, *g));
        std::reverse(segs.begin(), segs.end());
        return joinPath(kUguiPrefix, segs);
    }
    return {};
}

std::vector<GameObject*> UiScreen::rootCanvases() const {
    std::vector<GameObject*> found;
    for (GameObject* root : sceneRoots(m_engine)) findRootCanvases(*root, found, 0);
    // Each canvas is paired with its place in the search order, which canvasKey uses as the last
    // tie-break.
    std::vector<std::pair<GameObject*, int>> seq;
    for (std::size_t i = 0; i < found.size(); ++i) seq.emplace_back(found[i], static_cast<int>(i));
    std::stable_sort(seq.begin(), seq.end(), [](const auto& a, const auto& b) {
        // GetComponent cannot be null here, because findRootCanvases collects only objects that
        // have a Canvas.
        return canvasKey(*a.first->template GetComponent<ugui::Canvas>(), a.second) <
               canvasKey(*b.first->template GetComponent<ugui::Canvas>(), b.second);
    });
    std::vector<GameObject*> out;
    for (auto& [go, i] : seq) out.push_back(go);
    return out;
}

bool UiScreen::shown(const UiNode& node) const {
    if (gui::GObject* obj = node.guiObject()) {
        if (!m_stage) return false;
        const gui::GObject* o = obj;
        int guard = 0;
        for (; o && guard < kMaxDepth; o = o->parent(), ++guard) {
            // One hidden ancestor hides the object, so each step up is tested, the root included.
            // An object whose climb does not end at the stage root is not on the screen at all.
            if (!o->internallyVisible()) return false;
            if (o == m_stage->root()) return true;
        }
        return false;
    }
    if (GameObject* go = node.gameObject()) {
        if (!go->activeInHierarchy()) return false;
        // Being active is not enough: without an enabled canvas the object is not drawn.
        auto* canvas = go->GetComponentInParent<ugui::Canvas>();
        return canvas && canvas->enabled();
    }
    return false;
}

Rect UiScreen::screenRect(const UiNode& node) const {
    if (gui::GObject* obj = node.guiObject()) return obj->globalBounds();
    if (GameObject* go = node.gameObject()) {
        if (auto* rt = ugui::rectOf(*go)) {
            Rect r = rt->screenRect();
            // With y counted upwards, r.y is the lower edge, so the upper edge is r.y + r.height
            // and that is what gets flipped. At a screen height of 720, y 100 and height 50 give a
            // top of 570.
            return {r.x, static_cast<float>(height()) - (r.y + r.height), r.width, r.height};
        }
        // An object without a RectTransform has no area, so its position is given as a rectangle
        // of size zero.
        Vec3 p = go->transform().position();
        Vec2 s = fromUgui({p.x, p.y});
        return {s.x, s.y, 0, 0};
    }
    return {};
}

Vec2 UiScreen::centre(const UiNode& node) const {
    if (gui::GObject* obj = node.guiObject()) return obj->localToGlobal({obj->width() / 2, obj->height() / 2});
    Rect r = screenRect(node);
    return {r.x + r.width / 2, r.y + r.height / 2};
}

std::string UiScreen::text(const UiNode& node) const {
    std::vector<std::string> texts;
    if (gui::GObject* obj = node.guiObject()) {
        // The object's own text is returned even if the object is hidden; visibility matters only
        // for the descendants gathered below. A node whose object is gone gives an empty string.
        if (auto own = guiOwnText(*obj)) return *own;
        collectGuiTexts(*obj, texts, 0);
    } else if (GameObject* go = node.gameObject()) {
        if (auto own = uguiOwnText(*go)) return *own;
        collectUguiTexts(*go, texts, 0);
    }
    return joinLines(texts);
}

namespace {

// Writes a node and its descendants as JSON. Hidden objects are kept and marked by "visible",
// unlike in the text view, which leaves them out. Keys such as "text" and "image" appear only
// where there is something to tell, so readers must not expect them.
struct TreeWriter {
    const UiScreen& screen;

    Json gui(gui::GObject& obj, int depth) const {
        Json out = Json::object();
        out["name"] = obj.name();
        std::string path = screen.pathOf(UiNode::gui(&obj));
        // An object off the stage has no path; null tells readers that there is nothing to hand to
        // find.
        out["path"] = path.empty() ? Json() : Json(path);
        out["type"] = gui::toString(obj.type());
        out["visible"] = obj.internallyVisible();
        out["touchable"] = obj.touchable();
        out["grayed"] = obj.grayed();
        out["alpha"] = round2(obj.alpha());
        if (auto own = guiOwnText(obj)) out["text"] = *own;
        if (std::string image = guiImageName(obj); !image.empty()) out["image"] = image;
        if (auto* button = obj.as<gui::GButton>()) out["selected"] = button->selected();
        const Rect r = obj.globalBounds();
        out["position"] = pair(r.x, r.y);
        out["size"] = pair(r.width, r.height);
        if (auto* com = obj.as<gui::GComponent>()) {
            if (!com->controllers().empty()) {
                Json controllers = Json::object();
                for (auto& c : com->controllers()) {
                    Json pages = Json::array();
                    for (auto& page : c->pageNames()) pages.push_back(page);
                    controllers[c->name()] = Json{
                        {"selected", c->selectedPage()}, {"index", c->selectedIndex()}, {"pages", std::move(pages)}};
                }
                out["controllers"] = std::move(controllers);
            }
            Json children = Json::array();
            // At the depth limit the object itself is still written, with an empty "children"
            // list, so the list is present for each component.
            if (depth < kMaxDepth)
                for (auto& ch : com->children())
                    if (!ch->isDisposed()) children.push_back(gui(*ch, depth + 1));
            out["children"] = std::move(children);
        }
        return out;
    }

    Json ugui(GameObject& go, int depth) const {
        Json out = Json::object();
        out["name"] = go.name();
        out["path"] = screen.pathOf(UiNode::ugui(&go));
        out["type"] = uguiType(go);
        // This is the object's own switch only: a child of an inactive parent can still say true
        // here.
        out["visible"] = go.activeSelf();
        auto* graphic = go.GetComponent<ugui::Graphic>();
        // Pointer hits need an enabled graphic that takes raycasts, so a bare container object
        // says false.
        out["touchable"] = graphic && graphic->enabled() && graphic->raycastTarget();
        auto* selectable = go.GetComponent<ugui::Selectable>();
        out["grayed"] = selectable ? !selectable->IsInteractable() : false;
        // Objects that draw nothing themselves report the alpha their groups give them.
        out["alpha"] = round2(graphic ? graphic->effectiveColor().a : ugui::groupAlpha(go));
        if (auto own = uguiOwnText(go)) out["text"] = *own;
        if (auto* image = go.GetComponent<ugui::Image>(); image && image->sprite()) out["image"] = image->spriteName();
        if (auto* raw = go.GetComponent<ugui::RawImage>(); raw && raw->texture()) out["image"] = raw->texture()->name;
        if (auto* toggle = go.GetComponent<ugui::Toggle>()) out["selected"] = toggle->isOn();
        if (auto* canvas = go.GetComponent<ugui::Canvas>()) out["sortingOrder"] = canvas->sortingOrder();
        const Rect r = screen.screenRect(UiNode::ugui(&go));
        out["position"] = pair(r.x, r.y);
        out["size"] = pair(r.width, r.height);
        Json children = Json::array();
        if (depth < kMaxDepth)
            for (auto& ch : go.children())
                if (!ch->isDestroying()) children.push_back(ugui(*ch, depth + 1));
        out["children"] = std::move(children);
        return out;
    }
};

// Writes the indented text view into `out`. Hidden branches are skipped whole, controls and texts
// take one line each and end their branch, and plain grouping objects leave no line but pass their
// children on.
struct TextViewWriter {
    const UiScreen& screen;
    Lines& out;

    void gui(gui::GObject& obj, int indent, int depth) {
        if (depth > kMaxDepth || !obj.internallyVisible()) return;
        const auto type = obj.type();
        const bool control = type == gui::ObjectType::Button || type == gui::ObjectType::Label ||
                             type == gui::ObjectType::ComboBox || type == gui::ObjectType::Input;
        std::string name = obj.name().empty() ? std::string("(unnamed)") : obj.name();
        std::string flags;
        if (obj.grayed()) flags += " grayed";
        if (!obj.touchable()) flags += " untouchable";
        if (control || type == gui::ObjectType::Text || type == gui::ObjectType::RichText) {
            std::string shown = screen.text(UiNode::gui(&obj));
            // An empty text shows nothing and gets no line; a control without a text can still be
            // used, so it keeps its line.
            if (!control && shown.empty()) return;
            std::string line = name + " [" + std::string(gui::toString(type)) + "]";
            if (!shown.empty()) line += " \"" + oneLine(shown) + "\"";
            if (auto* button = obj.as<gui::GButton>(); button && button->selected()) flags += " selected";
            out.add(indent, line + flags + geometry(obj.globalBounds()));
            return;
        }
        if (auto* loader = obj.as<gui::GLoader>()) {
            // The loader itself leaves no line: its content takes its place at the same indent.
            if (gui::GObject* content = loader->component()) gui(*content, indent, depth + 1);
            return;
        }
        auto* com = obj.as<gui::GComponent>();
        if (!com) return;
        int childIndent = indent;
        if (guiContainerKind(type)) {
            std::string line = name + " [" + std::string(gui::toString(type)) + "]";
            for (auto& c : com->controllers())
                line += " " + c->name() + "=" +
                        (c->selectedPage().empty() ? "#" + std::to_string(c->selectedIndex()) : c->selectedPage());
            out.add(indent, line + flags + geometry(obj.globalBounds()));
            // The indent grows only when a line was written for the parent, so that each step
            // inwards matches a visible line.
            childIndent = indent + 1;
        }
        for (int k = 0; k < com->numChildren(); ++k)
            if (gui::GObject* child = com->getChildAt(com->childIndexAtDrawPosition(k)))
                gui(*child, childIndent, depth + 1);
    }

    void ugui(GameObject& go, int indent, int depth) {
        if (depth > kMaxDepth || !go.activeSelf() || go.isDestroying()) return;
        const UiNode node = UiNode::ugui(&go);
        const bool selectable = go.GetComponent<ugui::Selectable>() != nullptr;
        const bool canvas = go.GetComponent<ugui::Canvas>() != nullptr;
        const bool scroll = go.GetComponent<ugui::ScrollRect>() != nullptr;
        auto* text = go.GetComponent<ugui::Text>();
        std::string name = go.name().empty() ? std::string("(unnamed)") : go.name();
        std::string line = name + " [" + std::string(uguiType(go)) + "]";
        // Tested before the plain text case: the control's line already quotes the texts below it,
        // so its children are not walked.
        if (selectable) {
            std::string shown = screen.text(node);
            if (!shown.empty()) line += " \"" + oneLine(shown) + "\"";
            auto* s = go.GetComponent<ugui::Selectable>();
            if (!s->IsInteractable()) line += " grayed";
            if (auto* toggle = go.GetComponent<ugui::Toggle>(); toggle && toggle->isOn()) line += " on";
            out.add(indent, line + geometry(screen.screenRect(node)));
            return;
        }
        // A Text on a canvas or scroll object must not end the branch here, or the children of
        // that object would be lost from the view.
        if (text && !canvas && !scroll) {
            if (text->enabled() && !text->displayText().empty())
                out.add(indent, line + " \"" + oneLine(text->displayText()) + "\"" + geometry(screen.screenRect(node)));
            return;
        }
        int childIndent = indent;
        if (canvas || scroll) {
            if (auto* c = go.GetComponent<ugui::Canvas>()) line += " order " + std::to_string(c->sortingOrder());
            out.add(indent, line + geometry(screen.screenRect(node)));
            childIndent = indent + 1;
        }
        // Inactive children need no test here, as each call checks that first.
        for (auto& ch : go.children()) ugui(*ch, childIndent, depth + 1);
    }
};

}  // namespace

Json UiScreen::tree(const UiNode& node) const {
    TreeWriter w{*this};
    if (gui::GObject* obj = node.guiObject()) return w.gui(*obj, 0);
    if (GameObject* go = node.gameObject()) return w.ugui(*go, 0);
    return Json();
}

Json UiScreen::layers() const {
    Json out = Json::object();
    out["screen"] = Json::array({width(), height()});
    out["gui"] = m_stage && m_stage->root() ? tree(UiNode::gui(m_stage->root())) : Json();
    Json canvases = Json::array();
    // Bottom canvas first, so the last entry of the array is the one on top. Inactive canvases are
    // included.
    for (GameObject* go : rootCanvases()) canvases.push_back(tree(UiNode::ugui(go)));
    out["ugui"] = std::move(canvases);
    return out;
}

std::string UiScreen::describe(int maxLines) const {
    // At least one line is kept, so the screen size is there even for a limit of 0 or below.
    // Headings count towards the limit; the closing "... more" line does not.
    Lines lines{{}, std::max(1, maxLines)};
    TextViewWriter w{*this, lines};
    lines.add(0, "screen " + std::to_string(width()) + "x" + std::to_string(height()));
    if (m_stage && m_stage->root()) {
        lines.add(0, "gui");
        gui::GRoot* root = m_stage->root();
        // Starts at the root's children, since the "gui" heading already stands for the root.
        for (int k = 0; k < root->numChildren(); ++k)
            if (gui::GObject* child = root->getChildAt(root->childIndexAtDrawPosition(k))) w.gui(*child, 1, 1);
    }
    bool header = false;
    for (GameObject* go : rootCanvases()) {
        if (!go->activeInHierarchy()) continue;
        // The heading waits for the first active canvas, so a screen without one shows no empty
        // section.
        if (!header) lines.add(0, "ugui (above gui, top last)");
        header = true;
        w.ugui(*go, 1, 1);
    }
    std::string out;
    for (auto& l : lines.lines) out += l + "\n";
    if (lines.dropped) out += "... " + std::to_string(lines.dropped) + " more\n";
    return out;
}

}  // namespace engine::render
