// SPDX-License-Identifier: MIT
#include "app/welfare_commands.h"

#include <chrono>
#include <string>
#include <type_traits>

#include "app/platform.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "engine/web.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/daily_task/daily_task_model.h"
#include "reward_ext/daily_task/daily_task_views.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_models.h"
#include "reward_ext/newcomer_welfare/newcomer_welfare_views.h"
#include "reward_ext/newcomer_welfare/qz_newcomer_welfare_entrance.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;

// Lets scripts read and press the newcomer welfare and daily-task pages and set the clock of a
// back end running in this process. The pressing commands find a row or button and press the
// component directly, not through the input router as the offer wall's commands do. They then run
// frames with settle and return the page's state read anew. References to rows are used before
// settle, as its frames may rebuild the page. The clock commands go to the Platform instead and
// run no frames here.
constexpr double kSettleSeconds = 10;
// Quiet frames in a row needed to call the page settled; a busy one starts the count again.
constexpr int kQuietFrames = 3;

// Runs frames until no web transfer has been in flight and the loading
// overlay has been down for a few frames (at most 10 s of wall time).
void settle(Session& session) {
    App& app = session.app();
    auto& web = app.web();
    // Real time on a monotonic clock, not engine time. When it runs out settle simply returns, and
    // the caller reports the state reached so far.
    const auto start = std::chrono::steady_clock::now();
    int quiet = 0;
    while (quiet < kQuietFrames &&
           std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kSettleSeconds) {
        // Waiting on the network makes sense only with a transfer open; without one the next frame
        // runs at once.
        if (web.inFlight() > 0) web.waitForActivity(5);
        app.engine().tick(1.0f / 60);
        // Measured after the tick, so that a request sent during this frame is seen. Transfers and
        // the loading overlay are the two things waited for.
        const bool busy = web.inFlight() > 0 || catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
        // Example: busy, idle, busy, idle, idle, idle gives 0, 1, 0, 1, 2, 3, and the loop ends
        // after the sixth frame.
        quiet = busy ? 0 : quiet + 1;
    }
}

// Works for whatever label type has a text(). An unbound label reads as the empty string, so state
// can be reported from a page that is only partly bound.
template <class T>
std::string textOf(const engine::Ref<T>& label) {
    const T* t = label.get();
    return t ? t->text() : std::string();
}

