// SPDX-License-Identifier: MIT
#include "app/play_screen.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/board_commands.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/gui/controls.h"
#include "engine/gui/gcomponent.h"
#include "engine/gui/stage.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "framework/app/loading_scene.h"
#include "framework/app/player.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/ui/gdialog.h"
#include "framework/ui/ui_layer.h"
#include "game/board/data_presenter_cat.h"
#include "game/guide/guide.h"
#include "game/main/main_scene.h"
#include "platform/glue/sdk_dialog.h"
#include "reward_ext/frame/friend_reward_guide.h"
#include "reward_ext/frame/qz_entrance_base.h"

namespace app {

namespace {

namespace gui = engine::gui;
using engine::render::UiNode;

// How long `press` waits for a dialog that is still opening: 0.6 s of frames.
constexpr int kOpeningFrames = 36;
using engine::render::UiScreen;

// Puts a text on a single output line: line breaks and tabs become spaces and both ends are
// trimmed, while runs of spaces inside stay. " Get\nit " gives "Get it". A blank text gives an
// empty string, which the collectors and buttonLabel treat as no text at all.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    auto b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    auto e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

// A short, typable name: lower-case letters and digits of the first word.
std::string slug(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes of multi-byte text, so each byte goes through unsigned char first.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u)) {
            out += static_cast<char>(std::tolower(u));
        } else if (!out.empty()) {
            // Leading marks are skipped because nothing has been collected yet; the first mark
            // after a letter or digit ends the name. "+10 coins" gives "10" and "Claim x2" gives
            // "claim". A text without letters or digits gives an empty string, and nameButtons
            // then falls back.
            break;
        }
    }
    return out;
}

// Looks for the word anywhere in the name. Just the name is lowered, so the word has to be passed
// in lower case.
bool nameSays(std::string_view name, std::string_view word) {
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower.find(word) != std::string::npos;
}

// The button's name for a person: its label, or its mark where it has none;
// empty when it shows neither (a text lying over it may name it, see nameByTexts).
std::string buttonLabel(const UiScreen& screen, const UiNode& node, std::string_view name) {
    std::string label = oneLine(screen.text(node));
    if (!label.empty()) return label;
    // The mark returned here is compared again in nameButtons, which turns it into the key "x";
    // the two literals must stay the same.
    if (nameSays(name, "close") || nameSays(name, "back") || nameSays(name, "return")) return "×";
    return {};
}

// A button that shows no text of its own is named by a text drawn over it
// (a label laid on a plain button); that text is then the button's, not the
// dialog's. A button left without any keeps its object's name.
void nameByTexts(const UiScreen& screen, ScreenDialog& d, std::vector<std::pair<std::string, engine::Rect>>& texts) {
    for (ScreenButton& b : d.buttons) {
        // A button that already has a caption or the close mark takes no text, so whatever lies
        // over it stays in the list for other buttons or for the dialog.
        if (!b.label.empty()) continue;
        const engine::Rect r = screen.screenRect(b.node);
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const float cx = it->second.x + it->second.width / 2, cy = it->second.y + it->second.height / 2;
            // The centre of the text decides, edges included, not mere overlap. A text at x 90
            // with width 40 has its centre at 110, so a button spanning 0 to 100 does not take it.
            if (cx >= r.x && cx <= r.x + r.width && cy >= r.y && cy <= r.y + r.height) {
                b.label = it->first;
                // The text is used up, so it cannot name a second button or show again among the
                // dialog's texts. Erasing invalidates the iterator, hence the label is copied
                // before and the loop is left right after.
                texts.erase(it);
                break;
            }
        }
        if (b.label.empty())
            b.label = b.node.guiObject()    ? b.node.guiObject()->name()
                      : b.node.gameObject() ? b.node.gameObject()->name()
                                            : std::string("?");
    }
    // The dialog's texts are what no button took, in the order they were collected. Titles are
    // picked from this list, so this function has to run before a title is chosen.
    d.texts.clear();
    for (auto& t : texts) d.texts.push_back(std::move(t.first));
}

