// SPDX-License-Identifier: MIT
#include "app/invitation_commands.h"

#include <string>

#include "app/platform.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "reward/core/frame_const.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/friends/friend_guides.h"
#include "reward_ext/friends/friend_rebate.h"
#include "reward_ext/friends/invitation_kit.h"
#include "reward_ext/friends/invite_task.h"
#include "reward_ext/friends/old_invited.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;

// An unset reference reads as an empty string, so in the reports below a missing text and a blank
// one look the same.
std::string textOf(const engine::Ref<engine::ugui::Text>& text) { return text ? text->text() : std::string(); }
// Tests activeInHierarchy, so an object under a switched-off parent counts as not shown even when
// its own flag is on. Null counts as not shown too.
bool shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }
bool shownText(const engine::Ref<engine::ugui::Text>& text) { return text && shown(&text->gameObject()); }

// A missing button becomes JSON null, which a script can tell apart from one that exists but is
// hidden. `shown` and `pressable` are independent: a hidden button can still report `pressable`
// true, while press() below demands both.
Json buttonJson(const engine::Ref<engine::ugui::Button>& button) {
    if (!button) return nullptr;
    Json out = Json::object();
    out["shown"] = shown(&button->gameObject());
    out["pressable"] = button->IsInteractable();
    out["outline"] = catmerge::outlineHex(button.get());
    return out;
}

// Presses only after three checks in order: the button exists, it is shown, it is interactable.
// Each failure throws its own CommandError naming the button, so a script learns which condition
// stopped the tap and nothing has been pressed by then.
void press(const engine::Ref<engine::ugui::Button>& button, const std::string& name) {
    engine::ugui::Button* b = button.get();
    if (!b) throw CommandError("the page has no " + name);
    if (!shown(&b->gameObject())) throw CommandError(name + " is not shown");
    if (!b->IsInteractable()) throw CommandError(name + " takes no taps");
    b->Press();
}

// Fetches the page object by its key and then the view component on it. A page that is not there
// and a page without that component end in the same error, with `hint` giving the command that
// opens it. The result is never null, so callers use it unchecked. It is looked up again for each
// command and should not be kept, since the page may close in between.
template <class View>
View* liveView(ExtendsSceneType key, const char* hint) {
    engine::GameObject* page = catmerge::SDKUIManager::Instance().GetExtendsView(key);
    View* view = page ? page->GetComponent<View>() : nullptr;
    if (!view) throw CommandError(std::string("the page is not open (") + hint + ")");
    return view;
}

// Builds one object per row, and each child name serves both as the child to look up and as the
// JSON key: {"Id", "Number"} yields {"Id": ..., "Number": ...}. Renaming a child in this list
// therefore also changes what scripts read. The rows are dereferenced unchecked, so the list must
// hold no null.
Json rowTexts(const std::vector<engine::GameObject*>& rows, std::initializer_list<const char*> children) {
    Json list = Json::array();
    for (engine::GameObject* row : rows) {
        Json r = Json::object();
        for (const char* child : children) r[child] = catmerge::childText(*row, child);
        list.push_back(std::move(r));
    }
    return list;
}