// Asks for activity in the hierarchy, so an object under a hidden parent counts as not shown even
// if its own flag is on.
bool shown(const engine::GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

// The same test for a Ref, whether it holds an object or a component; an unbound one is not shown.
template <class T>
bool shownRef(const engine::Ref<T>& ref) {
    const T* c = ref.get();
    // A GameObject is tested itself, a component through the object it sits on. `if constexpr`
    // leaves the other branch uninstantiated, so a GameObject needs no gameObject() of its own.
    if constexpr (std::is_same_v<T, engine::GameObject>)
        return shown(c);
    else
        return c != nullptr && shown(&c->gameObject());
}

// Refuses a button that is hidden or disabled, so a script gets an error and not a press a player
// could not make. `what` opens the error message.
void press(const engine::Ref<engine::ugui::Button>& button, const std::string& what) {
    engine::ugui::Button* b = button.get();
    // An unbound button is reported in the same words as a hidden one.
    if (b == nullptr || !b->gameObject().activeInHierarchy()) throw CommandError(what + " is not shown");
    if (!b->interactable()) throw CommandError(what + " is not interactable");
    // Calls the button itself: there is no hit test here, so something lying over the button does
    // not stop the press.
    b->Press();
}

// ---- the newcomer welfare ----

Json tipJson(const engine::Ref<engine::GameObject>& tip, const engine::Ref<engine::ugui::Text>& text) {
    // Null means the tip is hidden; an empty string means it is up but its text is blank or
    // unbound.
    return shownRef(tip) ? Json(textOf(text)) : Json();
}

// The result of `welfare` and of the commands that press something on that page. Its top-level
// keys are the same in every case; `icon`, `page` and `data` are null when the thing behind them
// does not exist.
Json welfareState() {
    Json out = Json::object();
    out["guide"] = catmerge::NewcomerWelfareGuide();
    // Peek can give null, and a model that is not there yet is reported as false.
    out["isStar"] = catmerge::QZNewcomerWelfareModel::Peek() ? catmerge::QZNewcomerWelfareModel::Peek()->isStar : false;
    Json icon = nullptr;
    if (auto* entrance = catmerge::QZNewcomerWelfareEntrance::instance()) {
        icon = Json::object();
        icon["shown"] = entrance->gameObject().activeInHierarchy();
        icon["money"] = textOf(entrance->moneyTxt);
        icon["updateTime"] = entrance->updateTime;
        icon["dayCount"] = entrance->dayCount;
        icon["dayTip"] = tipJson(entrance->day, entrance->dayTxt);
        icon["claimTip"] = tipJson(entrance->des, entrance->desTxt);
    }
    out["icon"] = std::move(icon);
    out["popup"] = catmerge::SDKUIManager::Instance().IsShow(ExtendsSceneType::NewcomerWelfare);
    Json page = nullptr;
    // The task page is one source and the model further down another, so `data` can be filled
    // while `page` is null because the page is closed.
    if (auto* view = catmerge::QZNewcomerWelfareTaskView::Instance()) {
        page = Json::object();
        page["dayCount"] = view->dayCount;
        page["nowIndex"] = view->nowIndex;
        Json tabs = Json::array();
        for (const auto& tab : view->Tabs()) {
            // Hidden tabs are left out, so a tab's place in this array need not be its number;
            // read `index` for that.
            if (!shownRef(tab->go)) continue;
            tabs.push_back({{"index", tab->index},
                            {"state", tab->state},
                            {"selected", tab->isClick},
                            {"redPoint", shownRef(tab->redPoint)}});
        }
        page["tabs"] = std::move(tabs);
        Json rows = Json::array();
        for (const auto* row : view->ShownRows()) {
            Json r = Json::object();
            // A row without data gives id 0 and an empty game code, while the texts beside them
            // are still what its labels show.
            r["id"] = row->data ? row->data->id : 0;
            r["gameCode"] = row->data ? row->data->gameCode : std::string();
            r["title"] = textOf(row->desTxt);
            r["count"] = textOf(row->countTxt);
            // An unbound bar reads as 0, the same as an empty one.
            r["fill"] = row->bar ? row->bar->fillAmount() : 0.0f;
            r["reward"] = textOf(row->rewardTxt);
            r["go"] = shownRef(row->goBtn);
            r["claim"] = shownRef(row->getBtn);
            r["received"] = shownRef(row->received);
            r["unlock"] = row->unlock;
            rows.push_back(std::move(r));
        }
        page["rows"] = std::move(rows);
        page["balance"] = textOf(view->moneyTxt);
        page["target"] = textOf(view->TitileMoneyTxt);
        page["bar"] = view->bar ? view->bar->fillAmount() : 0.0f;
        page["time"] = textOf(view->timeTxt);
        // Null while the toast is hidden, so a text left over from an earlier toast is not taken
        // for a current one.
        page["toast"] = shownRef(view->toast) ? Json(textOf(view->toastTxt)) : Json();
        // False both for a disabled button and for one that is not bound.
        page["withdrawEnabled"] = view->withDrawBtn && view->withDrawBtn->interactable();
    }
    out["page"] = std::move(page);
    Json data = nullptr;
    // Two things can be missing, the model and its data; `data` stays null in both cases. `task`
    // is held for the length of the block, so the fields are read from one and the same object.
    if (auto* model = catmerge::QZNewcomerWelfareTaskModel::Peek()) {
        if (catmerge::NewcomerTaskData task = model->Data()) {
            data = Json::object();
            data["amount"] = task->amount;
            data["withdrawAmount"] = task->withdrawAmount;
            data["leftTime"] = task->leftTime;
            data["duration"] = task->duration;
            data["withdraw"] = task->withdraw;
            // The number of tasks in the model, which may differ from the number of rows shown for
            // the selected tab.
            data["tasks"] = task->taskList.size();
        }
    }
    out["data"] = std::move(data);
    return out;
}

// For commands that cannot do without the page: a closed one becomes a CommandError. welfareState
// asks for the instance itself, since there a closed page is a valid answer.
catmerge::QZNewcomerWelfareTaskView& welfarePage() {
    auto* view = catmerge::QZNewcomerWelfareTaskView::Instance();
    if (view == nullptr) throw CommandError("the newcomer welfare task page is not open");
    return *view;
}

// Searches the rows on show, so a task under another tab counts as missing until that tab is
// picked. Rows without data are passed over, which keeps their reported id of 0 from matching. Use
// the reference before frames run.
const catmerge::NewcomerWelfareTaskItem& welfareRow(std::int64_t id) {
    for (const auto* row : welfarePage().ShownRows())
        if (row->data && row->data->id == id) return *row;
    throw CommandError("no row of task " + std::to_string(id) + " is shown (pick its day with `welfare tab N`)");
}

Json welfareTab(Session& session, const Args& a) {
    const std::int64_t index = a.integer(0, "N");
    auto& view = welfarePage();
    // Tested as a signed number before the cast below; there a negative N would turn into a huge
    // index.
    if (index < 0 || index >= static_cast<std::int64_t>(view.Tabs().size()))
        throw CommandError("no tab " + std::to_string(index) + " (0 to 6)");
    // N is the place in the full list of tabs, hidden ones included.
    const auto& tab = view.Tabs()[static_cast<std::size_t>(index)];
    engine::GameObject* object = tab->go.get();
    auto* button = object ? object->GetComponent<engine::ugui::Button>() : nullptr;
    // Covers an unbound tab object as well as one that lacks a Button.
    if (button == nullptr) throw CommandError("tab " + std::to_string(index) + " has no button");
    button->Press();
    // Frames first, so that the state returned holds the rows of the newly picked tab.
    settle(session);
    return welfareState();
}

// ---- the daily-task page ----

catmerge::QZDailyTaskView* dailyPage() {
    // Null when the page is not up or its object lacks the view component. dailyState reports that
    // as closed, while requireDailyPage turns it into an error.
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::DailyTask);
    return object ? object->GetComponent<catmerge::QZDailyTaskView>() : nullptr;
}

