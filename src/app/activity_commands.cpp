// SPDX-License-Identifier: MIT
#include "app/activity_commands.h"

#include <cmath>
#include <string>

#include "app/platform.h"
#include "app/ui_commands.h"
#include "backend/backend.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "framework/ui/screen_fit.h"
#include "reward/boxes/box_models.h"
#include "reward/boxes/box_views.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/sdk_config.h"
#include "reward/core/zoziv.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/settlement.h"
#include "shell/shell.h"

namespace app {

namespace {

using catmerge::SceneType;

// Lets scripts show, tap, finish and inspect the reward boxes, the reward popup and the result
// view. A kind word is mapped to a SceneType, which then selects the box's model or its live view.
// Taps go through tapUguiObject on the button's object, while show, finish and settle call the
// models directly. State commands gather JSON from the models, the view registry and the views now
// alive, so the fields of a view are missing while it is not up. The models, views and
// configuration are process-wide objects shared with the game, so a command changes what the game
// itself sees.
struct Kind {
    const char* name;
    SceneType key;
};
// The names serve both as the accepted KIND words and as the keys of the boxesResult object. A new
// kind also needs a case in modelOf, or box show would dereference null.
constexpr Kind kKinds[] = {{"float", SceneType::FloatBox},
                           {"bubble", SceneType::BubbleBox},
                           {"popup", SceneType::PopupBox},
                           {"offline", SceneType::OfflineBox}};

// There is no return after the loop: the function relies on a.fail not coming back.
SceneType kindOf(const Args& a, std::size_t i) {
    const std::string& name = a.text(i, "KIND");
    for (const Kind& k : kKinds)
        if (name == k.name) return k.key;
    a.fail("KIND must be float, bubble, popup or offline, got '" + name + "'");
}

// With make false the model is taken from Peek and may be null, so a state query has to check it.
// With make true the result is dereferenced unchecked by the commands, which holds for the four
// scenes kindOf can return.
catmerge::MiniGameModel* modelOf(SceneType key, bool make) {
    switch (key) {
    case SceneType::FloatBox: return make ? &catmerge::FloatModel::Instance() : catmerge::FloatModel::Peek();
    case SceneType::BubbleBox: return make ? &catmerge::BubbleModel::Instance() : catmerge::BubbleModel::Peek();
    case SceneType::PopupBox: return make ? &catmerge::PopupBoxModel::Instance() : catmerge::PopupBoxModel::Peek();
    case SceneType::OfflineBox:
        return make ? &catmerge::OfflineBoxModel::Instance() : catmerge::OfflineBoxModel::Peek();
    default: return nullptr;
    }
}

// Gives null when the registry has no object for the scene, when the object is already being
// destroyed, or when it lacks a View component. Callers can therefore treat a closing box as not
// on screen.
template <class View>
View* liveView(SceneType key) {
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetView(key);
    return object && !object->isDestroying() ? object->GetComponent<View>() : nullptr;
}

// Keeps three decimals so that printed values stay short and comparable: 0.12345 becomes 123.45,
// rounds to 123 and prints as 0.123.
double rounded(double v) { return std::round(v * 1000) / 1000; }

Json xy(engine::Vec3 p) { return Json::array({rounded(p.x), rounded(p.y)}); }

// A missing text gives null, which differs from an empty string. The shown flag is the row's own
// active flag, so it can be true under an inactive parent.
Json textRow(const engine::Ref<engine::GameObject>& row, const engine::Ref<engine::ugui::Text>& text) {
    Json out = Json::object();
    out["shown"] = row && row->activeSelf();
    out["text"] = text ? Json(text->text()) : Json();
    return out;
}

// The common fields are written for any kind, even when its view was never opened; the switch
// below adds those of the particular box.
Json boxState(SceneType key) {
    auto& registry = catmerge::SDKUIManager::Instance();
    Json out = Json::object();
    out["switch"] = catmerge::ZOZIV::SceneEntrance(key);
    out["requests"] = registry.ViewShowTimesSoFar(key);
    // Peek is used here so that asking for the state does not go through Instance.
    const catmerge::MiniGameModel* model = modelOf(key, false);
    // A time of zero or less counts as never shown and is reported as null.
    out["lastShow"] = model && model->lastShowTime.seconds > 0 ? Json(model->lastShowTime.seconds) : Json();
    out["onScreen"] = registry.IsShow(key);
    // Set by a case below only when its live view is found; it stays null otherwise, and so does
    // the lock field.
    const catmerge::QZView* view = nullptr;
    switch (key) {
    case SceneType::FloatBox:
        if (auto* v = liveView<catmerge::QZFloatBoxView>(key)) {
            view = v;
            out["flying"] = v->boxRoot && v->boxRoot->activeSelf();
            // This is the world position, whereas the bubble box and the gifts report positions
            // local to their parents.
            out["position"] = v->boxRoot ? xy(v->boxRoot->transform().position()) : Json();
        }
        break;
    case SceneType::BubbleBox:
        if (auto* v = liveView<catmerge::QZBubbleBoxView>(key)) {
            view = v;
            // The alpha is read from the Image on the button's own object; without a button or an
            // Image it is null.
            auto* image = v->bubbleBtn ? v->bubbleBtn->gameObject().GetComponent<engine::ugui::Image>() : nullptr;
            out["alpha"] = image ? Json(rounded(image->color().a)) : Json();
            out["position"] = v->root ? xy(v->root->transform().localPosition()) : Json();
        }
        break;
    case SceneType::PopupBox: {
        // Source and loading state belong to the model, so they are reported even while the
        // popup's view is absent, for instance during loading.
        if (const auto* m = catmerge::PopupBoxModel::Peek()) {
            out["source"] = std::string(catmerge::toString(m->source));
            out["isLoading"] = m->isLoading;
        }
        if (auto* v = liveView<catmerge::QZPopupBoxView>(key)) {
            view = v;
            out["scale"] = v->boxBtn ? Json(rounded(v->boxBtn->transform().localScale().x)) : Json();
        }
        break;
    }
    case SceneType::OfflineBox:
        if (auto* v = liveView<catmerge::QZOfflineBoxView>(key)) {
            view = v;
            Json gifts = Json::array();
            for (const auto& item : v->items) {
                Json g = Json::object();
                // An empty slot still adds an empty object, so array positions keep matching the
                // gift numbers: index 2 is the gift tapped as gift 3.
                if (catmerge::GiftItem* gift = item.get()) {
                    g["shown"] = gift->gameObject().activeSelf();
                    g["open"] = gift->open && gift->open->activeSelf();
                    g["position"] = xy(gift->transform().localPosition());
                }
                gifts.push_back(std::move(g));
            }
            out["gifts"] = std::move(gifts);
            out["noThanksScale"] = v->noThankBtn ? Json(rounded(v->noThankBtn->transform().localScale().x)) : Json();
        }
        break;
    default: break;
    }
    out["lock"] = view ? Json(view->isLockView) : Json();
    return out;
}

Json boxesResult() {
    Json out = Json::object();
    for (const Kind& k : kKinds) out[k.name] = boxState(k.key);
    out["offlineSeconds"] = catmerge::SDKConfig::Instance().sceneCfg.autoPopOfflineBoxInternalSeconds;
    return out;
}

// Passes an empty reference on as a null object instead of dereferencing it, leaving the missing
// button to tapUguiObject, which also gets a label for it.
template <class Button>
engine::GameObject* objectOf(const engine::Ref<Button>& button) {
    Button* b = button.get();
    return b ? &b->gameObject() : nullptr;
}

// Accepts one or two arguments at first, then narrows the count once the first word is known,
// because gift alone takes a number.
Json tapBox(App& app, const Args& a) {
    a.expectCount(1, 2);
    const std::string& what = a.text(0, "KIND|nothanks|gift");
    if (what == "gift") {
        a.expectCount(2);
        const std::int64_t n = a.integer(1, "N");
        auto* view = liveView<catmerge::QZOfflineBoxView>(SceneType::OfflineBox);
        if (!view) throw CommandError("the offline box is not on screen");
        // The upper bound is the view's own slot count, so the view must be found first. The check
        // is made on the signed value, before the cast: with three slots, 1 to 3 map to indices 0
        // to 2, while 0, -1 and 4 are refused.
        if (n < 1 || n > static_cast<std::int64_t>(view->items.size()))
            a.fail("N must be from 1 to " + std::to_string(view->items.size()));
        catmerge::GiftItem* gift = view->items[static_cast<std::size_t>(n - 1)].get();
        return tapUguiObject(app, gift ? objectOf(gift->close) : nullptr, "gift " + std::to_string(n));
    }
    a.expectCount(1);
    if (what == "nothanks") {
        // The popup is tried first, so when both boxes are up its button gets the tap and the
        // offline box is left alone.
        if (auto* popup = liveView<catmerge::QZPopupBoxView>(SceneType::PopupBox))
            return tapUguiObject(app, objectOf(popup->noThanksBtn), "the popup's no-thanks button");
        if (auto* offline = liveView<catmerge::QZOfflineBoxView>(SceneType::OfflineBox))
            return tapUguiObject(app, objectOf(offline->noThankBtn), "the offline box's no-thanks button");
        throw CommandError("neither the popup nor the offline box is on screen");
    }
    // An unknown word fails inside kindOf; offline is a valid kind but has no single button, so it
    // ends in the default case with a hint.
    switch (kindOf(a, 0)) {
    case SceneType::FloatBox: {
        auto* v = liveView<catmerge::QZFloatBoxView>(SceneType::FloatBox);
        return tapUguiObject(app, v ? objectOf(v->boxBtn) : nullptr, "the floating box");
    }
    case SceneType::BubbleBox: {
        auto* v = liveView<catmerge::QZBubbleBoxView>(SceneType::BubbleBox);
        return tapUguiObject(app, v ? objectOf(v->bubbleBtn) : nullptr, "the bubble box");
    }
    case SceneType::PopupBox: {
        auto* v = liveView<catmerge::QZPopupBoxView>(SceneType::PopupBox);
        return tapUguiObject(app, v ? objectOf(v->boxBtn) : nullptr, "the popup box");
    }
    default: a.fail("the offline box is opened by its gifts: box tap gift N");
    }
}

// Coins, bonus and payout are static values and are reported even when the popup is closed; the
// rows and the lock need the live view.
Json rewardViewResult() {
    Json out = Json::object();
    catmerge::QZRewardView* view = catmerge::QZRewardView::Live();
    out["open"] = view != nullptr;
    out["rewardCoins"] = catmerge::QZRewardView::rewardCoins();
    out["rewardBonus"] = catmerge::QZRewardView::rewardBonus();
    const auto& payout = catmerge::QZRewardView::withdrawInfo();
    out["withdrawInfo"] = payout ? Json{{"amount", payout->amount}, {"type", static_cast<int>(payout->type)}} : Json();
    if (view) {
        out["balance"] = textRow(view->balanceContent, view->balanceTxt);
        out["bonus"] = textRow(view->bonusContent, view->bonusTxt);
        out["money"] = textRow(view->moneyContent, view->moneyTxt);
        out["locked"] = view->isLockView;
    }
    return out;
}

// The payout and the doubling state come from SettlementModel and are readable with no view open.
// The fields added under the view check describe what is displayed, which lets a script compare
// the two.
Json settlementResult() {
    Json out = Json::object();
    catmerge::QZSettlementView* view = catmerge::QZSettlementView::Live();
    out["open"] = view != nullptr;
    out["sceneType"] = std::string(catmerge::toString(catmerge::SettlementModel::sceneType()));
    out["gameCode"] = std::string(catmerge::toString(catmerge::SettlementModel::gameCode()));
    const auto& data = catmerge::SettlementModel::Data();
    out["data"] = data ? catmerge::toJson(*data) : Json();
    out["canDouble"] = catmerge::SettlementModel::CanDouble();
    out["isGetDoubleAward"] = catmerge::SettlementModel::isGetDoubleAward();
    if (view) {
        out["locked"] = view->isLockView;
        out["award"] = view->awardTxt ? Json(view->awardTxt->text()) : Json();
        out["balance"] = textRow(view->balanceLayout, view->balanceTxt);
        out["doubleMarks"] = view->playIcon && view->playIcon->activeSelf();
        out["closeShown"] = view->closeBtn && view->closeBtn->gameObject().activeSelf();
    }
    return out;
}

// Throws instead of returning null, so the settlement commands can use the result directly.
catmerge::QZSettlementView& openSettlement() {
    catmerge::QZSettlementView* view = catmerge::QZSettlementView::Live();
    if (!view) throw CommandError("no result view is open");
    return *view;
}

}  // namespace

// The handlers hold the session by reference, so it has to outlive the driver's use of them. They
// ask it for the App on each run instead of keeping one, since the App may be restarted between
// commands.
void addActivityCommands(Driver& driver, Session& session) {
    driver.add("box show", "float|bubble|popup|offline",
               [&session](const Args& a) {
                   a.expectCount(1);
                   session.app();
                   const SceneType key = kindOf(a, 0);
                   // The float box is called through its own type because its Show takes an extra
                   // leading optional, left empty here.
                   if (key == SceneType::FloatBox)
                       catmerge::FloatModel::Instance().Show(std::nullopt, nullptr);
                   else
                       modelOf(key, true)->Show(nullptr);
                   // Read straight after the request without running a frame here, so a box that
                   // needs frames or an answer to appear shows up in a later box state.
                   return boxesResult();
               },
               {CommandGroup::Dialogs, "ask a reward box to show as the game does", "box show popup"});
    driver.add("box state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return boxesResult();
               },
               {CommandGroup::Inspect, "the reward boxes: switches, requests, views and locks", "box state"});
    driver.add("box tap", "float|bubble|popup | nothanks | gift N",
               [&session](const Args& a) { return tapBox(session.app(), a); },
               {CommandGroup::Play, "tap a reward box, a no-thanks button or an offline gift as a finger would",
                "box tap popup"});
    driver.add("box finish", "float|bubble|popup|offline",
               [&session](const Args& a) {
                   a.expectCount(1);
                   session.app();
                   catmerge::MiniGameModel* model = modelOf(kindOf(a, 0), true);
                   // Set explicitly before the request, so the command does not depend on the box
                   // having been shown earlier.
                   model->sceneType = kindOf(a, 0);
                   // Both callbacks are empty: the printed sent flag means the call was made, not
                   // that the back end accepted it.
                   model->ReqFinished({}, {});
                   return Json{{"sent", true}};
               },
               {CommandGroup::Test, "send a box's finished request to the back end", "box finish float"});
    driver.add("box settle", "float|bubble|popup|offline",
               [&session](const Args& a) {
                   a.expectCount(1);
                   session.app();
                   const SceneType key = kindOf(a, 0);
                   // The popup is called through its concrete type, so the ShowSettlement found is
                   // the one PopupBoxModel offers, whatever the base class declares.
                   if (key == SceneType::PopupBox)
                       catmerge::PopupBoxModel::Instance().ShowSettlement();
                   else
                       modelOf(key, true)->ShowSettlement();
                   return settlementResult();
               },
               {CommandGroup::Dialogs, "show a box model's last payout in the result view again", "box settle popup"});
    driver.add("box offline-seconds", "[N]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   session.app();
                   // A reference to the shared configuration, so a new value takes effect in place
                   // and also appears as offlineSeconds in box state.
                   auto& config = catmerge::SDKConfig::Instance().sceneCfg;
                   if (a.size() == 1) {
                       const double seconds = a.number(0, "N");
                       // Refused before the assignment, so a bad value leaves the old setting
                       // intact; zero is accepted.
                       if (seconds < 0) a.fail("N must not be negative");
                       config.autoPopOfflineBoxInternalSeconds = seconds;
                   }
                   return Json{{"offlineSeconds", config.autoPopOfflineBoxInternalSeconds}};
               },
               {CommandGroup::Test, "read or set the offline box's automatic seconds", "box offline-seconds 60"});

    driver.add("rewardview state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return rewardViewResult();
               },
               {CommandGroup::Inspect, "the reward popup: its payout, rows and lock", "rewardview state"});
    driver.add("rewardview close", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   catmerge::QZRewardView* view = catmerge::QZRewardView::Live();
                   // The view is checked before its button is read, as Live gives null while the
                   // popup is closed.
                   if (!view) throw CommandError("the reward popup is not open");
                   return tapUguiObject(app, objectOf(view->closeBtn), "the reward popup's close button");
               },
               {CommandGroup::Play, "tap the reward popup's close button", "rewardview close"});

    driver.add(
        "settlement state", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            return settlementResult();
        },
        {CommandGroup::Inspect, "the result view: payout, doubling offer and what it shows", "settlement state"});
    driver.add("settlement get", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   // openSettlement runs while the arguments are built, so a closed result view
                   // raises its error before any tap is attempted.
                   return tapUguiObject(app, objectOf(openSettlement().getBtn), "the result view's get button");
               },
               {CommandGroup::Play, "tap the result view's get button", "settlement get"});
    driver.add("settlement close", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   return tapUguiObject(app, objectOf(openSettlement().closeBtn), "the result view's close button");
               },
               {CommandGroup::Play, "tap the result view's close button", "settlement close"});

    driver.add("adrebate", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   const auto& platform = app.config().platform;
                   // Both the platform and its back end may be absent; either case ends in the
                   // same error below.
                   backend::Backend* server = platform ? platform->backend() : nullptr;
                   if (!server) throw CommandError("the back end is not in this process");
                   Json state = server->adRebateState(app.shell().deviceId());
                   // A null state is turned into an error, so a script can tell a device without
                   // an account from an empty ledger.
                   if (state.is_null()) throw CommandError("the device has no account yet (log in first)");
                   return state;
               },
               {CommandGroup::Inspect, "the device's ad-rebate balance, day and ledger at the back end", "adrebate"});
}

}  // namespace app
