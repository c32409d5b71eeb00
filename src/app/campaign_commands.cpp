// SPDX-License-Identifier: MIT
#include "app/campaign_commands.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/platform.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/web.h"
#include "reward/core/frame_const.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/sdk_view_life_listener.h"
#include "reward_ext/frame/friend_reward_guide.h"
#include "reward_ext/frame/qz_entrance_base.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;

// Wall-clock limit in seconds for the loop in openPage. It matters when a transfer stays in flight
// or the loading overlay stays up, because the idle count then never reaches kSettledFrames.
constexpr double kOpenWaitSeconds = 10;
// Frames without a transfer in flight and without the loading overlay (which a
// model shows while its start request runs) after which a page that answered
// nothing is taken to have settled (its start request refused, say).
constexpr int kSettledFrames = 3;

// A key by member name or by number; a number outside the enumeration is kept
// (the gate refuses it), a name must be a member.
ExtendsSceneType keyOf(const Args& a, std::size_t i) {
    // Names are tried first, then numbers. The used check rejects trailing text: "12x" parses as
    // 12 with used at 2, but the size is 3, so it fails. Empty or out-of-range text makes stoi
    // throw, which ends at the same failure. Since nothing is returned after a.fail, that call
    // must not return.
    const std::string& text = a.text(i, "KEY");
    if (auto key = catmerge::extendsSceneTypeFromName(text)) return *key;
    try {
        std::size_t used = 0;
        int number = std::stoi(text, &used);
        if (used == text.size()) return static_cast<ExtendsSceneType>(number);
    } catch (const std::exception&) {}
    a.fail("no campaign page key '" + text + "' (a member name of ExtendsSceneType, or a number)");
}

// An empty name from toString marks a number outside the enumeration, so members appear as JSON
// strings and other keys as JSON numbers.
Json keyJson(ExtendsSceneType key) {
    std::string_view name = catmerge::toString(key);
    return name.empty() ? Json(static_cast<int>(key)) : Json(std::string(name));
}

// The key as messages name it: its member name, or its number.
std::string keyLabel(ExtendsSceneType key) {
    std::string_view name = catmerge::toString(key);
    return name.empty() ? std::to_string(static_cast<int>(key)) : std::string(name);
}

// What the opener of `campaign open` heard.
class RecordingListener : public catmerge::SDKViewLifeListener {
public:
    std::vector<std::string> events;
    // Only OnShow or a failure ends the wait in openPage; OnOpen, OnHide and OnDestroy are
    // recorded without counting as an answer. Failures are matched by prefix because OnFail
    // appends its error text to the entry.
    bool answered() const {
        for (const auto& e : events)
            if (e == "OnShow" || e.rfind("OnFail", 0) == 0) return true;
        return false;
    }
    void OnShow() override { events.emplace_back("OnShow"); }
    void OnOpen() override { events.emplace_back("OnOpen"); }
    void OnFail(const std::string& error) override { events.push_back("OnFail:" + error); }
    void OnHide() override { events.emplace_back("OnHide"); }
    void OnDestroy() override { events.emplace_back("OnDestroy"); }
};

// With a key, the result holds that key and its "open" flag; without one, it holds a "gates"
// object with an entry per member. The login state is given in both forms, so a closed gate can be
// read alongside it.
Json gateResult(const Args& a) {
    Json out = Json::object();
    out["loggedIn"] = static_cast<bool>(catmerge::FrameConst::loginInfo);
    if (a.size() == 1) {
        ExtendsSceneType key = keyOf(a, 0);
        out["key"] = keyJson(key);
        out["open"] = catmerge::ZOZIVExtends::SceneEntrance(key);
        return out;
    }
    Json gates = Json::object();
    // Relies on the members being numbered from 0 up to the count without gaps, each with its own
    // name, as the names become the object's keys.
    for (int i = 0; i < catmerge::kExtendsSceneTypeCount; ++i) {
        auto key = static_cast<ExtendsSceneType>(i);
        gates[std::string(catmerge::toString(key))] = catmerge::ZOZIVExtends::SceneEntrance(key);
    }
    out["gates"] = std::move(gates);
    return out;
}

Json openPage(Session& session, const Args& a) {
    App& app = session.app();
    ExtendsSceneType key = keyOf(a, 0);
    if (!catmerge::ZOZIVExtends::HasPage(key))
        throw CommandError("no page model for " + keyLabel(key) + ": that page is not part of this build");
    // The command keeps its own reference, so the recorded events can still be read after the page
    // is done with the listener.
    auto listener = std::make_shared<RecordingListener>();
    catmerge::ZOZIVExtends::ShowPage(key, listener);
    auto& web = app.web();
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    int idle = 0;
    // The loop ends on an answer, on enough quiet frames in a row, or on the time limit. The last
    // two are not errors: the result then simply lists whatever events arrived, perhaps none.
    while (!listener->answered() && idle < kSettledFrames &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kOpenWaitSeconds) {
        // Waits only while a transfer is in flight; otherwise frames run back to back. Each tick
        // advances the engine by a fixed 1/60 second, however long the wait took.
        if (web.inFlight() > 0) web.waitForActivity(5);
        app.engine().tick(1.0f / 60);
        ++frames;
        // Read after the tick, since a tick can start a transfer or change the overlay. Any busy
        // frame resets the count: quiet, quiet, busy, quiet gives idle values of 1, 2, 0, 1, so
        // the loop goes on.
        const bool busy = web.inFlight() > 0 || catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
        idle = busy ? 0 : idle + 1;
    }
    Json out = Json::object();
    out["key"] = keyJson(key);
    // Asked of the UI manager rather than derived from the events, so the two can be compared.
    out["shown"] = catmerge::SDKUIManager::Instance().IsShow(key);
    out["events"] = listener->events;
    out["frames"] = frames;
    return out;
}

