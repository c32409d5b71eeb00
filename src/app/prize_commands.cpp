// SPDX-License-Identifier: MIT
#include "app/prize_commands.h"

#include <chrono>
#include <cmath>
#include <string>

#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "engine/web.h"
#include "platform/glue/sdk_game_module.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/christmas/christmas_task_model.h"
#include "reward_ext/christmas/christmas_views.h"
#include "reward_ext/new_wheel/new_wheel_model.h"
#include "reward_ext/new_wheel/new_wheel_views.h"
#include "reward_ext/novice/novice_task_model.h"
#include "reward_ext/novice/novice_task_views.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;

constexpr double kWaitSeconds = 10;

// Keeps three decimals, so float noise doesn't reach a script's output: 12.34567 becomes 12345.67,
// rounds to 12346 and comes back as 12.346.
double rounded(double v) { return std::round(v * 1000) / 1000; }

// Looks the page up anew on each call and gives null when there is no page, when its object is
// already being destroyed, or when it lacks a View component. A page on its way out therefore
// counts as closed for the reports and for requirePage.
template <class View>
View* pageOf(ExtendsSceneType key) {
    engine::GameObject* page = catmerge::SDKUIManager::Instance().GetExtendsView(key);
    return page && !page->isDestroying() ? page->GetComponent<View>() : nullptr;
}

// For commands that press something: a closed page ends the command with an error naming the
// scene, before any tap. The reference is borrowed from the page, so don't use it after running
// frames that may close the page.
template <class View>
View& requirePage(ExtendsSceneType key) {
    View* view = pageOf<View>(key);
    if (!view) throw CommandError(std::string(catmerge::toString(key)) + " is not open");
    return *view;
}

// A missing text object gives JSON null, while an existing but blank one gives "", so the two can
// be told apart.
Json textOf(const engine::Ref<engine::ugui::Text>& text) { return text ? Json(text->text()) : Json(); }

// Active in the hierarchy is not enough: a button scaled to zero on x is still active but can't be
// seen, so it counts as not shown.
bool shown(const engine::Ref<engine::ugui::Button>& button) {
    return button && button->gameObject().activeInHierarchy() && button->transform().localScale().x > 0;
}

// Runs frames until the web client and the loading overlay are idle (at most 10 s of wall time).
void settleRequests(App& app) {
    auto& web = app.web();
    const auto start = std::chrono::steady_clock::now();
    // Counts quiet frames in a row. One quiet frame proves little, since a reply's handler may
    // start another request or raise the overlay a frame later; quiet, quiet, busy sets the count
    // back to 0, and three more quiet frames are needed.
    int idle = 0;
    // Running out of time is not an error: the loop just ends, and the caller reports whatever
    // state it finds.
    while (idle < 3 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kWaitSeconds) {
        if (web.inFlight() > 0) web.waitForActivity(5);
        // Each pass advances the game by a fixed 1/60 s, however long the wait above took, so game
        // time and the wall-clock limit run separately.
        app.engine().tick(1.0f / 60);
        const bool busy = web.inFlight() > 0 || catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
        idle = busy ? 0 : idle + 1;
    }
}

// The null check must come before the button is dereferenced for its game object. The name in
// `what` serves both this error and the tap itself.
Json tapButton(App& app, const engine::Ref<engine::ugui::Button>& button, const std::string& what) {
    if (!button) throw CommandError("the page has no " + what);
    return tapUguiObject(app, &button->gameObject(), what);
}

// ---- envelope ----

Json envelopeResult() {
    // Reads the model through Peek and copes with there being none, so the report works before the
    // envelope has been used.
    Json out = Json::object();
    const catmerge::NoviceTaskModel* model = catmerge::NoviceTaskModel::Peek();
    // The pointer form of any_cast yields null instead of throwing when commonData is empty or
    // holds another type; kind, amount and video then all come out as null.
    const auto* amount = model ? std::any_cast<catmerge::QZNewUserAmount>(&model->commonData) : nullptr;
    out["kind"] = amount ? Json(amount->isCash() ? "cash" : "coin") : Json();
    out["amount"] = amount ? Json(amount->cash) : Json();
    out["video"] = amount ? Json(amount->video) : Json();
    // With no model yet this reads true, whereas treeResult gives false in the same case.
    out["isLoading"] = model ? model->isLoading : true;
    // Stays null while the page is closed, so a script can tell a closed page from an open one
    // with blank fields.
    Json page = nullptr;
    if (auto* view = pageOf<catmerge::QZNoviceTaskRewardView>(ExtendsSceneType::NoviceTaskReward)) {
        page = Json::object();
        page["amountText"] = textOf(view->amountText);
        page["noThanks"] = shown(view->noThanksBtn);
        page["locked"] = view->isLockView;
    }
    out["page"] = std::move(page);
    // The gift box is a scene of its own, separate from the reward page above, so either can be
    // reported without the other.
    out["giftBox"] = pageOf<catmerge::QZNoviceTaskView>(ExtendsSceneType::NoviceTask) != nullptr;
    // The default of 0 makes a key that was never stored look the same as a stored 0.
    out["noviceChestHasShown"] = engine::Prefs::current().GetInt(catmerge::SdkGameModule::kNoviceChestKey, 0);
    return out;
}