// Mixes the texts the page displays with the values in the view's fields, so a script can compare
// what the player sees with what the page holds. Throws through liveView when the page is not
// open.
Json rebateState() {
    auto* v = liveView<catmerge::QZFriendRebateView>(ExtendsSceneType::FriendRebate, "campaign open FriendRebate");
    Json out = Json::object();
    out["balance"] = textOf(v->DiamondTxt);
    out["myId"] = textOf(v->MyIDTxt);
    out["adCoin"] = textOf(v->RewardTxt);
    out["inviteCoin"] = textOf(v->FriendRewardTxt);
    out["adCoinTake"] = v->info.adCoinTake;
    out["inviteCoinTake"] = v->info.inviteCoinTake;
    out["friendCount"] = textOf(v->FriendCountTxt);
    out["yesterday"] = textOf(v->InvitationCountTxt);
    out["countdown"] = textOf(v->CountDown);
    // The countdown text is reported even while its label is hidden; this flag says whether the
    // player can see it.
    out["countdownShown"] = shownText(v->CountDown);
    out["todayShown"] = shownText(v->TodayTxt);
    out["timeLeft"] = v->timeLeft;
    out["isLoading"] = v->isLoading;
    out["adBtn"] = buttonJson(v->AdBtn);
    out["friendBtn"] = buttonJson(v->FriendBtn);
    out["friends"] = rowTexts(v->FriendRows(), {"Id", "Number", "CountTxt"});
    out["friendsPage"] = v->friendsPage;
    out["hasNextPage"] = v->hasNextPage;
    out["guide"] = catmerge::QZGuideView_FriendRebate::Live() != nullptr;
    return out;
}

// Reads the rank rows from their child objects instead of from a model, so the report reflects
// what each row was actually set up to display.
Json rankState() {
    auto* v = liveView<catmerge::QZFriendRebateRankView>(ExtendsSceneType::FriendRebateRank, "rebate rank open");
    Json rows = Json::array();
    for (engine::GameObject* row : v->Rows()) {
        Json r = Json::object();
        r["name"] = row->name();
        // 0 stands for no trophy. The children Trophy1 to Trophy3 are tested by their own active
        // flag: with only Trophy2 on the result is 2, and if several were on the highest would
        // win.
        int trophy = 0;
        for (int t = 1; t <= 3; ++t) {
            engine::Transform* child = row->transform().find("Trophy" + std::to_string(t));
            if (child && child->gameObject().activeSelf()) trophy = t;
        }
        r["trophy"] = trophy;
        engine::Transform* index = row->transform().find("Index");
        // Null when the row has no Index child or that child is switched off, so a leftover text
        // in a disabled label is not reported as a rank.
        r["index"] = index && index->gameObject().activeSelf() ? Json(catmerge::childText(*row, "Index")) : Json();
        r["userId"] = catmerge::childText(*row, "UseId");
        r["ads"] = catmerge::childText(*row, "AdsCount");
        rows.push_back(std::move(r));
    }
    Json out = Json::object();
    // The count must be taken before `rows` is moved into the result below; afterwards its size
    // could no longer be relied on.
    out["count"] = rows.size();
    out["pageIndex"] = v->pageIndex;
    // The normalized position falls to 0 at the bottom of the list, so a value under kBottom
    // counts as being there. Without a scroll rect this is false.
    out["atBottom"] = v->scroll && v->scroll->verticalNormalizedPosition() < catmerge::QZScrollRectControl::kBottom;
    out["rows"] = std::move(rows);
    return out;
}

// The page's paging fields go out with the rows, so a script can tell from `hasNextPage` whether
// `rebate records more` has anything left to ask for.
Json recordState() {
    auto* v = liveView<catmerge::QZFriendRebateRecordView>(ExtendsSceneType::FriendRebateRecord, "rebate records open");
    Json out = Json::object();
    out["rows"] = rowTexts(v->Rows(), {"Time", "Count", "Type"});
    out["friendsPage"] = v->friendsPage;
    out["hasNextPage"] = v->hasNextPage;
    return out;
}

// Walks the root objects of each loaded scene and returns the first icon found. The `true`
// argument includes inactive objects, so a hidden icon is still found and reported with `shown`
// false. Null when no engine is current or no scene holds the icon.
catmerge::QZOldInvitedEntrance* oldIcon() {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    for (engine::Scene* scene : e->loadedScenes())
        for (const auto& root : scene->rootObjects())
            if (auto* icon = root->GetComponentInChildren<catmerge::QZOldInvitedEntrance>(true)) return icon;
    return nullptr;
}

