// SPDX-License-Identifier: MIT
#include "app/lucky_draw_commands.h"

#include <chrono>
#include <functional>
#include <string>

#include "app/platform.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "engine/web.h"
#include "reward/core/frame_const.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_model.h"
#include "reward_ext/lucky_draw/qz_lucky_draw_phone_view.h"
#include "reward_ext/lucky_draw/rotary_table_panel.h"

namespace app {

namespace {

using catmerge::LuckyDrawTaskItem;
using catmerge::QZLuckyDrawPhoneModel;
using catmerge::QZLuckyDrawPhoneView;
using catmerge::QZLuckyDrawRuleView;
using catmerge::RotaryTablePanel;

// Virtual seconds a command waits for a spin, an ad or a request to end.
constexpr double kSettleSeconds = 60;

// An unset date becomes null, so scripts need not recognise a placeholder date.
Json dateJson(catmerge::lucky_draw::LocalDate date) {
    return date.isSet() ? Json(catmerge::lucky_draw::dotted(date)) : Json();
}

std::string textOf(const engine::Ref<engine::ugui::Text>& ref) {
    engine::ugui::Text* t = ref.get();
    return t ? t->text() : std::string();
}

// Looks at the whole parent chain, so a button inside a hidden row counts as inactive. Null is
// inactive too.
bool activeSelf(engine::GameObject* object) { return object != nullptr && object->activeInHierarchy(); }

// Runs frames until `done` holds (checked after each frame), with the web
// transfers waited for; false when the wait ran out.
bool runUntil(App& app, const std::function<bool()>& done, double seconds = kSettleSeconds) {
    auto& web = app.web();
    // Steps match the engine's target frame rate, with 60 as the fallback when none is set, which
    // also keeps the division below away from zero.
    const int fps = app.engine().time().targetFrameRate > 0 ? app.engine().time().targetFrameRate : 60;
    // The budget is counted in frames: at 60 fps the default 60 seconds allow 3600 ticks of 1/60 s
    // each. It measures virtual time, so time spent waiting on transfers does not use it up.
    const int limit = static_cast<int>(seconds * fps);
    for (int frame = 0; frame < limit; ++frame) {
        if (done()) return true;
        // Virtual frames pass much faster than real transfers. Pausing for web activity before the
        // tick keeps the frame budget from running out while a reply is still on its way; with
        // nothing in flight the loop does not pause.
        if (web.inFlight() > 0) web.waitForActivity(5);
        app.engine().tick(1.0f / static_cast<float>(fps));
    }
    // The last tick may have been the one that fulfilled the condition, so it is tested once more
    // before giving up.
    return done();
}

// Covers the two signs of work that do not depend on the lucky draw page: a web transfer in
// flight, or the loading overlay on screen.
bool busy(App& app) {
    return app.web().inFlight() > 0 || catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
}

// Settles a page action: the turntable, an ad, a request and the loading overlay.
bool settle(App& app) {
    // Counts quiet checks in a row. It lives outside the lambda because runUntil calls the lambda
    // once per frame and the count has to survive between calls.
    int idle = 0;
    return runUntil(app, [&] {
        // Fetched anew at each check, since the page may open or be destroyed while frames run.
        // Without a page only busy() decides.
        QZLuckyDrawPhoneView* page = QZLuckyDrawPhoneView::Instance();
        const bool waiting = busy(app) || (page && (page->lockView || page->isLockView));
        idle = waiting ? 0 : idle + 1;
        // One quiet frame may merely be the gap between two steps, such as a reply and the request
        // it triggers, so three in a row are required. The sequence quiet, quiet, busy, quiet,
        // quiet, quiet ends at the sixth check. Even an idle app gets two ticks before this
        // returns true.
        return idle >= 3;
    });
}

// Fires the click listeners directly after checking that the button exists and is active in the
// hierarchy. Whether it is interactable is not consulted here, unlike press() of the invitation
// commands.
void press(engine::ugui::Button* button, const std::string& what) {
    if (button == nullptr) throw CommandError("the page has no " + what);
    if (!button->gameObject().activeInHierarchy()) throw CommandError(what + " is hidden");
    button->onClick.Invoke();
}

// Names a button by comparing it with the page's own fields, giving scripts a fixed name for the
// known ones. Any other button, such as one in a task row, falls back to its object's name, and
// null gives an empty string.
std::string buttonName(const QZLuckyDrawPhoneView& page, engine::ugui::Button* button) {
    if (button == nullptr) return {};
    if (button == page.guideButton.get()) return "guideButton";
    if (button == page.drawBtn.get()) return "drawBtn";
    if (button == page.TipsOk.get()) return "TipsOk";
    if (button == page.peraturanBtn.get()) return "peraturanBtn";
    if (button == page.close.get()) return "close";
    return button->gameObject().name();
}

// Takes a snapshot of the open page without changing it. Tasks and cells are each joined from two
// lists by index: the data, and the widget showing it.
Json pageJson(QZLuckyDrawPhoneView& page) {
    Json out = Json::object();
    out["title"] = textOf(page.title);
    out["keyText"] = textOf(page.keyTxt);
    out["phoneCount"] = textOf(page.phoneInfoCountTxt);
    out["lazadaCount"] = textOf(page.lazadaCountTxt);
    out["drawIndex"] = page.drawIndex;
    out["lock"] = page.lockView;
    out["adLock"] = page.isLockView;
    out["tips"] = page.TipsShown();
    // Null unless a toast is on screen, so the text of an earlier toast is not mistaken for a
    // current one.
    out["toast"] = page.ToastShown() ? Json(page.ToastText()) : Json();
    out["marquee"] = page.MarqueeText();
    out["partnerClicked"] = page.isClickLazada;
    Json tasks = Json::array();
    for (std::size_t i = 0; i < page.luckyDrawTasks.size(); ++i) {
        const auto& task = page.luckyDrawTasks[i];
        Json t{{"name", task.TaskName},
               {"type", task.TaskType},
               {"progress", task.TaskProgress},
               {"target", task.TaskTarget},
               {"reward", task.RewardCount}};
        // The widget list may be shorter than the task list. A task without a row is still listed,
        // with `count` null and `claimable` false.
        LuckyDrawTaskItem* row = i < page.luckyDrawTaskItems.size() ? page.luckyDrawTaskItems[i].get() : nullptr;
        t["count"] = row ? Json(textOf(row->taskCountTxt)) : Json();
        // Decided by whether the row's redeem button is active, not by comparing progress with
        // target, so it reports what the page offers.
        t["claimable"] = row && activeSelf(row->redeemButton.get() ? &row->redeemButton->gameObject() : nullptr);
        tasks.push_back(std::move(t));
    }
    out["tasks"] = std::move(tasks);
    Json cells = Json::array();
    RotaryTablePanel* panel = page.tablePanel.get();
    const auto& list = page.luckyDrawPhone.lotteryProbabilities;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Json c{{"des", list[i].Des},
               {"type", list[i].RewardType},
               {"count", list[i].RewardCount},
               {"chance", list[i].Chance}};
        // The same guarded join as for the tasks: without a panel or a matching cell, the entry
        // keeps its data and `selected` is false.
        catmerge::RotaryCell* cell = panel && i < panel->rewardCellArr.size() ? panel->rewardCellArr[i].get() : nullptr;
        c["selected"] = cell != nullptr && cell->SelectShown();
        cells.push_back(std::move(c));
    }
    out["cells"] = std::move(cells);
    Json guide = Json::object();
    guide["running"] = page.isGuideing;
    guide["step"] = page.guideIndex;
    // Null while no guide runs. An empty string means the guide runs but has no target set at the
    // moment.
    guide["target"] = page.isGuideing ? Json(buttonName(page, page.guideTaget.get())) : Json();
    out["guide"] = std::move(guide);
    return out;
}

// The common answer of most draw commands. The counters and dates come from the model and are
// present whether or not the page is open, so only `page` turns null.
Json stateJson() {
    const QZLuckyDrawPhoneModel& m = QZLuckyDrawPhoneModel::Instance();
    Json out = Json::object();
    out["keys"] = m.keyCount();
    out["phoneKeys"] = m.phonekey();
    out["lazadaKeys"] = m.lazadakey();
    out["spins"] = m.EveryDayDrawCount();
    out["signs"] = m.signCount();
    out["partnerDone"] = m.lazadaCount();
    out["start"] = dateJson(m.ActivityStart());
    out["over"] = dateJson(m.ActivityOver());
    out["rolledOver"] = dateJson(m.SignDate());
    out["today"] = catmerge::lucky_draw::dotted(catmerge::lucky_draw::today());
    QZLuckyDrawPhoneView* page = QZLuckyDrawPhoneView::Instance();
    // A page already being destroyed is treated as closed, so its widgets are not read during
    // teardown.
    out["page"] = page && !page->isDestroying() ? pageJson(*page) : Json();
    return out;
}

// Reads the rule page through the UI manager and throws if it is not there, which is how `draw
// rule` notices that its press opened nothing.
Json ruleJson() {
    engine::GameObject* object =
        catmerge::SDKUIManager::Instance().GetExtendsView(catmerge::ExtendsSceneType::LuckyDrawPhoneRule);
    QZLuckyDrawRuleView* rule = object ? object->GetComponent<QZLuckyDrawRuleView>() : nullptr;
    if (rule == nullptr) throw CommandError("the rule page did not open");
    return Json{{"shown", true},
                {"period", textOf(rule->data)},
                {"rule1", textOf(rule->rule1)},
                {"rule2", textOf(rule->rule2)},
                {"rule3", textOf(rule->rule3)}};
}

// The open page, started (its buttons bound) and with its requests ended.
QZLuckyDrawPhoneView& openPage(App& app) {
    // Settling comes before the lookup because the frames it runs may open or close the page. Its
    // result is ignored, so a page still busy when the wait runs out is returned all the same.
    settle(app);
    QZLuckyDrawPhoneView* page = QZLuckyDrawPhoneView::Instance();
    if (page == nullptr || page->isDestroying())
        throw CommandError("the lucky draw is not open (campaign open LuckyDrawPhone)");
    return *page;
}

}  // namespace