// ---- christmas ----

Json treeResult() {
    using M = catmerge::QZChristmasTaskModel;
    Json out = Json::object();
    // These four come from static calls on the model class and are reported even when Peek below
    // finds no model.
    out["canShake"] = M::CanShakeTimes();
    out["hasShake"] = M::HasShakeTimes();
    out["level"] = M::level();
    out["currentLevel"] = M::currentLevel();
    const M* model = M::Peek();
    out["isLoading"] = model ? model->isLoading : false;
    // Null means that no configuration is loaded; an empty array means one is loaded but lists no
    // trees.
    Json trees = nullptr;
    if (model && model->Config) {
        trees = Json::array();
        for (const auto& t : model->Config->Trees)
            trees.push_back({{"unlockLevel", t.unlockLevel}, {"video", t.video}});
    }
    out["trees"] = std::move(trees);
    Json page = nullptr;
    if (auto* view = pageOf<catmerge::QZChristmasTaskView>(ExtendsSceneType::ChristmasTask)) {
        page = Json::object();
        page["shown"] = view->TreeCount();
        // The view counts from 0 and the report from 1, so index 0 is shown as tree 1, the same
        // number `tree unlock N` takes.
        page["current"] = view->currentIndex + 1;
        page["unlocked"] = view->unlockIndex + 1;
        page["locked"] = view->isLockView;
        page["reward"] = textOf(view->rewardText);
        page["shakeText"] = textOf(view->shakeText);
        page["shakeBtn"] = shown(view->shakeBtn);
        page["videoBtn"] = shown(view->videoBtn);
        page["nextBtn"] = shown(view->nextBtn);
        page["lastBtn"] = shown(view->lastBtn);
        // The hint's text is reported only while it is visible; a hidden one gives null, even if
        // it still holds an old string.
        const bool tips = view->tipsText && view->tipsText->gameObject().activeInHierarchy();
        page["tips"] = tips ? textOf(view->tipsText) : Json();
        Json toast = Json::object();
        toast["text"] = textOf(view->contentText);
        toast["running"] = view->running;
        page["toast"] = std::move(toast);
        page["strip"] = view->treeContent ? Json(rounded(view->treeContent->transform().localPosition().x)) : Json();
    }
    out["page"] = std::move(page);
    out["box"] = pageOf<catmerge::QZChristmasBoxView>(ExtendsSceneType::ChristmasReward) != nullptr;
    return out;
}

// ---- new lucky wheel ----

Json wheelResult() {
    using catmerge::QZNewWheelModel;
    Json out = Json::object();
    const QZNewWheelModel* model = QZNewWheelModel::Peek();
    out["openTimes"] = model ? model->openTimes : 0;
    out["isDelay"] = model ? model->isDelay : false;
    Json page = nullptr;
    if (auto* view = pageOf<catmerge::QZNewWheelView>(ExtendsSceneType::NewLuckyWheel)) {
        page = Json::object();
        Json slices = Json::array();
        // Empty references are skipped, so the array can be shorter than the view's item list;
        // identify a slice by its id, not by its position.
        for (const auto& ref : view->items) {
            const catmerge::QZNewWheelItem* item = ref.get();
            if (!item) continue;
            slices.push_back({{"id", item->data.id},
                              {"angle", rounded(item->transform().localEulerAngles().z)},
                              {"text", textOf(item->awardText)}});
        }
        page["slices"] = std::move(slices);
        // The angle is where the wheel stands at this moment, while spinTo below is the last
        // spin's recorded target, null until there is one. Comparing them shows how far a spin has
        // come.
        page["angle"] = view->itemParent ? Json(rounded(view->itemParent->transform().localEulerAngles().z)) : Json();
        page["spinTo"] = view->lastSpinAngle ? Json(rounded(*view->lastSpinAngle)) : Json();
        page["freeSpin"] = view->isHideAds;
        // activeSelf looks at the object's own flag and ignores its parents, unlike the
        // activeInHierarchy test in shown().
        page["adTips"] = view->isAdTips && view->isAdTips->activeSelf();
        page["plays"] = view->playTimes;
        page["spinsAllowed"] = view->levelMaxPerRound;
        page["playsText"] = textOf(view->currentText);
        page["lock"] = view->isLockView;
    }
    out["page"] = std::move(page);
    return out;
}

}  // namespace

