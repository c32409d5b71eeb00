// SPDX-License-Identifier: MIT
#include "app/popup_commands.h"

#include <memory>
#include <string>

#include "app/app.h"
#include "app/game_commands.h"
#include "app/ui_commands.h"
#include "engine/engine.h"
#include "engine/gui/controller.h"
#include "engine/gui/controls.h"
#include "engine/gui/glist.h"
#include "engine/gui/loader.h"
#include "engine/gui/text.h"
#include "framework/app/config_mgr.h"
#include "framework/node/utils.h"
#include "framework/state/data_presenter.h"
#include "framework/state/items.h"
#include "framework/ui/ui_layer.h"
#include "game/board/params.h"
#include "game/dialogs/achievement_dialog.h"
#include "game/dialogs/new_people_reward_dialog.h"
#include "game/dialogs/signin_dialog.h"
#include "game/dialogs/synthesis_dragon_dialog.h"
#include "game/main/fly_eff.h"
#include "game/main/main_scene.h"

namespace app {

namespace {

namespace gui = engine::gui;
using catmerge::AchievementDialog;
using catmerge::NewPeopleRewardDialog;
using catmerge::SigninDialog;
using catmerge::SynthesisDragonDialog;

// Time for a queued opening to finish: the queue's 0.01 s timer and the pop-up.
constexpr double kOpenSeconds = 0.5;
// The boss situation shows its panel 0.3 s late, then plays its 0.5 s opening.
constexpr double kAchievementOpenSeconds = 0.9;
// The sign-in panel's closing: its 0.4 s transition at 1.5 times the speed.
constexpr double kSigninCloseSeconds = 0.3;

// What the openers of the dialogs these commands opened have heard.
struct Heard {
    // Counts each close reported to `achievedlg open`, whether or not a score came with it.
    int achievementCloses = 0;
    // The score of the latest close that carried one. A close without a score leaves the earlier
    // value, so read it together with the count.
    int achievementScore = 0;
    int newPeopleCloses = 0;
    int synthesisCloses = 0;
    // Kept by the same rule as the achievement score, but filled by the callback of `synthesis
    // open`.
    int synthesisScore = 0;
};

// Finds the newest open dialog of a type or stops the command with a hint, such as "no sign-in
// panel is open (use `signindlg open`)". The reference is to the live dialog: after a tap that may
// close it, look it up again instead of using it further.
template <class T>
T& require(const char* what, const char* how) {
    T* dlg = newestDialog<T>();
    if (dlg == nullptr) throw CommandError(std::string("no ") + what + " is open (use `" + how + "`)");
    return *dlg;
}

// What the object shows: a text field's text with its variables applied and
// its markup removed; any other object's own text.
std::string shownText(const gui::GObject* obj) {
    // A missing object reads as an empty text, so the state functions can report a half-built
    // dialog without testing each child.
    if (obj == nullptr) return {};
    if (const auto* field = dynamic_cast<const gui::GTextField*>(obj)) return field->displayText();
    return obj->text();
}

// The path may lead through nested children, as in "n5.n15.title". A null component gives an empty
// string, which is why callers pass pointers without a check.
std::string textAt(gui::GComponent* comp, const char* path) {
    return shownText(comp ? comp->getChildByPath(path) : nullptr);
}

// Reads the object's own visible flag; a missing object counts as not shown.
bool shown(const gui::GObject* obj) { return obj != nullptr && obj->visible(); }

// Without a store this is an empty value rather than zeros, so "no data yet" differs from a
// balance of 0.
Json storedMoney() {
    const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    if (store == nullptr) return Json();
    return {{"gold", store->GetGold()}, {"money", store->GetMoney()}};
}

// Stops the command while no main scene is current. `achievedlg push` needs the scene to receive
// its event, and `achievedlg open` asks it where the reward should fly.
catmerge::MainScene& requireMain() {
    catmerge::MainScene* scene = catmerge::MainScene::current();
    if (scene == nullptr) throw CommandError("the main screen is not up (the scene \"Main\" starts after login)");
    return *scene;
}

// ---- the achievement pop-up ----

catmerge::RewardWayData rewardOf(const Args& a) {
    const std::int64_t situation = a.integer(0, "SITUATION");
    // The accepted numbers are used as event type values further down, so this check is what keeps
    // the cast there within the four reward situations.
    if (situation < 16 || situation > 19) a.fail("SITUATION is 16 (boss), 17 (board), 18 (gift egg) or 19 (monster)");
    const std::int64_t type = a.integer(1, "TYPE");
    const double amount = a.number(2, "AMOUNT");
    if (amount < 0 || amount > 1e9) a.fail("AMOUNT must be from 0 to 1e9");
    catmerge::RewardWayData way;
    way.item.type = static_cast<int>(type);
    way.item.amount = static_cast<float>(amount);
    // A reward drawn by the game names its item record; the multiplier is that record's.
    const catmerge::ConfigMgr* tables = catmerge::GNode::config();
    // The record id is filled in when the tables are loaded and know the type; otherwise it keeps
    // its default and the reward still goes out.
    if (const catmerge::ItemConfig* record = tables ? tables->getItemConfByType(way.item.type) : nullptr)
        way.item.iId = record->id;
    way.type = static_cast<catmerge::EventType>(situation);
    return way;
}

// Returns the wheel's cells and also writes "centre" and "selected" straight into the given
// object. Without a list it returns an empty array and adds neither key.
Json wheelJson(AchievementDialog& dlg, Json& out) {
    Json cells = Json::array();
    gui::GList* list = dlg.timesWheel.get();
    if (list == nullptr) return cells;
    for (int c = 0; c < list->numChildren(); ++c) {
        gui::GObject* cell = list->getChildAt(c);
        // A child's place in the list is not its item number, so it has to be translated. Children
        // that stand for no item are left out.
        const int index = list->childIndexToItemIndex(c);
        if (cell == nullptr || index < 0) continue;
        cells.push_back({{"index", index}, {"text", textAt(cell->as<gui::GComponent>(), "title")}});
    }
    if (gui::ScrollPane* pane = list->scrollPane()) {
        const float cellWidth = pane->contentWidth() / AchievementDialog::kWheelCells;
        // The item under the middle of the view: with cells 100 wide, a scroll position of 250 and
        // a view 300 wide, (250 + 150) / 100 gives cell 4. Before the content has a width the
        // answer is -1, which avoids dividing by zero.
        out["centre"] = cellWidth > 0 ? static_cast<int>((pane->posX() + pane->viewWidth() / 2) / cellWidth) : -1;
    }
    out["selected"] = list->selectedIndex();
    return cells;
}

Json achievementState(const Heard& heard) {
    Json out = Json::object();
    // The dialog is looked up here instead of being passed in, so the function also works right
    // after a tap that closed it. The dialog's own keys are then absent, while "closed" and
    // "balances" are still reported.
    AchievementDialog* dlg = newestDialog<AchievementDialog>();
    out["open"] = dlg != nullptr;
    if (dlg != nullptr) {
        out["situation"] = static_cast<int>(dlg->mDialogType);
        out["free"] = dlg->isFree();
        out["item"] = {{"type", dlg->item().type}, {"iId", dlg->item().iId}};
        // Since C++17 the right side of an assignment is evaluated first, so wheelJson adds its
        // own keys before the slot for the cells is looked up. Keep that order in mind when
        // rewriting this line.
        out["cells"] = wheelJson(*dlg, out);
        out["multiplier"] = dlg->multiplier();
        out["decline"] = shown(dlg->m_returnTxt.get());
        out["buttons"] = shown(dlg->claimBtn.get());
        gui::GButton* claim = dlg->claimBtn.get();
        // Both the button and its controller may be missing; the page is then reported as an empty
        // string.
        gui::Controller* adType = claim ? claim->getController("adType") : nullptr;
        out["claimPage"] = adType ? adType->selectedPage() : std::string();
        // "amount" is the text as the player reads it, while "value" below is the dialog's number,
        // so the two can be compared, for instance while the text is changing.
        out["amount"] = shownText(dlg->numtxt.get());
        out["value"] = dlg->amount();
        gui::GComponent* tag = dlg->finalTimesTag.get();
        out["tag"] = {{"shown", shown(tag)}, {"text", textAt(tag, "n12")}};
        out["title"] = textAt(dlg->m_dialogUI.get(), "n5.n15.title");
        out["icon"] = dlg->itemIconLoader ? dlg->itemIconLoader->url() : std::string();
        out["adPending"] = dlg->adPending();
        out["chosen"] = dlg->chosen();
        out["paid"] = dlg->paidAmount();
    }
    if (const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter()) {
        // The values are turned round: a getter that answers true is reported as 0 and one that
        // answers false as 1.
        out["flags"] = {{"firstBossReward", store->GetIsFirstShowBossReward() ? 0 : 1},
                        {"firstQipanReward", store->GetIsFirstShowQiPanReward() ? 0 : 1},
                        {"firstGiftEggReward", store->GetIsFirstShowGiftEggReward() ? 0 : 1}};
    }
    // These counts live outside the dialog, so they still tell of a close after the pop-up is
    // gone.
    out["closed"] = {{"calls", heard.achievementCloses}, {"score", heard.achievementScore}};
    out["balances"] = storedMoney();
    return out;
}

// ---- the newcomer gift ----

Json newPeopleState(const Heard& heard) {
    Json out = Json::object();
    NewPeopleRewardDialog* dlg = newestDialog<NewPeopleRewardDialog>();
    out["open"] = dlg != nullptr;
    if (dlg != nullptr) {
        gui::GComponent* ui = dlg->m_dialogUI.get();
        out["number"] = textAt(ui, "number");
        out["title"] = textAt(ui, "title.title");
        out["subtitle"] = textAt(ui, "subtitle");
        gui::GButton* confirm = dlg->confirmBtn.get();
        // Without a confirm button the text is empty and "touchable" is false, so the entry keeps
        // its shape.
        out["button"] = {{"text", textAt(confirm, "interTitle")}, {"touchable", confirm && confirm->touchable()}};
        out["claimed"] = dlg->claimed();
    }
    const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter();
    // A missing store is reported as not finished. This key, the close count and the balances are
    // there even when the gift is not open.
    out["finished"] = store != nullptr && store->GetNewPeopleRewardFinish();
    out["closes"] = heard.newPeopleCloses;
    out["balances"] = storedMoney();
    return out;
}

// ---- the sign-in panel ----

Json signinState() {
    Json out = Json::object();
    SigninDialog* dlg = newestDialog<SigninDialog>();
    out["open"] = dlg != nullptr;
    if (dlg != nullptr) {
        Json days = Json::array();
        // Days count from 1 because the number is part of the child's name, "day1" and onward. A
        // missing cell still gets an entry, with empty texts and state, so the array keeps one
        // entry per day.
        for (int day = 1; day <= SigninDialog::kDays; ++day) {
            auto* cell =
                dlg->m_dialogUI ? dlg->m_dialogUI->getChildAs<gui::GComponent>("day" + std::to_string(day)) : nullptr;
            gui::Controller* state = cell ? cell->getController("state") : nullptr;
            // The last day's cell holds its amount in the child "n2", the others in "n5". The
            // state is the name of the page its controller has selected.
            days.push_back({{"day", day},
                            {"label", textAt(cell, "n1")},
                            {"amount", textAt(cell, day == SigninDialog::kDays ? "n2" : "n5")},
                            {"state", state ? state->selectedPage() : std::string()}});
        }
        out["days"] = std::move(days);
        gui::GButton* claim = dlg->btnClaim.get();
        // Enabled here means that a button exists and is not greyed, which is a different test
        // from the touchable flag reported for the newcomer gift.
        out["claim"] = {{"text", textAt(claim, "title")}, {"enabled", claim && !claim->grayed()}};
    }
    // The stored sign-in values are read from the store and not from the panel, so they can be
    // checked while the panel is closed.
    if (const catmerge::DataPresenter* store = catmerge::GNode::dataPresenter()) {
        out["stored"] = {{"signedDay", store->GetSignedDay()},
                         {"curSignDay", store->GetCurSignDay()},
                         {"toNextSignDay", store->GetToNextSignDay() ? 1 : 0},
                         {"signedDate", store->GetSignedDate()}};
    }
    // Given beside the stored date so that both can be compared in one answer; it needs neither a
    // panel nor a store.
    out["today"] = catmerge::Utils::CurrentDayTimestamp();
    out["balances"] = storedMoney();
    return out;
}

// ---- the synthesis congratulation ----

Json synthesisState(const Heard& heard) {
    Json out = Json::object();
    SynthesisDragonDialog* dlg = newestDialog<SynthesisDragonDialog>();
    out["open"] = dlg != nullptr;
    if (dlg != nullptr) {
        gui::GLoader* icon = dlg->dragonIcon.get();
        out["skeleton"] = icon ? icon->url() : std::string();
        // The address above tells which skeleton was asked for; this tells whether the loader
        // holds one at the moment.
        out["loaded"] = icon != nullptr && icon->skeleton() != nullptr;
        out["scale"] = icon ? icon->scaleX() : 0.0f;
        // An empty value stands for a missing loader, so it is not mistaken for a loader at 0, 0.
        out["position"] = icon ? Json::array({icon->x(), icon->y()}) : Json();
        gui::GComponent* ui = dlg->m_dialogUI.get();
        out["title"] = textAt(ui, "title.title");
        out["subTitle"] = textAt(ui, "title.subTitle");
        // Reads 0 when there is no UI as well as when it is fully transparent; "open" tells
        // whether there is a dialog at all.
        out["alpha"] = ui ? ui->alpha() : 0.0f;
    }
    out["closed"] = {{"calls", heard.synthesisCloses}, {"score", heard.synthesisScore}};
    return out;
}

}  // namespace

void addPopupCommands(Driver& driver, Session& session) {
    // The records outlive a restart, as the host's view of what the openers heard.
    auto heard = std::make_shared<Heard>();
    // The callback holds its own share of the record, so the record stays alive as long as a
    // dialog can still call back.
    auto recordAchievementClose = [heard](const std::any& result) {
        ++heard->achievementCloses;
        // The pointer form of any_cast gives null for another type instead of throwing, so a close
        // with an unexpected result is counted but leaves the score alone.
        if (const auto* score = std::any_cast<catmerge::NumberParam>(&result)) heard->achievementScore = score->_i;
    };

    driver.add("achievedlg push", "SITUATION TYPE AMOUNT",
               [&session, heard](const Args& a) {
                   a.expectCount(3);
                   App& app = session.app();
                   // Called for its check alone: without a main screen the event would have no
                   // receiver to open the pop-up.
                   requireMain();
                   const catmerge::RewardWayData way = rewardOf(a);
                   // The main screen opens the pop-up in answer to this event, and no callback of
                   // ours goes with it. Closing such a pop-up therefore does not raise the counts
                   // that `achievedlg open` keeps.
                   catmerge::GNode::pushEv(catmerge::EventType::EV_REWARD, std::any(way));
                   app.engine().advance(kAchievementOpenSeconds);
                   Json out = achievementState(*heard);
                   // Tells whether an item flight is on screen, looked up after the clock has been
                   // advanced.
                   out["flight"] = newestDialog<catmerge::ItemFlyEffLayer>() != nullptr;
                   return out;
               },
               {CommandGroup::Dialogs, "send the main screen a reward event that opens the achievement pop-up",
                "achievedlg push 17 1 10"});

    driver.add("achievedlg open", "SITUATION TYPE AMOUNT",
               [&session, heard, recordAchievementClose](const Args& a) {
                   a.expectCount(3);
                   App& app = session.app();
                   catmerge::MainScene& main = requireMain();
                   const catmerge::RewardWayData way = rewardOf(a);
                   // The place the reward flies to depends on the item type and comes from the
                   // main screen. It is handed over by hand because this command opens the pop-up
                   // directly, without the event.
                   const catmerge::MainScene::FlightTarget target = main.flightTarget(way.item.type);
                   catmerge::AchieveDlgParam param;
                   param.item = way.item;
                   param.targetPos = target.pos;
                   param.transform = target.transform;
                   param.type = way.type;
                   // A score of 1 shows that the pop-up hands the opener's score back.
                   param.np._i = 1;
                   param.closeCallfunc = recordAchievementClose;
                   catmerge::GNode::openDialog<AchievementDialog>(param, false, false, "default");
                   app.engine().advance(kAchievementOpenSeconds);
                   return achievementState(*heard);
               },
               {CommandGroup::Dialogs, "open the achievement pop-up for a reward", "achievedlg open 19 2 5"});

    driver.add("achievedlg state", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return achievementState(*heard);
               },
               {CommandGroup::Inspect, "the achievement pop-up and what its opener heard", "achievedlg state"});