// Unlike the other page reports this one does not throw when the page is closed, because the icon
// and the model flags exist without it. It then returns early with `open` false, and the page's
// own keys are absent, so scripts should check `open` before reading `amount` or `friends`.
Json oldInvitedState() {
    Json out = Json::object();
    catmerge::QZOldInvitedEntrance* icon = oldIcon();
    out["icon"] =
        icon ? Json{{"shown", shown(&icon->gameObject())}, {"glow", icon->GlowOn()}, {"badge", icon->BadgeShown()}}
             : Json();
    out["hasShown"] = catmerge::QZOldInvitedModel::HasShown();
    out["isShowPage"] = catmerge::QZOldInvitedModel::Instance().isShowPage;
    catmerge::QZOldInvitedView* v = catmerge::QZOldInvitedView::Live();
    out["open"] = v != nullptr;
    if (!v) return out;
    out["amount"] = v->info.amount;
    out["minAmount"] = v->info.minAmount;
    out["amountText"] = textOf(v->FriendRewardTxt);
    out["single"] = textOf(v->InvitationSingleRewardTxt);
    out["rewarded"] = textOf(v->InvitationCountTxt);
    out["invited"] = textOf(v->FriendCountTxt);
    out["claimBtn"] = buttonJson(v->FriendBtn);
    out["friends"] = rowTexts(v->FriendRows(), {"Id", "Number"});
    out["guide"] = catmerge::QZGuideView_OldInvited::Live() != nullptr;
    return out;
}

// Reports the invite task's figures from `info` together with the widgets that show them. Throws
// when the page is not open.
Json inviteState() {
    auto* v = liveView<catmerge::QZInviteTaskView>(ExtendsSceneType::InviteTask, "campaign open InviteTask");
    Json out = Json::object();
    out["target"] = v->info.inviteTarget;
    out["completed"] = v->info.inviteCompleted;
    out["taked"] = v->info.taked;
    out["canTakeNum"] = v->info.canTakeNum;
    out["p"] = v->progress;
    // The bar's real fill is given beside the computed progress `p`, so the two can be compared.
    // It reads 0 when the page has no slider.
    out["fill"] = v->slider ? v->slider->fillAmount() : 0.0f;
    out["canWithdraw"] = v->isCanWithDraw;
    out["targetText"] = textOf(v->inviteTargetText);
    out["reward"] = textOf(v->inviteReward);
    out["creditCard"] = v->creditCardBtn && shown(&v->creditCardBtn->gameObject());
    Json friends = Json::array();
    for (const auto& f : v->inviteds) {
        Json games = Json::array();
        // A friend without a games list gets an empty array, the same as one whose list is empty,
        // so scripts can always iterate `games`.
        if (f.games)
            for (const auto& g : *f.games)
                games.push_back({{"title", g.title}, {"currentLevel", g.currentLevel}, {"levels", g.levels}});
        friends.push_back({{"userId", f.userId}, {"games", std::move(games)}});
    }
    out["friends"] = std::move(friends);
    out["invitePage"] = v->invitePage;
    out["hasNextPage"] = v->hasNextPage;
    return out;
}

// Hands out the back end living inside this process, for commands that change or read its data
// directly. Throws when there is no platform or the platform holds no back end. The reference
// belongs to the platform and is meant for use within the one command.
backend::Backend& requireBackend(Session& session) {
    auto* platform = session.app().config().platform.get();
    if (!platform || !platform->backend())
        throw CommandError("the back end does not run in this process; read it where it runs");
    return *platform->backend();
}

// The device id of the current login is the key under which the friend commands address the player
// in the back end. It exists only after login, hence the error instead of an empty id.
std::string playerDevice() {
    const auto& login = catmerge::FrameConst::loginInfo;
    if (!login) throw CommandError("no login yet: the friends are the logged-in player's");
    return login->accountDto.deviceId;
}

}  // namespace