// The throwing form of dailyPage, for commands that must act on a row or step.
catmerge::QZDailyTaskView& requireDailyPage() {
    auto* view = dailyPage();
    if (view == nullptr) throw CommandError("the daily-task page is not open (`campaign open DailyTask`)");
    return *view;
}

Json dailyState() {
    Json out = Json::object();
    auto* view = dailyPage();
    out["open"] = view != nullptr;
    // A closed page gives just `open` false, so a reader must test that before looking for the
    // other keys.
    if (view == nullptr) return out;
    out["remainDays"] = textOf(view->remainDaysText);
    out["fill"] = view->progress ? view->progress->fillAmount() : 0.0f;
    out["totalScore"] = view->data ? view->data->totalScore : 0.0;
    out["credit"] = shownRef(view->btn_credit);
    Json steps = Json::array();
    for (const auto* line : view->Lines()) {
        // A line may have no step bound; its id, amount and status are then reported as 0 while
        // its labels are still read.
        const auto* step = line->Step();
        Json s = Json::object();
        s["id"] = step ? step->id : 0;
        s["amount"] = step ? step->amount : 0.0;
        s["status"] = step ? step->status : 0;
        s["money"] = textOf(line->moneyText);
        s["button"] = shownRef(line->btn);
        s["line"] = shownRef(line->Line);
        steps.push_back(std::move(s));
    }
    out["steps"] = std::move(steps);
    Json tasks = Json::array();
    for (const auto* row : view->Tasks()) {
        const auto* info = row->Info();
        Json t = Json::object();
        t["gameCode"] = info ? info->gameCode : std::string();
        t["title"] = textOf(row->taskTitle);
        t["progress"] = textOf(row->taskProgress);
        // The button's label is a picture, so the sprite's name stands in for its text; null while
        // it is hidden.
        t["label"] = shownRef(row->taskBtnText) && row->taskBtnText ? Json(row->taskBtnText->spriteName()) : Json();
        t["icon"] = row->icon ? row->icon->spriteName() : std::string();
        t["money"] = textOf(row->moneyText);
        // 0 also when the row has no task bound, in which case `gameCode` is empty too.
        t["taked"] = info ? info->taked : 0;
        tasks.push_back(std::move(t));
    }
    out["tasks"] = std::move(tasks);
    return out;
}

// The code must match exactly, upper and lower case included, and the first row with it wins. Rows
// without a task are passed over.
catmerge::TaskItem& dailyTask(const std::string& code) {
    for (auto* row : requireDailyPage().Tasks())
        if (row->Info() && row->Info()->gameCode == code) return *row;
    throw CommandError("no daily task of game code '" + code + "'");
}