using PlacedTexts = std::vector<std::pair<std::string, engine::Rect>>;

// Walks the tree depth first and sorts what it meets into buttons and placed texts. A hidden
// object drops its whole subtree, and the depth limit bounds the recursion. The texts keep their
// screen rectangles because nameByTexts matches them to buttons by position.
void collectGui(const UiScreen& screen, gui::GObject& obj, ScreenDialog& out, PlacedTexts& texts, int depth) {
    if (depth > 40 || !obj.internallyVisible()) return;
    const UiNode node = UiNode::gui(&obj);
    if (obj.type() == gui::ObjectType::Button) {
        // The key stays empty until nameButtons has seen the complete list. Returning here keeps
        // the button's inner texts from being listed as texts of the dialog.
        out.buttons.push_back({{}, buttonLabel(screen, node, obj.name()), node});
        return;
    }
    if (obj.type() == gui::ObjectType::Text || obj.type() == gui::ObjectType::RichText ||
        obj.type() == gui::ObjectType::Label) {
        std::string text = oneLine(screen.text(node));
        if (!text.empty()) texts.emplace_back(std::move(text), screen.screenRect(node));
        return;
    }
    // A loader's content is reached through component(), not through the child loop below; a
    // loader holding something other than a component adds nothing.
    if (auto* loader = obj.as<gui::GLoader>()) {
        if (gui::GObject* content = loader->component()) collectGui(screen, *content, out, texts, depth + 1);
        return;
    }
    auto* com = obj.as<gui::GComponent>();
    if (!com) return;
    // Children are taken by draw position rather than by index, so texts and buttons are collected
    // in the order they are painted. That order also decides which text nameByTexts tries first.
    for (int k = 0; k < com->numChildren(); ++k)
        if (gui::GObject* child = com->getChildAt(com->childIndexAtDrawPosition(k)))
            collectGui(screen, *child, out, texts, depth + 1);
}

// The counterpart of collectGui for game objects. Testing activeSelf at each level is enough,
// since the walk stops at an inactive parent and the callers check the root canvas with
// activeInHierarchy. A toggle counts as a button.
void collectUgui(const UiScreen& screen, engine::GameObject& go, ScreenDialog& out, PlacedTexts& texts, int depth) {
    if (depth > 40 || !go.activeSelf() || go.isDestroying()) return;
    const UiNode node = UiNode::ugui(&go);
    if (go.GetComponent<engine::ugui::Button>() || go.GetComponent<engine::ugui::Toggle>()) {
        out.buttons.push_back({{}, buttonLabel(screen, node, go.name()), node});
        return;
    }
    // Unlike in collectGui, a text does not end the walk: its children are still visited, as any
    // game object may carry both a text and children. A disabled text component is passed over,
    // but its children are not.
    if (auto* text = go.GetComponent<engine::ugui::Text>(); text && text->enabled()) {
        std::string t = oneLine(text->displayText());
        if (!t.empty()) texts.emplace_back(std::move(t), screen.screenRect(node));
    }
    for (auto& child : go.children()) collectUgui(screen, *child, out, texts, depth + 1);
}

// Keys: the label's first word, else the object's name, made unique with a number.
void nameButtons(std::vector<ScreenButton>& buttons) {
    // Uniqueness holds within one call, so all buttons offered together must be passed in one
    // list, with their labels already final.
    std::set<std::string> taken;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        ScreenButton& b = buttons[i];
        // The close mark has no letter or digit, so slug would leave nothing of it. Where the
        // label gives no key, the object's name is tried, and "b" is the last resort.
        std::string key = b.label == "×" ? "x" : slug(b.label);
        if (key.empty() && b.node.guiObject()) key = slug(b.node.guiObject()->name());
        if (key.empty() && b.node.gameObject()) key = slug(b.node.gameObject()->name());
        if (key.empty()) key = "b";
        // The first button with a name keeps it plain and later ones are numbered from 2: three
        // "Get" buttons become "get", "get2" and "get3". A number already taken by another label
        // is skipped.
        if (taken.count(key)) {
            int n = 2;
            while (taken.count(key + std::to_string(n))) ++n;
            key += std::to_string(n);
        }
        taken.insert(key);
        b.key = std::move(key);
    }
}