    driver.add("achievedlg claim", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   AchievementDialog& dlg = require<AchievementDialog>("achievement pop-up", "achievedlg push");
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, dlg.claimBtn.get(), "the claim button n5.n6");
                   // Read after the tap and by a new lookup, so it shows what the tap led to, even
                   // if the pop-up has closed. The order of these two lines matters.
                   out["state"] = achievementState(*heard);
                   return out;
               },
               {CommandGroup::Play, "tap the achievement pop-up's claim button", "achievedlg claim"});

    driver.add("achievedlg decline", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   AchievementDialog& dlg = require<AchievementDialog>("achievement pop-up", "achievedlg push");
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, dlg.m_returnTxt.get(), "the decline text n5.m_closeTxt");
                   out["state"] = achievementState(*heard);
                   return out;
               },
               {CommandGroup::Play, "tap the achievement pop-up's decline text", "achievedlg decline"});

    driver.add("newpeople open", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   // The opening is queued, so the queue has to be there before openDialog is
                   // called. No main screen is asked for here, unlike in the achievement commands
                   // that open a pop-up.
                   ensureDialogQueue(app);
                   catmerge::CommonParam1 param;
                   // This dialog takes its close callback from a table under the name "closeEv"
                   // rather than from a field. The result is ignored; just the number of closes is
                   // kept.
                   param.funcDic["closeEv"] = [heard](const std::any&) { ++heard->newPeopleCloses; };
                   catmerge::GNode::openDialog<NewPeopleRewardDialog>(param, false, false, "default");
                   app.engine().advance(kOpenSeconds);
                   return newPeopleState(*heard);
               },
               {CommandGroup::Dialogs, "open the newcomer gift", "newpeople open"});

    driver.add("newpeople claim", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   NewPeopleRewardDialog& dlg = require<NewPeopleRewardDialog>("newcomer gift", "newpeople open");
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, dlg.confirmBtn.get(), "the confirm button confirmBtn");
                   out["state"] = newPeopleState(*heard);
                   return out;
               },
               {CommandGroup::Play, "tap the newcomer gift's confirm button", "newpeople claim"});

    driver.add("newpeople state", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return newPeopleState(*heard);
               },
               {CommandGroup::Inspect, "the newcomer gift and its closes", "newpeople state"});

    driver.add("signindlg open", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   ensureDialogQueue(app);
                   // The empty parameter carries no callback, so there is no close count for this
                   // panel and signinState takes no record.
                   catmerge::GNode::openDialog<SigninDialog>(std::any{}, false, false, "default");
                   app.engine().advance(kOpenSeconds);
                   return signinState();
               },
               {CommandGroup::Dialogs, "open the seven-day sign-in panel", "signindlg open"});

    driver.add("signindlg claim", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   SigninDialog& dlg = require<SigninDialog>("sign-in panel", "signindlg open");
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, dlg.btnClaim.get(), "the claim button n15");
                   out["state"] = signinState();
                   return out;
               },
               {CommandGroup::Play, "tap the sign-in panel's claim button", "signindlg claim"});

    driver.add("signindlg adjust", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   SigninDialog& dlg = require<SigninDialog>("sign-in panel", "signindlg open");
                   // The day has to move before the redraw, or the panel would go on showing the
                   // earlier day. Both calls go straight to the dialog, with no tap and without
                   // advancing the clock.
                   dlg.AdjustCurSignDay();
                   dlg.UpdatePanel();
                   return signinState();
               },
               {CommandGroup::Test, "move the sign-in panel to today's day and redraw it", "signindlg adjust"});

    driver.add("signindlg close", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   SigninDialog& dlg = require<SigninDialog>("sign-in panel", "signindlg open");
                   // The close button is fetched by its child name; a panel without its UI passes
                   // a null object on to the tap.
                   gui::GObject* close = dlg.m_dialogUI ? dlg.m_dialogUI->getChild("n4") : nullptr;
                   Json out = Json::object();
                   out["tap"] = tapGuiObject(app, close, "the close button n4");
                   // Lets the closing transition run out before the state is read: 0.4 s at 1.5
                   // times the speed is about 0.27 s, just under the 0.3 s given. Read earlier,
                   // the panel could still be reported as open.
                   app.engine().advance(kSigninCloseSeconds);
                   out["state"] = signinState();
                   return out;
               },
               {CommandGroup::Play, "tap the sign-in panel's close button", "signindlg close"});

    driver.add("signindlg state", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return signinState();
               },
               {CommandGroup::Inspect, "the sign-in panel: days, today and its buttons", "signindlg state"});

    driver.add("synthesis open", "TYPE",
               [&session, heard](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const std::int64_t type = a.integer(0, "TYPE");
                   // The bounds make the later cast to 32 bits lossless. Negative numbers and
                   // numbers without a dragon of their own are let through on purpose, as the
                   // message says.
                   if (type < -1000000 || type > 1000000)
                       a.fail("TYPE must be a small whole number (1 to 4, others blue)");
                   ensureDialogQueue(app);
                   // The parameter type is shared with the achievement pop-up; here just the
                   // dragon type and the callback are set and the rest keeps its defaults.
                   catmerge::AchieveDlgParam param;
                   param.dragonType = static_cast<std::int32_t>(type);
                   param.closeCallfunc = [heard](const std::any& result) {
                       ++heard->synthesisCloses;
                       if (const auto* score = std::any_cast<catmerge::NumberParam>(&result))
                           heard->synthesisScore = score->_i;
                   };
                   catmerge::GNode::openDialog<SynthesisDragonDialog>(param, false, false, "default");
                   // Longer than the queue's 0.01 s timer but far shorter than kOpenSeconds, so
                   // the answer describes the pop-up early in its opening. Later values of the
                   // scale and alpha are read with `synthesis state` once the clock has moved on.
                   app.engine().advance(0.05);
                   return synthesisState(*heard);
               },
               {CommandGroup::Dialogs, "open the synthesis pop-up for a dragon type", "synthesis open 1"});

    driver.add("synthesis state", "",
               [&session, heard](const Args& a) {
                   a.expectCount(0);
                   session.app();
                   return synthesisState(*heard);
               },
               {CommandGroup::Inspect, "the synthesis pop-up and what its opener heard", "synthesis state"});
}

}  // namespace app