// The common ending of the daily-task commands that press. The state is read after the frames, so
// a press that closed the page yields `open` false, and `pages` then tells which pages are up
// instead.
Json dailyAfter(Session& session) {
    settle(session);
    Json out = dailyState();
    out["pages"] = Json::array();
    // Walks the enum by number from 0 up to the count, which relies on its values being
    // consecutive and starting at 0.
    for (int i = 0; i < catmerge::kExtendsSceneTypeCount; ++i) {
        auto key = static_cast<ExtendsSceneType>(i);
        if (catmerge::SDKUIManager::Instance().IsShow(key))
            out["pages"].push_back(std::string(catmerge::toString(key)));
    }
    return out;
}

// ---- the back end's clock ----

Platform& embeddedPlatform(Session& session) {
    // The platform stays with the app's config; callers get a plain reference to it for the length
    // of one command.
    auto* platform = session.app().config().platform.get();
    // Both a missing platform and one without a back end mean there is no clock here to read or
    // move. Because this throws, the clock commands may use backend() without testing it again.
    if (!platform || !platform->backend())
        throw CommandError("the back end does not run in this process; its clock is its own");
    return *platform;
}

Json clockJson(Platform& platform) {
    // Milliseconds become seconds, the unit `backend clock-hold` takes: 1798400000000 is reported
    // as 1798400000.
    return {{"held", platform.backendClockHeld()}, {"now", platform.backendNowMs() / 1000}};
}

}  // namespace