// Tries the three usual child names in order, then the first text left over, then the UI object's
// name, then "dialog". The content must have been through nameByTexts, or a button's caption could
// end up as the title.
std::string guiDialogTitle(const catmerge::GDialog& dialog, const ScreenDialog& content) {
    if (gui::GComponent* ui = dialog.m_dialogUI.get())
        for (const char* name : {"title", "txtTitle", "titleTxt"})
            if (gui::GObject* t = ui->getChild(name); t && !t->text().empty()) return oneLine(t->text());
    if (!content.texts.empty()) return content.texts.front();
    gui::GComponent* ui = dialog.m_dialogUI.get();
    return ui ? ui->name() : std::string("dialog");
}

// The main screen's campaign icons lie on a canvas of their own: part of the
// screen under any dialog, not a dialog.
bool holdsIcons(engine::GameObject& canvas) {
    // One entrance component anywhere below marks the whole canvas. uguiDialog skips such canvases
    // and iconButtons takes just these, so an icon is not offered as part of a dialog.
    return !canvas.GetComponentsInChildren<catmerge::QZEntranceBase>(true).empty();
}

std::optional<ScreenDialog> uguiDialog(const UiScreen& screen) {
    const auto canvases = screen.rootCanvases();
    // Goes from the last root canvas to the first, so the topmost one that qualifies is returned.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        engine::GameObject* go = *it;
        if (!go->activeInHierarchy() || holdsIcons(*go)) continue;
        ScreenDialog d;
        PlacedTexts texts;
        collectUgui(screen, *go, d, texts, 0);
        // Drops buttons that are in the tree but not shown. This comes before nameByTexts, since a
        // hidden button would otherwise use up a text that belongs to a shown one.
        std::erase_if(d.buttons, [&](const ScreenButton& b) { return !screen.shown(b.node); });
        // A canvas without a shown button is no dialog to press in; the search goes on with the
        // canvas beneath it.
        if (d.buttons.empty()) continue;
        nameByTexts(screen, d, texts);
        // The first leftover text becomes the title and is then removed, so it is not printed a
        // second time among the texts.
        d.title = d.texts.empty() ? go->name() : d.texts.front();
        if (!d.texts.empty()) d.texts.erase(d.texts.begin());
        return d;
    }
    return std::nullopt;
}

// Returns the newest open dialog that is shown. Unlike uguiDialog it accepts one without buttons,
// so a dialog made of texts alone is still reported, with an empty button list.
std::optional<ScreenDialog> guiDialog(const UiScreen& screen) {
    catmerge::UILayer* layer = catmerge::UILayer::instance();
    if (layer == nullptr) return std::nullopt;
    const auto open = layer->openDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        catmerge::GDialog* dialog = *it;
        // A reward view's mirror shows nothing itself: the view is on its own canvas.
        if (dialog == nullptr || dialog->hasDestroy || dynamic_cast<catmerge::SdkDialog*>(dialog)) continue;
        // The window is preferred as the root because it may hold more than the dialog's UI. The
        // casts give both branches the common base type the conditional needs.
        gui::GObject* top = dialog->m_window ? static_cast<gui::GObject*>(dialog->m_window.get())
                                             : static_cast<gui::GObject*>(dialog->m_dialogUI.get());
        if (top == nullptr || !screen.shown(UiNode::gui(top))) continue;
        ScreenDialog d;
        PlacedTexts texts;
        collectGui(screen, *top, d, texts, 0);
        nameByTexts(screen, d, texts);
        d.title = guiDialogTitle(*dialog, d);
        // The title is dropped from the texts just when it leads them. A title found by child name
        // further down the list stays there as well.
        if (!d.texts.empty() && d.texts.front() == d.title) d.texts.erase(d.texts.begin());
        return d;
    }
    return std::nullopt;
}

