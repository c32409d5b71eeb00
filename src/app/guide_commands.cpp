// SPDX-License-Identifier: MIT
#include "app/guide_commands.h"

#include "engine/prefs.h"
#include "framework/app/player.h"
#include "framework/node/glayout.h"
#include "framework/state/data_presenter.h"
#include "game/guide/guide.h"
#include "game/guide/new_people_guide.h"
#include "platform/glue/sdk_game_module.h"
#include "reward/view/scene_common_type.h"
#include "reward/view/sdk_ui_manager.h"

namespace app {

namespace {

// Registers the script commands that report the tutorial's and the reward layer's live state as
// JSON, plus one that shows or destroys a reward view by name. Each handler checks its argument
// count and calls session.app() before it reads the game's singletons, then builds a fresh
// snapshot. Scene components are reached from the player through its current scene, and the lookup
// gives null when the player or the scene is missing. Many keys are simply absent when the object
// behind them does not exist, so a script has to allow for that.
template <class T>
T* onCurrentScene() {
    catmerge::Player* root = catmerge::Player::getInstance();
    catmerge::GScene* scene = root ? root->CurScene.get() : nullptr;
    return scene ? scene->gameObject().GetComponentInChildren<T>() : nullptr;
}

Json rectJson(const engine::Rect& r) {
    Json out = Json::object();
    out["x"] = r.x;
    out["y"] = r.y;
    out["w"] = r.width;
    out["h"] = r.height;
    return out;
}

Json guideState() {
    Json out = Json::object();
    catmerge::Player* root = catmerge::Player::getInstance();
    catmerge::DataPresenter* store = root ? root->DataPstr.get() : nullptr;
    // Without a data presenter the step comes from the stored preference, or 0 when that was never
    // written, so the command still answers before the player exists.
    out["step"] = store ? store->GetGuideStep() : engine::Prefs::current().GetInt("guideStep", 0);
    out["open"] = catmerge::Guide::IsOpenGuide();
    out["openCount"] = catmerge::Guide::openGuideCount;
    out["atNewGuide"] = catmerge::Guide::IsAtNewGuide();
    if (catmerge::NewPeopleGuide* tutorial = onCurrentScene<catmerge::NewPeopleGuide>()) {
        out["queued"] = tutorial->startupTasks.size();
        Json seats = Json::array();
        for (int id : tutorial->rewardSeats()) seats.push_back(id);
        out["rewardSeats"] = std::move(seats);
    }
    catmerge::Guide* g = catmerge::Guide::Current();
    // The keys below describe the current guide. With none, they are absent from the answer rather
    // than null.
    if (g == nullptr) return out;
    const catmerge::GuideParam& p = g->currentParam();
    out["effType"] = p.effType;
    out["tipKey"] = p.guideTipKey ? Json(*p.guideTipKey) : Json(nullptr);
    if (engine::gui::GGraph* hole = g->mask2.get()) out["hole"] = rectJson(hole->globalBounds());
    if (engine::gui::GComponent* finger = g->finger.get()) out["finger"] = rectJson(finger->globalBounds());
    engine::gui::GComponent* tip = g->tipCom.get();
    // Written whenever there is a current guide, while the frame and the text follow only for a
    // visible tip, so text left in a hidden tip is not reported.
    out["tipVisible"] = tip != nullptr && tip->visible();
    if (tip != nullptr && tip->visible()) {
        out["tipFrame"] = rectJson(tip->globalBounds());
        if (engine::gui::GTextField* text = g->tips.get()) out["tip"] = text->text();
    }
    return out;
}

Json sdkState() {
    Json out = Json::object();
    out["sdkDialogNum"] = catmerge::Player::sdkDialogNum;
    out["mirrorRequests"] = catmerge::SDKUIManager::Instance().mirrorRequests();
    catmerge::Player* root = catmerge::Player::getInstance();
    // The three counters live in the data presenter, so they are left out when there is none.
    if (catmerge::DataPresenter* store = root ? root->DataPstr.get() : nullptr) {
        out["combineCatCount"] = store->GetCombineCatCount();
        out["mainBuyCatCount"] = store->GetMainBuyCatCount();
        out["guideSdkBonusPool"] = store->GetGuideSdkBonusPool();
    }
    if (catmerge::SdkGameModule* glue = onCurrentScene<catmerge::SdkGameModule>()) {
        Json list = Json::array();
        for (const auto& m : glue->milestones) list.push_back(m);
        out["milestones"] = std::move(list);
    }
    return out;
}

// Tries each enum value from 0 up to the count and compares its printed name exactly, case
// included. This needs the enum to be contiguous from 0, and relies on fail() not returning, since
// no value is returned after it.
catmerge::SceneCommonType commonViewByName(const Args& a, const std::string& name) {
    for (int i = 0; i < catmerge::kSceneCommonTypeCount; ++i) {
        auto type = static_cast<catmerge::SceneCommonType>(i);
        if (catmerge::toString(type) == name) return type;
    }
    a.fail("no reward view named '" + name + "'");
}

}  // namespace

void addGuideCommands(Driver& driver, Session& session) {
    driver.add("guide", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return guideState();
               },
               {CommandGroup::Inspect, "the tutorial: step, overlay, hole and tip", "guide"});
    driver.add("sdk", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return sdkState();
               },
               {CommandGroup::Inspect, "the reward dialogs and milestones", "sdk"});
    // A reward view of the common key space, shown or destroyed as the reward
    // layer would; its mirror dialog shows in `sdk`.
    driver.add("sdk view", "show|destroy NAME",
               [&session](const Args& a) {
                   a.expectCount(2);
                   session.app();
                   const std::string& verb = a.text(0, "show|destroy");
                   // The name is resolved before the verb is checked, so when both are wrong the
                   // error is about the name.
                   const catmerge::SceneCommonType type = commonViewByName(a, a.text(1, "NAME"));
                   auto& views = catmerge::SDKUIManager::Instance();
                   if (verb == "show") {
                       if (views.ShowView(type, nullptr) == nullptr)
                           throw CommandError("the view could not be made (see log)");
                   } else if (verb == "destroy") {
                       // No result is checked here; the state returned below is how a script sees
                       // the effect.
                       views.DestroyView(type);
                   } else {
                       a.fail("the first argument is show or destroy");
                   }
                   return sdkState();
               },
               {CommandGroup::Test, "show or destroy a reward view by name", "sdk view show RateView"});
}

}  // namespace app