// The handlers keep a reference to the session, so it must outlive the driver's use of them. Each
// checks its argument count first, then asks the session for the app, and acts only after that.
void addPrizeCommands(Driver& driver, Session& session) {
    driver.add("envelope", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // Called for its check alone: it fails once the app has quit, before any model
                   // or page is read.
                   session.app();
                   return envelopeResult();
               },
               {CommandGroup::Inspect, "the new-user envelope the model holds, its gift page and the glue's shown key",
                "envelope"});
    driver.add("envelope take", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   auto& view = requirePage<catmerge::QZNoviceTaskRewardView>(ExtendsSceneType::NoviceTaskReward);
                   Json out = Json::object();
                   // The tap's result is kept before frames run. After settling, the page may be
                   // gone, so envelopeResult looks it up again instead of using `view`.
                   out["tap"] = tapButton(app, view.withdrawBtn, "withdrawBtn");
                   settleRequests(app);
                   out["envelope"] = envelopeResult();
                   return out;
               },
               {CommandGroup::Test, "tap the envelope page's take button and wait for its requests", "envelope take"});

    driver.add("tree state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return treeResult();
               },
               {CommandGroup::Inspect, "the christmas counters, trees, tree page and gift box", "tree state"});
    driver.add(
        "tree level", "",
        [&session](const Args& a) {
            a.expectCount(0);
            App& app = session.app();
            // Calls the model directly with no page involved, so this works whether or not the
            // tree page is open.
            catmerge::QZChristmasTaskModel::Instance().AddChristmasTaskLevel();
            settleRequests(app);
            return treeResult();
        },
        {CommandGroup::Test, "run the christmas level hook as the developer panel's add-level does", "tree level"});
    driver.add("tree shake", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   auto& view = requirePage<catmerge::QZChristmasTaskView>(ExtendsSceneType::ChristmasTask);
                   // Nothing is settled after the tap, so the report shows the state right after
                   // the press; `tree state` reads it again later.
                   tapButton(app, view.shakeBtn, "shakeBtn");
                   return treeResult();
               },
               {CommandGroup::Test, "tap the tree page's shake button", "tree shake"});
    driver.add("tree unlock", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const std::int64_t n = a.integer(0, "N");
                   auto& view = requirePage<catmerge::QZChristmasTaskView>(ExtendsSceneType::ChristmasTask);
                   // The bounds keep the browsing loops from seeking a tree that isn't there; with
                   // no trees every N is refused. From tree 1 with N = 3, next is tapped at index
                   // 0 and 1 and the loop stops at index 2.
                   if (n < 1 || n > view.TreeCount())
                       a.fail("N is a tree the page shows, 1 to " + std::to_string(view.TreeCount()));
                   // Browse to the tree as the player would, then its unlock button.
                   while (view.currentIndex + 1 < n) tapButton(app, view.nextBtn, "nextBtn");
                   while (view.currentIndex + 1 > n) tapButton(app, view.lastBtn, "lastBtn");
                   // Browsing moves the page, so these frames give it time to come to rest before
                   // the unlock button is pressed.
                   app.engine().runFrames(30);
                   tapButton(app, view.videoBtn, "videoBtn");
                   return treeResult();
               },
               {CommandGroup::Test, "browse to tree N and tap its unlock-by-ad button", "tree unlock 2"});
    driver.add("tree box", "open|close",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const std::string& which = a.text(0, "open|close");
                   // Checked before the page lookup, so a misspelt word is reported as such even
                   // when the box is closed.
                   if (which != "open" && which != "close") a.fail("open or close");
                   auto& box = requirePage<catmerge::QZChristmasBoxView>(ExtendsSceneType::ChristmasReward);
                   if (which == "open")
                       tapButton(app, box.boxBtn, "boxBtn");
                   else
                       tapButton(app, box.noThanksBtn, "noThanksBtn");
                   return treeResult();
               },
               {CommandGroup::Test, "tap the christmas gift box, or its no-thanks control", "tree box open"});

    driver.add(
        "newwheel", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            return wheelResult();
        },
        {CommandGroup::Inspect, "the new lucky wheel: pacing, slices, angle, free spin, plays, lock", "newwheel"});
    driver.add(
        "newwheel delay", "",
        [&session](const Args& a) {
            a.expectCount(0);
            App& app = session.app();
            catmerge::QZNewWheelModel::Instance().ShowDelay(nullptr);
            settleRequests(app);
            Json out = wheelResult();
            // Asks the UI manager directly, while `page` in the same report needs a live object
            // with its view; settling may also have timed out before the wheel appeared.
            out["shown"] = catmerge::SDKUIManager::Instance().IsShow(ExtendsSceneType::NewLuckyWheel);
            return out;
        },
        {CommandGroup::Test, "open the new lucky wheel in pacing mode and wait for its request", "newwheel delay"});
    driver.add("newwheel spin", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   auto& view = requirePage<catmerge::QZNewWheelView>(ExtendsSceneType::NewLuckyWheel);
                   // Returns without waiting for the spin to end. Poll `newwheel` afterwards and
                   // compare angle with spinTo.
                   tapButton(app, view.playBtn, "playBtn");
                   return wheelResult();
               },
               {CommandGroup::Test, "tap the new lucky wheel's play button", "newwheel spin"});
    driver.add("newwheel record", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   auto& view = requirePage<catmerge::QZNewWheelView>(ExtendsSceneType::NewLuckyWheel);
                   Json out = Json::object();
                   out["tap"] = tapButton(app, view.recordBtn, "recordBtn");
                   // The tap's result is already stored, so the wheel report below describes the
                   // state after the requests, not at the press.
                   settleRequests(app);
                   out["wheel"] = wheelResult();
                   return out;
               },
               {CommandGroup::Test, "tap the new lucky wheel's record button", "newwheel record"});
}

}  // namespace app