// The shown campaign icons, as buttons `press` takes when no dialog is up.
std::vector<ScreenButton> iconButtons(const UiScreen& screen) {
    std::vector<ScreenButton> out;
    for (engine::GameObject* go : screen.rootCanvases()) {
        if (!go->activeInHierarchy() || !holdsIcons(*go)) continue;
        ScreenDialog icons;
        PlacedTexts texts;
        collectUgui(screen, *go, icons, texts, 0);
        std::erase_if(icons.buttons, [&](const ScreenButton& b) { return !screen.shown(b.node); });
        nameByTexts(screen, icons, texts);
        // An icon's own label names it, not a badge lit on it ("NEW").
        for (ScreenButton& b : icons.buttons) {
            engine::GameObject* icon = b.node.gameObject();
            engine::Transform* label = icon ? icon->transform().find("label") : nullptr;
            auto* text = label ? label->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
            // Overrides the name that nameByTexts picked by position. An icon without a "label"
            // child, or with an empty one, keeps that earlier name.
            if (text && !text->text().empty()) b.label = oneLine(text->text());
        }
        for (ScreenButton& b : icons.buttons) out.push_back(std::move(b));
    }
    // Keys are made once for the icons of all canvases together and after the labels are settled,
    // because a key is derived from its label and must be unique across the whole list.
    nameButtons(out);
    return out;
}

// Gives the skill's state after its name, or an empty string for a missing or hidden button, which
// hudLine leaves out.
std::string skillText(gui::GButton* button, std::string_view name) {
    if (button == nullptr || !button->internallyVisible()) return {};
    gui::GObject* counter = button->getChild("counter");
    const std::string left = counter ? oneLine(counter->text()) : std::string();
    std::string out(name);
    // A touchable button with an empty counter is "ready". Otherwise the counter's text is
    // printed, so a counter of "25" gives "x2 coins: 25"; with no counter text and no touch
    // allowed it says "running".
    out += button->touchable() && left.empty() ? " ready" : " " + (left.empty() ? std::string("running") : left);
    return out;
}

std::string pad(std::string text, std::size_t width) {
    // Counted in code points, so that a multi-byte glyph takes one column.
    std::size_t cols = 0;
    // In UTF-8 the continuation bytes have the form 10xxxxxx, so masking the top two bits leaves
    // them out of the count. "×" is two bytes but one column.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++cols;
    // A text as wide as the column or wider is returned uncut. The test also keeps the unsigned
    // subtraction from wrapping round.
    if (cols < width) text.append(width - cols, ' ');
    return text;
}

std::string seatCell(const catmerge::Seat& seat) {
    const auto& d = seat.Data();
    std::string cell = std::to_string(d.id) + " ";
    // A positive cat id is a level and the other states are told apart by their constants, with
    // "+" for any remaining value. Seat 3 with a level 5 cat under the user's drag reads "3 L5*";
    // when empty and not dragged it reads "3 .".
    if (d.catId > 0)
        cell += "L" + std::to_string(d.catId);
    else if (d.catId == catmerge::SeatData::kBox)
        cell += "box";
    else if (d.catId != catmerge::SeatData::kEmpty)
        cell += "+";
    else
        cell += ".";
    if (seat.IsUserDrag()) cell += "*";
    return cell;
}

void boardLines(const catmerge::GameModule& board, std::vector<std::string>& out) {
    // At least one column, since the row test below divides by this number.
    const int cols = std::max(1, board.columns());
    const auto seats = board.AllSeats();
    std::string row;
    for (std::size_t i = 0; i < seats.size(); ++i) {
        row += "| " + pad(seatCell(*seats[i]), 7);
        // A row ends at its last column or at the last seat, so an incomplete row is printed too:
        // ten seats in four columns give rows of 4, 4 and 2.
        if (static_cast<int>(i % static_cast<std::size_t>(cols)) == cols - 1 || i + 1 == seats.size()) {
            out.push_back("  " + row + "|");
            row.clear();
        }
    }
    std::string gen = "  generator: ";
    if (const catmerge::CatGenerator* g = board.generator()) {
        gen += g->Data.catId == catmerge::SeatData::kBox ? "a gift box" : "a cat";
        gen += g->isFull() ? ", waiting for a free seat" : " in " + g->cdText() + " s";
    } else {
        gen += "none";
    }
    out.push_back(gen);
    out.push_back("  buy: a level " + std::to_string(board.offeredLevel()) + " cat for " +
                  catmerge::Utils::FormatCatCoin(board.offeredPrice()) + " cat coins (buy)");
}