// The handlers share the session by reference, so it must live as long as they can be called.
// Those that press share one order: check the arguments, find the target, press, settle, then read
// the state.
void addWelfareCommands(Driver& driver, Session& session) {
    driver.add(
        "welfare", "",
        [&session](const Args& a) {
            a.expectCount(0);
            // Called for its failure after the app has quit; the state itself is read from the
            // views and models.
            session.app();
            return welfareState();
        },
        {CommandGroup::Inspect, "the newcomer welfare: guide state, icon, tips, tabs, rows and balance", "welfare"});
    driver.add("welfare tab", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   return welfareTab(session, a);
               },
               {CommandGroup::Play, "tap a day tab of the newcomer task page (0 to 6)", "welfare tab 0"});
    driver.add("welfare claim", "ID",
               [&session](const Args& a) {
                   a.expectCount(1);
                   // The row is looked up and pressed in one statement, so no reference to it is
                   // left when settle runs the frames that may rebuild the list.
                   press(welfareRow(a.integer(0, "ID")).getBtn, "the claim button of task " + a.text(0, "ID"));
                   settle(session);
                   return welfareState();
               },
               {CommandGroup::Play, "press a shown newcomer task's claim button", "welfare claim 1"});
    driver.add("welfare go", "ID",
               [&session](const Args& a) {
                   a.expectCount(1);
                   // Goes by the same steps as a claim but through goBtn, so a row whose GO button
                   // is hidden is refused by press.
                   press(welfareRow(a.integer(0, "ID")).goBtn, "the GO button of task " + a.text(0, "ID"));
                   settle(session);
                   return welfareState();
               },
               {CommandGroup::Play, "press a shown newcomer task's GO button", "welfare go 2"});
    driver.add("welfare withdraw", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // A closed page fails in welfarePage, a hidden or disabled button in press;
                   // neither gets as far as running frames.
                   press(welfarePage().withDrawBtn, "the cash-out button");
                   settle(session);
                   return welfareState();
               },
               {CommandGroup::Play, "press the newcomer task page's cash-out button", "welfare withdraw"});
    driver.add(
        "dailytask", "",
        [&session](const Args& a) {
            a.expectCount(0);
            session.app();
            return dailyState();
        },
        {CommandGroup::Inspect, "the daily-task page: fill, ladder steps with their states, tasks", "dailytask"});
    driver.add("dailytask go", "CODE",
               [&session](const Args& a) {
                   a.expectCount(1);
                   catmerge::TaskItem& row = dailyTask(a.text(0, "CODE"));
                   // The row has one button for both going and claiming, and the progress text
                   // tells which it is. Without this test `dailytask go` could claim a finished
                   // task.
                   if (textOf(row.taskProgress) != "GO")
                       throw CommandError("task " + a.text(0, "CODE") + " shows no GO");
                   press(row.claimBtn, "the button of task " + a.text(0, "CODE"));
                   return dailyAfter(session);
               },
               {CommandGroup::Play, "press a daily task's GO button", "dailytask go Slot"});
    driver.add("dailytask claim", "CODE",
               [&session](const Args& a) {
                   a.expectCount(1);
                   catmerge::TaskItem& row = dailyTask(a.text(0, "CODE"));
                   // The counterpart for claiming: the task must not be taken yet and must have
                   // reached its level. A task at 2 of 3 is refused; one at 3 of 3 with taked 0
                   // goes on to the shared button.
                   if (!row.Info() || row.Info()->taked == 1 || row.Info()->currentLevel < row.Info()->levels)
                       throw CommandError("task " + a.text(0, "CODE") + " cannot be claimed");
                   press(row.claimBtn, "the button of task " + a.text(0, "CODE"));
                   return dailyAfter(session);
               },
               {CommandGroup::Play, "press a daily task's claim button", "dailytask claim login"});
    driver.add("dailytask withdraw", "ID",
               [&session](const Args& a) {
                   a.expectCount(1);
                   const std::int64_t id = a.integer(0, "ID");
                   for (auto* line : requireDailyPage().Lines()) {
                       // Lines without a step are passed over, so they cannot match an ID.
                       if (!line->Step() || line->Step()->id != id) continue;
                       if (shownRef(line->btn))
                           line->btn->Press();
                       else
                           line->OnBtnClick();  // a step that cannot be withdrawn: the page only logs
                       // Returning from inside the loop matters: the frames run by dailyAfter may
                       // change the page's lines, and the loop must not go on over them.
                       return dailyAfter(session);
                   }
                   // Reached when no line has a step with this id.
                   throw CommandError("no ladder step " + std::to_string(id));
               },
               {CommandGroup::Play, "press the withdraw button of a ladder step", "dailytask withdraw 1"});
    driver.add("backend clock", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return clockJson(embeddedPlatform(session));
               },
               {CommandGroup::Inspect, "the embedded back end's clock and whether it is held", "backend clock"});
    driver.add(
        "backend clock-hold", "UNIX",
        [&session](const Args& a) {
            a.expectCount(1);
            Platform& platform = embeddedPlatform(session);
            // The argument goes in as Unix seconds, and the reply shows the clock as read back
            // after the hold.
            platform.holdBackendClock(a.integer(0, "UNIX"));
            return clockJson(platform);
        },
        {CommandGroup::Test, "hold the embedded back end's clock at a Unix time", "backend clock-hold 1798400000"});
    driver.add("backend clock-shift", "SECONDS",
               [&session](const Args& a) {
                   a.expectCount(1);
                   Platform& platform = embeddedPlatform(session);
                   // A relative move, unlike the hold: 86400 moves the clock by one day from where
                   // it now is.
                   platform.shiftBackendClock(a.integer(0, "SECONDS"));
                   return clockJson(platform);
               },
               {CommandGroup::Test, "move the embedded back end's clock by SECONDS", "backend clock-shift 86400"});
    driver.add("backend clock-to-midnight", "SECONDS",
               [&session](const Args& a) {
                   a.expectCount(1);
                   Platform& platform = embeddedPlatform(session);
                   const std::int64_t before = a.integer(0, "SECONDS");
                   // Both ends are allowed: 0 aims at the coming midnight itself, and 86400 at the
                   // start of the current day, which is not later than now.
                   if (before < 0 || before > 86400) a.fail("SECONDS must be from 0 to 86400");
                   // The server's day is a UTC day of its own time (its settings' offset included).
                   constexpr std::int64_t kDayMs = 86400000;
                   // This reading decides which day it is, so it is the back end's own time that
                   // is used here and not the platform's backendNowMs.
                   const std::int64_t now = platform.backend()->nowMs();
                   // The division drops the time of day, and adding one gives the next midnight.
                   // With now at 90000000 (day 1, 01:00) and SECONDS 10, that is 2 * 86400000 -
                   // 10000 = 172790000.
                   const std::int64_t target = (now / kDayMs + 1) * kDayMs - before * 1000;
                   // A difference, so it fits whatever offset the server's time has: in the
                   // example 82790 s. It is negative when less than SECONDS is left of the day,
                   // which moves the clock back. Fractions of a second are cut, so a forward move
                   // can end just under a second before the target.
                   platform.shiftBackendClock((target - now) / 1000);
                   return clockJson(platform);
               },
               {CommandGroup::Test, "move the embedded back end's clock to SECONDS before its next midnight",
                "backend clock-to-midnight 10"});
}

}  // namespace app