// Each handler captures `session` by reference, so the session must outlive the driver's use of
// these commands. Pages are looked up inside the handlers, not here, so registration works before
// any page or app exists. The commands that press or page do not wait for the outcome: none of
// them runs frames, so a script has to let time pass before it reads the result.
void addInvitationCommands(Driver& driver, Session& session) {
    driver.add("rebate", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // The returned app is not used here; the call stands before the page lookup so
                   // that the session has supplied its app before the UI singletons are read. The
                   // other page commands do the same.
                   session.app();
                   return rebateState();
               },
               {CommandGroup::Inspect, "the friend-rebate page: amounts, claims, countdown, friends", "rebate"});
    driver.add(
        "rebate claim", "ad|invite",
        [&session](const Args& a) {
            a.expectCount(1);
            session.app();
            auto* v =
                liveView<catmerge::QZFriendRebateView>(ExtendsSceneType::FriendRebate, "campaign open FriendRebate");
            // The page was looked up first, so a wrong KIND typed while the page is closed reports
            // the closed page, not the bad word.
            const std::string& kind = a.text(0, "KIND");
            if (kind == "ad")
                press(v->AdBtn, "AdBtn");
            else if (kind == "invite")
                press(v->FriendBtn, "FriendBtn");
            else
                a.fail("KIND is ad or invite");
            return Json{{"claimed", kind}};
        },
        {CommandGroup::Test, "tap a friend-rebate claim button (friends' ads or friends invited)", "rebate claim ad"});
    // One command with three modes that need different pages: `open` taps a button on the rebate
    // page and returns at once, while `bottom` and the bare form need the rank page itself. After
    // `open`, a second call is needed to read the rows.
    driver.add("rebate rank", "[open|bottom]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   session.app();
                   const std::string how = a.size() ? a.text(0, "HOW") : "";
                   if (how == "open") {
                       auto* v = liveView<catmerge::QZFriendRebateView>(ExtendsSceneType::FriendRebate,
                                                                        "campaign open FriendRebate");
                       press(v->RankBtn, "RankBtn");
                       return Json{{"opening", true}};
                   }
                   if (how == "bottom") {
                       auto* v = liveView<catmerge::QZFriendRebateRankView>(ExtendsSceneType::FriendRebateRank,
                                                                            "rebate rank open");
                       // 0 is the bottom of the list. The code then falls through to the report,
                       // which shows the rows present right now; rows that a scroll brings in
                       // later need another `rebate rank`.
                       if (auto* scroll = v->scroll.get()) scroll->setVerticalNormalizedPosition(0);
                   } else if (!how.empty()) {
                       a.fail("rebate rank takes open, bottom or nothing");
                   }
                   return rankState();
               },
               {CommandGroup::Test, "the leaderboard's rows; open taps the rank button, bottom scrolls the list down",
                "rebate rank bottom"});
    driver.add("rebate records", "[open|more]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   session.app();
                   const std::string how = a.size() ? a.text(0, "HOW") : "";
                   if (how == "open") {
                       auto* v = liveView<catmerge::QZFriendRebateView>(ExtendsSceneType::FriendRebate,
                                                                        "campaign open FriendRebate");
                       press(v->RecordBtn, "RecordBtn");
                       return Json{{"opening", true}};
                   }
                   if (how == "more") {
                       // Calls the view's paging method directly instead of moving the scroll
                       // rect. The report below is taken immediately, so records that arrive in a
                       // later frame are seen only by a later `rebate records`.
                       liveView<catmerge::QZFriendRebateRecordView>(ExtendsSceneType::FriendRebateRecord,
                                                                    "rebate records open")
                           ->SetNextPage();
                   } else if (!how.empty()) {
                       a.fail("rebate records takes open, more or nothing");
                   }
                   return recordState();
               },
               {CommandGroup::Test, "the coin record's rows; open taps the record button, more asks the next page",
                "rebate records open"});
    driver.add(
        "rebate invite", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            press(liveView<catmerge::QZFriendRebateView>(ExtendsSceneType::FriendRebate, "campaign open FriendRebate")
                      ->InvitedBtn,
                  "InvitedBtn");
            // Says only that the button took the tap, not that anything was shared.
            return Json{{"invited", true}};
        },
        {CommandGroup::Test, "tap the friend-rebate invite button (the platform's share sheet)", "rebate invite"});
    driver.add("rebate more", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   liveView<catmerge::QZFriendRebateView>(ExtendsSceneType::FriendRebate, "campaign open FriendRebate")
                       ->SetNextPage();
                   return rebateState();
               },
               {CommandGroup::Test, "the friends list scrolled to its bottom (asks the next page)", "rebate more"});

    driver.add(
        "oldinvited", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            return oldInvitedState();
        },
        {CommandGroup::Inspect, "the old-invited icon and page: glow, badge, balance, minimum, friends", "oldinvited"});
    driver.add("oldinvited withdraw", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   catmerge::QZOldInvitedView* v = catmerge::QZOldInvitedView::Live();
                   // This view is found through its own Live() and not through liveView, so the
                   // closed page has to be turned into an error here.
                   if (!v) throw CommandError("the page is not open (campaign open OldInvited)");
                   press(v->FriendBtn, "FriendBtn");
                   // The amount is the one the page holds after the tap. It is not a confirmation,
                   // as the command does not wait for the cash-out to finish.
                   return Json{{"withdrawing", v->info.amount}};
               },
               {CommandGroup::Test, "tap the old-invited cash-out button", "oldinvited withdraw"});

    driver.add("invite", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return inviteState();
               },
               {CommandGroup::Inspect, "the invite-task page: target, completed, progress p, friends", "invite"});
    driver.add(
        "invite withdraw", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            auto* v = liveView<catmerge::QZInviteTaskView>(ExtendsSceneType::InviteTask, "campaign open InviteTask");
            // Read before the tap, so the answer reflects the state the tap met even if the press
            // changes the flag. The button can accept a tap while this is false, and `opened`
            // false tells the script that such a tap had nothing to open.
            const bool could = v->isCanWithDraw;
            press(v->withdraw, "withdraw");
            return Json{{"opened", could}};
        },
        {CommandGroup::Test, "tap the invite-task withdraw button (ignored below one target)", "invite withdraw"});
    driver.add("invite more", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   liveView<catmerge::QZInviteTaskView>(ExtendsSceneType::InviteTask, "campaign open InviteTask")
                       ->SetNextPage();
                   return inviteState();
               },
               {CommandGroup::Test, "the invite list scrolled to its bottom (asks the next page)", "invite more"});

    driver.add("backend friend", "add [ADS]",
               [&session](const Args& a) {
                   a.expectCount(1, 2);
                   if (a.text(0, "add") != "add") a.fail("backend friend takes add [ADS]");
                   const std::int64_t ads = a.size() == 2 ? a.integer(1, "ADS") : 0;
                   // Both ends are allowed, so 0 and 100000 pass and 100001 is refused. The bound
                   // also keeps the narrowing to int below lossless.
                   if (ads < 0 || ads > 100000) a.fail("ADS is from 0 to 100000");
                   auto made = requireBackend(session).addFriend(playerDevice(), static_cast<int>(ads));
                   // The back end reports failure in its result instead of throwing, so the error
                   // must be converted before value() is taken.
                   if (!made) throw CommandError(made.error().message);
                   return std::move(made).value();
               },
               {CommandGroup::Test, "a new account invited by the player, with ADS ad settles today",
                "backend friend add 12"});
    driver.add("backend friends", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // Asks the back end directly, so no invitation page has to be open, only a
                   // login and a back end in this process.
                   auto state = requireBackend(session).friends(playerDevice());
                   if (!state) throw CommandError(state.error().message);
                   return std::move(state).value();
               },
               {CommandGroup::Inspect, "the player's invited friends, claims and invitation balances in the back end",
                "backend friends"});
}

}  // namespace app