void hudLine(const catmerge::GameModule* board, std::vector<std::string>& out) {
    catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    std::string line = "cat coins ";
    // Without a store the line still appears and shows 0 coins.
    const std::int64_t coins = store ? catmerge::DataPresenter_ConbineCat::GetCatCoin(*store) : 0;
    line += catmerge::Utils::FormatCatCoin(coins);
    if (board && board->GetCoinShower())
        line += " (+" + catmerge::Utils::FormatCatCoin(board->GetCoinShower()->perSecond()) + "/s)";
    // Money and the skills belong to the main scene and are left out when it is not up; the coins
    // before them need just the store, and their rate just the board.
    if (catmerge::MainScene* main = catmerge::MainScene::current()) {
        if (gui::GButton* money = main->m_btnMoney.get()) line += "   money " + oneLine(money->title());
        std::string skills;
        for (const std::string& s : {skillText(main->v_double_coin_skill.get(), "x2 coins:"),
                                     skillText(main->v_auto_conbine_skill.get(), "auto-merge:")})
            if (!s.empty()) skills += "   " + s;
        line += skills;
    }
    if (board && board->RewardScale == 2) line += "   [double coins on]";
    out.push_back(line);
}

// What the tutorial's hole lies over, as the command that presses it.
std::string guideTarget(const catmerge::Guide& guide, const catmerge::GameModule* board) {
    const catmerge::GuideParam& p = guide.currentParam();
    // Finds the seat under the centre of the given area. It answers -1 for no board and for no
    // match, so a seat numbered 0 remains a valid result.
    auto seatAt = [&](engine::Vec2 corner, engine::Vec2 size) -> int {
        if (board == nullptr) return -1;
        const engine::Vec3 c(corner.x + size.x / 2, corner.y + size.y / 2, 0);
        for (catmerge::Seat* s : board->AllSeats())
            if (s->globalRect().contains(c)) return s->Data().id;
        return -1;
    };
    // For this effect type the two seats placed last are named as the drag's start and end, in
    // that order. If either is missing, the click area is examined instead.
    if (p.effType == 1 && board) {
        const auto placed = board->LastPlacedSeats();
        if (placed[0] && placed[1])
            return "drag seat " + std::to_string(placed[0]->Data().id) + " seat " +
                   std::to_string(placed[1]->Data().id);
    }
    if (board) {
        // The centre of the area the tutorial waits on is compared with the buy button, the
        // generator button and then the seats; the first hit names the command. A hit on nothing
        // gives an empty string, and the caller prints no arrow.
        const engine::Vec2 c{p.waitClickPos.x + p.waitClickArea.x / 2, p.waitClickPos.y + p.waitClickArea.y / 2};
        auto inside = [&](gui::GObject* o) {
            if (o == nullptr) return false;
            const engine::Rect r = o->globalBounds();
            return c.x >= r.x && c.x <= r.x + r.width && c.y >= r.y && c.y <= r.y + r.height;
        };
        if (inside(board->GetBuyBtnObj())) return "buy";
        if (inside(board->GetRefreshBtnObj())) return "generator tap";
        if (int id = seatAt(p.waitClickPos, p.waitClickArea); id >= 0)
            return "tap the cat on seat " + std::to_string(id);
    }
    return {};
}

