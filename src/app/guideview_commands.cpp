// SPDX-License-Identifier: MIT
#include "app/guideview_commands.h"

#include <cmath>
#include <string>
#include <vector>

#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/render/screen.h"
#include "engine/tween.h"
#include "engine/ugui/canvas.h"
#include "reward/guides/qz_guide_view.h"
#include "reward/view/sdk_ui_manager.h"

namespace app {

namespace {

using catmerge::QZGuideBaseView;
using catmerge::SceneCommonType;
using engine::render::UiNode;
using engine::render::UiScreen;

// Lets a script open the reward layer's hand, button-click and daily-bonus guides, read what they
// show, and tap their next or close controls. A table ties each script name to the key under which
// the UI manager holds the view. Guides are looked up afresh through that key, so no guide pointer
// is kept from one command to the next. Each command that succeeds takes the same snapshot of all
// three kinds at its end; the ones that change something return it under `state`, beside their own
// result.
struct Kind {
    const char* name;
    SceneCommonType key;
};
// The names serve both as the KIND argument and as keys of the answer, and the table's order is
// the order of the `open` list. The error messages spell the names out, so a new entry needs those
// changed too.
constexpr Kind kKinds[] = {{"button", SceneCommonType::GuideView},
                           {"click", SceneCommonType::GuideView_ButtonClick},
                           {"dailybonus", SceneCommonType::GuideView_DailyBonus}};

// A view that is still registered but already being destroyed counts as closed, so a snapshot
// taken right after a close does not report the dying guide.
QZGuideBaseView* liveGuide(SceneCommonType key) {
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetCommonView(key);
    return object && !object->isDestroying() ? object->GetComponent<QZGuideBaseView>() : nullptr;
}

// Keeps three decimals so that floating-point noise stays out of the answers: 0.98765 becomes 988
// / 1000 = 0.988.
double rounded(double v) { return std::round(v * 1000) / 1000; }

// Gives null for an object without a canvas, and also for a canvas that does not override sorting,
// so a number here means the object has an order of its own.
Json sortingOf(const engine::GameObject& object) {
    const auto* canvas = object.GetComponent<engine::ugui::Canvas>();
    return canvas && canvas->overrideSorting() ? Json(canvas->sortingOrder()) : Json();
}

Json pointOf(const UiScreen& screen, engine::GameObject& object) {
    engine::Vec2 p = screen.centre(UiNode::ugui(&object));
    return Json::array({std::lround(p.x), std::lround(p.y)});
}

// `placed` is what the guide moves onto the button it aims at: the hand itself, or its holder.
Json handState(const UiScreen& screen, engine::GameObject* hand, engine::GameObject* placed,
               engine::GameObject* aimedAt) {
    // Becomes JSON null, so a guide without a hand still has its `hand` key.
    if (!hand) return nullptr;
    Json out = Json::object();
    out["shown"] = hand->activeInHierarchy();
    out["sortingOrder"] = sortingOf(*hand);
    out["scale"] = rounded(hand->transform().localScale().x);
    // The tween is looked up by the address of the hand's own transform; one running on its holder
    // does not count.
    out["pulsing"] = engine::tween::isTweening(&hand->transform());
    out["point"] = pointOf(screen, *hand);
    if (aimedAt && placed) {
        // World positions are compared because the two objects may sit under different parents.
        // Depth is ignored, and each axis may be off by less than 0.001: an offset of 0.0004
        // counts as on the button, 0.002 does not.
        engine::Vec3 d = QZGuideBaseView::worldPositionOf(*placed) - QZGuideBaseView::worldPositionOf(*aimedAt);
        out["onButton"] = std::abs(d.x) < 1e-3 && std::abs(d.y) < 1e-3;
    }
    return out;
}

// Null means that the guide is not open; stateResult relies on this to fill its `open` list.
Json guideState(const UiScreen& screen, SceneCommonType key) {
    QZGuideBaseView* guide = liveGuide(key);
    if (!guide) return nullptr;
    Json out = Json::object();
    out["sortingOrder"] = guide->sortingOrder();
    out["locked"] = guide->isLockView;
    engine::ugui::Button* held = guide->heldButton();
    if (held) {
        engine::GameObject& object = held->gameObject();
        out["held"] = Json{{"path", screen.pathOf(UiNode::ugui(&object))},
                           {"sortingOrder", sortingOf(object)},
                           {"raycaster", object.GetComponent<engine::ugui::GraphicRaycaster>() != nullptr}};
    } else {
        out["held"] = nullptr;
    }
    // The object's real type, not its key, decides which extra keys appear. Here the holder
    // `target` is compared with the held button, so `onButton` is missing while no button is held.
    if (auto* v = dynamic_cast<catmerge::QZGuideView*>(guide))
        out["hand"] = handState(screen, v->hand.get(), v->target.get(), held ? &held->gameObject() : nullptr);
    // This guide places the hand itself, so the hand is passed twice, and it is compared with the
    // guide's own button instead of a held one.
    if (auto* v = dynamic_cast<catmerge::QZGuideView_ButtonClick*>(guide)) {
        engine::ugui::Button* button = v->guideButton.get();
        out["button"] = button ? Json(screen.pathOf(UiNode::ugui(&button->gameObject()))) : Json();
        out["hand"] =
            handState(screen, v->guideHand.get(), v->guideHand.get(), button ? &button->gameObject() : nullptr);
    }
    return out;
}

// Each kind gets its key even when closed. With only the click guide open, `button` and
// `dailybonus` are null and `open` is ["click"].
Json stateResult(App& app) {
    const UiScreen screen(app.engine());
    Json out = Json::object();
    Json open = Json::array();
    for (const Kind& k : kKinds) {
        Json state = guideState(screen, k.key);
        // The null test has to come before the move on the next line, which takes the value out of
        // `state`.
        if (!state.is_null()) open.push_back(k.name);
        out[k.name] = std::move(state);
    }
    out["open"] = std::move(open);
    const std::string key = QZGuideBaseView::completionKey(catmerge::QZGuideView_DailyBonus::kKind);
    auto& prefs = engine::Prefs::current();
    // HasKey tells a key that was never written, shown as null, from one stored as 0.
    out["dailyBonusKey"] = prefs.HasKey(key) ? Json(prefs.GetInt(key, 0)) : Json();
    return out;
}

// Throws CommandError both when the path finds nothing and when it finds a node without a Button
// component. The reference is good only as long as that button's object lives, so use it within
// the same command.
engine::ugui::Button& buttonAt(App& app, const std::string& path) {
    const UiScreen screen(app.engine());
    auto found = screen.find(path);
    if (!found) throw CommandError(found.error());
    engine::GameObject* object = found.value().gameObject();
    auto* button = object ? object->GetComponent<engine::ugui::Button>() : nullptr;
    if (!button) throw CommandError("'" + path + "' is no button of the component UI");
    return *button;
}

// The guide a `next` or `close` acts on: the named kind, else the only open one.
QZGuideBaseView& targetGuide(const Args& a) {
    a.expectCount(0, 1);
    if (a.size() == 1) {
        const std::string& name = a.text(0, "KIND");
        for (const Kind& k : kKinds)
            if (name == k.name) {
                // A named kind that is closed is an error, even if another guide is open; the
                // search never falls back to a different one.
                if (QZGuideBaseView* g = liveGuide(k.key)) return *g;
                throw CommandError(std::string("the ") + k.name + " guide is not open");
            }
        a.fail("KIND must be button, click or dailybonus, got '" + name + "'");
    }
    std::vector<QZGuideBaseView*> open;
    for (const Kind& k : kKinds)
        if (QZGuideBaseView* g = liveGuide(k.key)) open.push_back(g);
    if (open.empty()) throw CommandError("no guide is open");
    // Refuses to guess. With the click and daily-bonus guides both open, a bare `guideview close`
    // fails, while `guideview close click` works.
    if (open.size() > 1) throw CommandError("several guides are open: name one (button, click or dailybonus)");
    return *open.front();
}

// Sends a tap to the control's object instead of calling the guide directly, so the control reacts
// as it would to a player.
Json tapControl(App& app, const engine::Ref<engine::ugui::Button>& control, const char* what) {
    engine::ugui::Button* b = control.get();
    if (!b) throw CommandError(std::string("the guide has no ") + what + " control");
    Json out = Json::object();
    // The tap may close the guide that owns this control, so neither `b` nor `control` is used
    // after it. The state is read last in order to show the tap's effect.
    out["tap"] = tapUguiObject(app, &b->gameObject(), std::string("the guide's ") + what + " control");
    out["state"] = stateResult(app);
    return out;
}

}  // namespace

void addGuideViewCommands(Driver& driver, Session& session) {
    driver.add(
        "guideview show", "button PATH | click PATH | dailybonus",
        [&session](const Args& a) {
            // A first, loose check: the exact count depends on the kind and is checked in each
            // branch, so `guideview show foo` gets as far as the message about KIND.
            a.expectCount(1, 2);
            App& app = session.app();
            const std::string& kind = a.text(0, "KIND");
            Json out = Json::object();
            if (kind == "dailybonus") {
                a.expectCount(1);
                // A null view is reported as `opened: false`, not as an error, so a script has to
                // look at this key.
                out["opened"] = catmerge::QZGuideView_DailyBonus::ShowView() != nullptr;
            } else if (kind == "button" || kind == "click") {
                a.expectCount(2);
                engine::ugui::Button& button = buttonAt(app, a.text(1, "PATH"));
                if (kind == "button") {
                    catmerge::QZGuideView* guide = catmerge::QZGuideView::ShowView();
                    // The view is made first and only then pointed at the button, so this step is
                    // skipped when no view was made.
                    if (guide) guide->ShowButton(&button);
                    out["opened"] = guide != nullptr;
                } else {
                    out["opened"] = catmerge::QZGuideView_ButtonClick::ShowView(&button) != nullptr;
                }
            } else {
                a.fail("KIND must be button, click or dailybonus, got '" + kind + "'");
            }
            out["state"] = stateResult(app);
            return out;
        },
        {CommandGroup::Dialogs, "open the hand, button-click or daily-bonus guide", "guideview show dailybonus"});
    driver.add("guideview state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return stateResult(session.app());
               },
               {CommandGroup::Inspect, "the open guides: order, lock, held button and hand", "guideview state"});
    driver.add("guideview next", "[button|click|dailybonus]",
               [&session](const Args& a) {
                   App& app = session.app();
                   return tapControl(app, targetGuide(a).nextBtn, "next");
               },
               {CommandGroup::Play, "tap the open guide's next control", "guideview next click"});
    driver.add("guideview close", "[button|click|dailybonus]",
               [&session](const Args& a) {
                   App& app = session.app();
                   return tapControl(app, targetGuide(a).closeBtn, "close");
               },
               {CommandGroup::Play, "tap the open guide's close control", "guideview close"});
}

}  // namespace app