Json closePage(Session& session, const Args& a) {
    App& app = session.app();
    ExtendsSceneType key = keyOf(a, 0);
    engine::GameObject* page = catmerge::SDKUIManager::Instance().GetExtendsView(key);
    // A page that is absent and a page object without a QZExtendsView component both leave view
    // null and give the same "not open" error.
    auto* view = page ? page->GetComponent<catmerge::QZExtendsView>() : nullptr;
    if (view == nullptr) throw CommandError(keyLabel(key) + " is not open");
    if (view->isLockView) throw CommandError(keyLabel(key) + " is locked: its close does nothing now");
    view->Destroy();
    // One frame runs between Destroy and the lookup below, so that removal work done during a
    // frame has happened by the time "closed" is computed.
    app.engine().runFrames(1);
    Json out = Json::object();
    out["key"] = keyJson(key);
    out["closed"] = catmerge::SDKUIManager::Instance().GetExtendsView(key) == nullptr;
    return out;
}

// Icons already being destroyed are left out. The collected pointers do not own their icons, so no
// frame may run between collecting and reading them.
void collectEntrances(engine::GameObject& object, std::vector<catmerge::QZEntranceBase*>& out) {
    for (auto* icon : object.GetComponentsInChildren<catmerge::QZEntranceBase>(true))
        if (!icon->isDestroying()) out.push_back(icon);
}

Json entrancesResult(Session& session) {
    App& app = session.app();
    std::vector<catmerge::QZEntranceBase*> icons;
    // Walks every root object of every loaded scene. A root that is being destroyed is skipped
    // together with its whole subtree.
    for (engine::Scene* scene : app.engine().loadedScenes())
        for (const auto& root : scene->rootObjects())
            if (!root->isDestroying()) collectEntrances(*root, icons);
    Json list = Json::array();
    for (auto* icon : icons) {
        Json e = Json::object();
        e["key"] = keyJson(icon->EntranceKey());
        e["name"] = icon->gameObject().name();
        e["shown"] = icon->gameObject().activeInHierarchy();
        e["badge"] = icon->BadgeShown();
        e["glow"] = icon->GlowOn();
        // The mark is an integer preference under a key derived from the icon's game object; only
        // the value 1 counts as followed.
        e["guideFollowed"] =
            engine::Prefs::current().GetInt(catmerge::FriendRewardGuide::KeyOf(icon->gameObject())) == 1;
        list.push_back(std::move(e));
    }
    // Stays null when there is no live guide. A live guide without a target still yields an
    // object, with a null "entrance".
    Json guide = nullptr;
    if (auto* live = catmerge::FriendRewardGuide::Instance()) {
        guide = Json::object();
        engine::GameObject* target = live->friendRebateEntrance.get();
        guide["entrance"] = target ? Json(target->name()) : Json();
        engine::GameObject* hand = live->guideHand.get();
        guide["hand"] = hand != nullptr && hand->activeInHierarchy();
    }
    Json out = Json::object();
    out["entrances"] = std::move(list);
    out["guide"] = std::move(guide);
    return out;
}

Json backendCampaign(Session& session) {
    auto* platform = session.app().config().platform.get();
    // Either a null platform or a platform without a back end stops the command here, before the
    // login is looked at.
    if (!platform || !platform->backend())
        throw CommandError("the back end does not run in this process; read it where it runs");
    const auto& login = catmerge::FrameConst::loginInfo;
    if (!login) throw CommandError("no login yet: the account is the logged-in player's");
    // The rows come back as a result object: its error becomes the command's error, and its value
    // is moved out on success.
    auto rows = platform->backend()->campaignRows(login->accountDto.userId);
    if (!rows) throw CommandError(rows.error().message);
    return std::move(rows).value();
}

}  // namespace

// The handlers capture session by reference, so it must outlive every use of the commands
// registered here.
void addCampaignCommands(Driver& driver, Session& session) {
    driver.add(
        "campaign gate", "[KEY]",
        [&session](const Args& a) {
            a.expectCount(0, 1);
            // Called for its effect alone; gateResult takes no App and reads static state instead.
            session.app();
            return gateResult(a);
        },
        {CommandGroup::Inspect, "whether each campaign page's entrance is open now", "campaign gate PointsMall"});
    driver.add("campaign open", "KEY",
               [&session](const Args& a) {
                   a.expectCount(1);
                   return openPage(session, a);
               },
               {CommandGroup::Test, "open a campaign page through its page model and report what it heard",
                "campaign open PointsMall"});
    driver.add(
        "campaign close", "KEY",
        [&session](const Args& a) {
            a.expectCount(1);
            return closePage(session, a);
        },
        {CommandGroup::Test, "close an open campaign page as its close control would", "campaign close PointsMall"});
    driver.add(
        "campaign entrances", "",
        [&session](const Args& a) {
            a.expectCount(0);
            return entrancesResult(session);
        },
        {CommandGroup::Inspect, "the entrance icons on the main screen and the open guide hand", "campaign entrances"});
    driver.add(
        "backend campaign", "",
        [&session](const Args& a) {
            a.expectCount(0);
            return backendCampaign(session);
        },
        {CommandGroup::Inspect, "the rows the back end's campaign services keep for the player", "backend campaign"});
}

}  // namespace app