void startupLines(std::vector<std::string>& out) {
    catmerge::Player* root = catmerge::Player::getInstance();
    // The cast yields null for any scene but the loading one, so no startup line is added once
    // another scene is current.
    auto* loading = root ? dynamic_cast<catmerge::LoadingScene*>(root->CurScene.get()) : nullptr;
    if (loading == nullptr) return;
    std::string line = "starting up";
    if (gui::GProgressBar* bar = loading->m_bar.get()) {
        // A bar without a positive maximum is read on a scale of 100, which also avoids a division
        // by zero.
        const double max = bar->max() > 0 ? bar->max() : 100;
        // The clamp keeps the percentage within 0 to 100, so neither part of the bar gets a
        // negative length. A value of 47.6 out of 100 rounds to 48, which draws 48 / 5 = 9 marks
        // and 11 dots.
        const int pct = static_cast<int>(std::clamp(bar->value() / max, 0.0, 1.0) * 100 + 0.5);
        const int filled = pct / 5;
        line += " [" + std::string(static_cast<std::size_t>(filled), '#') +
                std::string(static_cast<std::size_t>(20 - filled), '.') + "] " + std::to_string(pct) + "%";
    }
    if (gui::GTextField* t = loading->m_loadTxt.get(); t && !t->text().empty()) line += "  " + oneLine(t->text());
    out.push_back(line);
}

ScreenButton findButton(const ScreenDialog& dialog, const std::string& what) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // Keys are already lower case, so just the request is lowered for the first pass. The separate
    // passes give an exact key precedence over an exact label, and that over a label's beginning,
    // wherever the buttons stand in the list.
    const std::string want = lower(what);
    for (const ScreenButton& b : dialog.buttons)
        if (b.key == want) return b;
    for (const ScreenButton& b : dialog.buttons)
        if (lower(b.label) == want) return b;
    for (const ScreenButton& b : dialog.buttons)
        if (lower(b.label).starts_with(want)) return b;
    std::string names;
    for (const ScreenButton& b : dialog.buttons) names += (names.empty() ? "" : ", ") + b.key;
    // An empty title means the list came from the campaign icons, so the message speaks of the
    // screen. The keys are listed so the next try can use a valid one.
    throw CommandError("the " + (dialog.title.empty() ? std::string("screen") : "dialog \"" + dialog.title + "\"") +
                       " has no button '" + what + "' (its buttons: " + names + ")");
}

// The one-time guide hand, pointing at a campaign icon: what to press to follow it.
std::string guideHandLine(const std::vector<ScreenButton>& icons) {
    catmerge::FriendRewardGuide* guide = catmerge::FriendRewardGuide::Instance();
    engine::GameObject* target = guide ? guide->friendRebateEntrance.get() : nullptr;
    if (target == nullptr) return {};
    // The icon is matched by object identity, not by name. When the target is not among the shown
    // icons, the line below names the object without a key to press.
    for (const ScreenButton& b : icons)
        if (b.node.gameObject() == target) return "guide: tap " + b.label + "  -> press " + b.key;
    return "guide: tap " + target->name();
}

}  // namespace

std::optional<ScreenDialog> topDialog(App& app) {
    const UiScreen screen(app.engine());
    // A reward view on its own canvas is tried first; the dialog layer is asked just when no such
    // canvas has a shown button.
    std::optional<ScreenDialog> d = uguiDialog(screen);
    if (!d) d = guiDialog(screen);
    // Keys are made anew on each call, after the labels are final. A number such as the 2 in
    // "get2" can therefore pass to another button when the dialog's content changes.
    if (d) nameButtons(d->buttons);
    return d;
}