// Most handlers follow one pattern: openPage() waits for earlier work, press() acts, settle()
// waits for the consequences, and stateJson() reports. Scripts can thus chain draw commands
// without waits of their own. `session` is captured by reference and must outlive the driver's use
// of the commands.
void addLuckyDrawCommands(Driver& driver, Session& session) {
    driver.add("draw", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   // A page opening from its icon is still loading: its requests end first.
                   settle(session.app());
                   return stateJson();
               },
               {CommandGroup::Inspect, "the lucky draw's keys, spins, run dates and the open page", "draw"});
    driver.add("draw spin", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   QZLuckyDrawPhoneView& page = openPage(app);
                   // Kept for comparison after the wait: going from 2 to 3 gives `spun` true,
                   // while a press that starts no spin leaves the counter alone and gives false.
                   const int spinsBefore = QZLuckyDrawPhoneModel::Instance().EveryDayDrawCount();
                   // Cleared so that a press which draws nothing cannot show the index of an
                   // earlier spin as its own result.
                   page.drawIndex = -1;
                   press(page.drawBtn.get(), "draw button");
                   const bool settled = settle(app);
                   Json out = stateJson();
                   out["spun"] = QZLuckyDrawPhoneModel::Instance().EveryDayDrawCount() != spinsBefore;
                   // False means the wait ran out with the page still busy, so the rest of the
                   // answer may show a spin in progress.
                   out["settled"] = settled;
                   return out;
               },
               {CommandGroup::Play, "press the lucky draw's draw button and wait for the spin", "draw spin"});
    driver.add("draw pick", "R",
               [&session](const Args& a) {
                   a.expectCount(1);
                   QZLuckyDrawPhoneView& page = openPage(session.app());
                   const std::int64_t r = a.integer(0, "R");
                   const std::int64_t total = page.PickTotal();
                   // With a total of 10, r may be 0 to 9. With a total of 0 that range would be
                   // empty, so 0 alone is let through, which allows the pick to be tried with all
                   // weights at zero.
                   if (r < 0 || (total > 0 && r >= total) || (total == 0 && r != 0))
                       a.fail("R must be in [0, " + std::to_string(total) + ") (0 when every weight is 0)");
                   return Json{{"r", r}, {"total", total}, {"cell", page.PickFor(r)}};
               },
               {CommandGroup::Test, "the cell the lucky draw's pick takes for r, nothing spent", "draw pick 5"});
    driver.add("draw task", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   QZLuckyDrawPhoneView& page = openPage(app);
                   const std::int64_t n = a.integer(0, "N");
                   // The size is cast to a signed type so both sides compare as signed numbers.
                   // With three tasks, 0 to 2 pass.
                   if (n < 0 || n >= static_cast<std::int64_t>(page.luckyDrawTasks.size()))
                       a.fail("N must name a task row from 0 to " + std::to_string(page.luckyDrawTasks.size()) +
                              " (exclusive)");
                   LuckyDrawTaskItem* row = page.luckyDrawTaskItems[static_cast<std::size_t>(n)].get();
                   // An empty row is passed on as a null button, so press() reports it by row
                   // number instead of the row being dereferenced.
                   press(row ? row->redeemButton.get() : nullptr, "task row " + std::to_string(n) + "'s button");
                   settle(app);
                   return stateJson();
               },
               {CommandGroup::Play, "press the button of the lucky draw's task row N", "draw task 0"});
    driver.add("draw guide", "next",
               [&session](const Args& a) {
                   a.expectCount(1);
                   if (a.text(0, "next") != "next") a.fail("the guide only goes on: draw guide next");
                   App& app = session.app();
                   QZLuckyDrawPhoneView& page = openPage(app);
                   if (!page.isGuideing) throw CommandError("the guide is not running");
                   // Advances the guide by pressing its current target, whatever button that is,
                   // so each call performs one step. The name is put in the message so that a
                   // failure says which button the guide was waiting for.
                   press(page.guideTaget.get(), "guide target " + buttonName(page, page.guideTaget.get()));
                   settle(app);
                   return stateJson();
               },
               {CommandGroup::Play, "press what the lucky draw's first-visit guide waits for", "draw guide next"});
    driver.add("draw focus", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   // Focus is dropped and then regained so that listeners see the complete round
                   // trip. The page is not required here; without one the answer simply has `page`
                   // null.
                   app.engine().sendFocus(false);
                   app.engine().sendFocus(true);
                   settle(app);
                   return stateJson();
               },
               {CommandGroup::Test, "leave and regain the foreground, as after the partner's app", "draw focus"});
    driver.add("draw rule", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   // When the rule page is already showing, its texts are read straight away and
                   // no button is pressed, so repeating the command is harmless.
                   if (!catmerge::SDKUIManager::Instance().IsShow(catmerge::ExtendsSceneType::LuckyDrawPhoneRule)) {
                       press(openPage(app).peraturanBtn.get(), "rule button");
                       // Gives the page asked for by the press two frames to appear before its
                       // texts are read.
                       app.engine().runFrames(2);
                   }
                   return ruleJson();
               },
               {CommandGroup::Play, "open the lucky draw's rule page and read its texts", "draw rule"});
    driver.add("backend partner", "done",
               [&session](const Args& a) {
                   a.expectCount(1);
                   if (a.text(0, "done") != "done")
                       a.fail("the partner stand-in only records completions: backend partner done");
                   auto* platform = session.app().config().platform.get();
                   if (!platform || !platform->backend())
                       throw CommandError("the back end does not run in this process; record it where it runs");
                   const auto& login = catmerge::FrameConst::loginInfo;
                   if (!login) throw CommandError("no login yet: the completion is the logged-in player's");
                   // The completion is filed under the login's user id, whereas the `backend
                   // friend` commands use the device id. Only the back end is told: no frame is
                   // run and no page refreshed, so an open page is not updated by this command
                   // itself.
                   if (auto done = platform->backend()->recordPartnerCompletion(login->accountDto.userId); !done)
                       throw CommandError(done.error().message);
                   return Json{{"recorded", true}};
               },
               {CommandGroup::Test, "record a partner-task completion for the player, as the partner's tracker does",
                "backend partner done"});
}

}  // namespace app