std::string playScreenText(App& app) {
    std::vector<std::string> lines;
    startupLines(lines);
    const catmerge::GameModule* board = sceneBoard();
    if (catmerge::MainScene::current() != nullptr || board != nullptr) {
        hudLine(board, lines);
        if (board != nullptr && board->cellCount() > 0) boardLines(*board, lines);
    }
    const std::vector<ScreenButton> icons = iconButtons(UiScreen(app.engine()));
    if (!icons.empty()) {
        std::string line = "  campaigns:";
        // Comparing addresses finds the first element without an index, which works because the
        // loop variable is a reference; a copy would never match.
        for (const ScreenButton& b : icons) line += (&b == &icons.front() ? " [" : "  [") + b.key + "] " + b.label;
        lines.push_back(line);
    }
    if (std::string hand = guideHandLine(icons); !hand.empty()) lines.push_back(hand);
    if (catmerge::Guide* guide = catmerge::Guide::Current()) {
        std::string tip = guide->tips && guide->tipCom && guide->tipCom->visible() ? oneLine(guide->tips->text()) : "";
        const std::string target = guideTarget(*guide, board);
        // Either part may be missing: a tip "Merge!" with target "buy" gives "tutorial: Merge!  ->
        // buy", and the target alone gives "tutorial: -> buy". With neither, no line is written.
        if (!tip.empty() || !target.empty())
            lines.push_back("tutorial: " + tip + (target.empty() ? "" : (tip.empty() ? "" : "  ") + ("-> " + target)));
    }
    if (std::optional<ScreenDialog> d = topDialog(app)) {
        lines.push_back("+- " + d->title);
        for (const std::string& t : d->texts) lines.push_back("|  " + t);
        std::string buttons;
        for (const ScreenButton& b : d->buttons) buttons += "  [" + b.key + "] " + b.label;
        lines.push_back("+-" + buttons + (d->buttons.empty() ? "" : "   (press NAME)"));
    }
    if (lines.empty()) lines.push_back("(nothing of the game is shown yet)");
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

void addPlayScreenCommands(Driver& driver, Session& session) {
    driver.add("screen", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   Json out = Json::object();
                   out["text"] = playScreenText(app);
                   // Stays null when no dialog is up, so the answer has the "dialog" key in both
                   // cases.
                   Json dialog = nullptr;
                   if (std::optional<ScreenDialog> d = topDialog(app)) {
                       Json buttons = Json::array();
                       for (const ScreenButton& b : d->buttons) buttons.push_back({{"key", b.key}, {"label", b.label}});
                       dialog = {{"title", d->title}, {"texts", d->texts}, {"buttons", std::move(buttons)}};
                   }
                   out["dialog"] = std::move(dialog);
                   return out;
               },
               {CommandGroup::Inspect, "the screen as `play` shows it: HUD, board, tutorial tip, the dialog on top",
                "screen"});

    driver.add(
        "press", "NAME",
        [&session](const Args& a) {
            a.expectCount(1);
            App& app = session.app();
            std::optional<ScreenDialog> d = topDialog(app);
            if (!d) {
                // With no dialog up, the campaign icons are what there is to press.
                d.emplace();
                d->buttons = iconButtons(UiScreen(app.engine()));
                if (d->buttons.empty()) throw CommandError("no dialog is open; nothing to press");
            }
            // The button is copied out, so it does not depend on the list it was found in. An
            // unknown name throws before any frame is run.
            const ScreenButton button = findButton(*d, a.text(0, "NAME"));
            const std::string what = "the button '" + button.key + "' (" + button.label + ")";
            // A dialog takes no touches while it pops up (about 0.3 s): the
            // press lands once it has opened, as a finger's next try would.
            const UiScreen screen(app.engine());
            // reachPoint is called just to see whether it throws. Each failure runs one frame, up
            // to 36; a button that can be reached at once costs no frame.
            for (int frame = 0; frame < kOpeningFrames; ++frame) {
                try {
                    (void)reachPoint(screen, button.node, what);
                    break;
                } catch (const CommandError&) {
                    app.engine().runFrames(1);
                }
            }
            // Also runs when the wait has used up its frames, so a button that is still covered
            // fails here with the tap's own error.
            Json out = tapNode(app, button.node, what);
            out["pressed"] = button.key;
            out["label"] = button.label;
            out["message"] = "pressed " + button.label;
            return out;
        },
        {CommandGroup::Dialogs, "press a button of the top dialog (or a campaign icon) by name or label", "press get"});
}

}  // namespace app
