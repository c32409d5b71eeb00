// SPDX-License-Identifier: MIT
#include "app/mall_commands.h"

#include <chrono>
#include <string>

#include "app/view_probe.h"
#include "engine/engine.h"
#include "engine/gui/types.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/input_field.h"
#include "engine/ugui/selectable.h"
#include "engine/web.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/points_mall/help_pages.h"
#include "reward_ext/points_mall/points_mall.h"
#include "reward_ext/points_mall/points_mall_guide.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;
using catmerge::PointsMallEnum;

// Lets a script work the points mall, its help pages and the confirm page by pressing their own
// buttons, then reports what the pages show as JSON. A command finds its page, passes the button
// to press, runs frames and builds its result from the live views. Commands whose press may send a
// request use settle, which waits up to this many seconds; the others run one or two frames. Pages
// are looked up afresh by each command, since a press can close or replace them, and a page that
// is absent or being torn down counts as not open.
constexpr double kSettleSeconds = 10;

// A null object counts as not shown. The test covers the parents too, so an active object under an
// inactive page is also not shown.
bool shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

// A missing text and an empty one both give an empty string here.
std::string textOf(const engine::ugui::Text* text) { return text ? text->text() : std::string(); }

// Unwraps the reference and calls the pointer overload above, so an empty reference also gives an
// empty string.
template <class T>
std::string textOf(const engine::Ref<T>& ref) {
    return textOf(ref.get());
}

// Presses a page button as a finger would: it must be shown and take taps.
void press(engine::ugui::Button* button, const std::string& name) {
    // The checks go from missing to hidden to disabled, so the error names the first thing that
    // stops the press. Press() runs on the button itself, with no screen position involved.
    if (!button) throw CommandError("the page has no " + name);
    if (!shown(&button->gameObject())) throw CommandError(name + " is not shown");
    if (!button->IsInteractable()) throw CommandError(name + " takes no taps");
    button->Press();
}

// Runs frames until no request is in flight and the loading overlay is down
// (at most kSettleSeconds of wall time), then one more.
void settle(App& app) {
    auto& web = app.web();
    const auto start = std::chrono::steady_clock::now();
    // Either condition keeps the wait going: a reply may have arrived while the overlay is still
    // up, and a request may run without an overlay.
    auto busy = [&] {
        return web.inFlight() > 0 || catmerge::SDKUIManager::Instance().IsShow(catmerge::SceneType::Loading);
    };
    // One frame runs before the first test, so work that a press leaves to the next frame can
    // begin. Without it busy() could be false at once and the wait would end before the request
    // starts.
    app.engine().tick(1.0f / 60);
    // The steady clock keeps the limit right when the system time is changed. Reaching the limit
    // raises no error: the caller goes on and reports the pages as they are then.
    while (busy() && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kSettleSeconds) {
        // The web wait is used only while a request is in flight. When just the overlay is left,
        // frames follow each other directly so that it can finish.
        if (web.inFlight() > 0) web.waitForActivity(5);
        app.engine().tick(1.0f / 60);
    }
    app.engine().tick(1.0f / 60);
}

// The live page, started (a page opened in this frame starts in the next).
catmerge::QZPointsMallView* liveMall(App& app) {
    auto* mall = catmerge::QZPointsMallView::Instance();
    if (mall && !mall->started()) {
        app.engine().runFrames(1);
        // The instance is fetched again because the frame just run may have closed or replaced the
        // page, which would leave the earlier pointer stale.
        mall = catmerge::QZPointsMallView::Instance();
    }
    return mall;
}

// Turns the two closed states, no instance and an instance being destroyed, into one CommandError,
// so callers get a reference they need not test. It may run a frame through liveMall, so pointers
// to page parts should be taken after this call.
catmerge::QZPointsMallView& requireMall(App& app) {
    auto* mall = liveMall(app);
    if (!mall || mall->isDestroying()) throw CommandError("the points mall is not open (campaign open PointsMall)");
    return *mall;
}

// Gives null in three cases: no object under the key, an object being destroyed, or an object
// without a View component. It does not ask whether the page is visible, so a hidden page still
// counts as open.
template <class View>
View* pageOf(ExtendsSceneType key) {
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetExtendsView(key);
    return object && !object->isDestroying() ? object->GetComponent<View>() : nullptr;
}

// These names are the words tabOf accepts, so a reported tab can be passed back to the tab
// command; none is the exception and is refused there.
const char* tabName(PointsMallEnum tab) {
    switch (tab) {
    case PointsMallEnum::Money: return "money";
    case PointsMallEnum::GiftCard: return "gift";
    case PointsMallEnum::Goods: return "goods";
    default: return "none";
    }
}

// The position is the index in GroupItemList, which is the number the tile command takes. The id
// and the offer come from the tile itself and are not to be used in its place.
Json tileJson(int position, const catmerge::BaseMallTaskGroupItem& tile) {
    Json t = Json::object();
    t["position"] = position;
    t["id"] = tile.data.id;
    t["offer"] = tile.itemIndex;
    t["amount"] = tile.data.amount;
    t["selected"] = shown(tile.select.get());
    engine::Transform& self = tile.transform();
    // A key appears only when the tile has that child and the child itself is active, so a tile
    // with an active cash and an inactive count reports cash and no count. An active child without
    // a text component gives an empty string.
    for (const char* name : {"cash", "count", "name"})
        if (engine::Transform* child = self.find(name); child && child->gameObject().activeSelf())
            t[name] = textOf(child->gameObject().GetComponent<engine::ugui::Text>());
    t["newcomer"] = tile.data.resetType == catmerge::WithdrawItems::kNewcomerResetType;
    return t;
}

Json taskRowJson(const catmerge::PointsMallTaskInfoItem& row) {
    Json r = Json::object();
    r["text"] = textOf(row.taskInfo);
    const engine::ugui::Button* button = row.taskBtn.get();
    // The pointer is tested before its object is taken, so a row without a button reports false
    // for both button and interactable.
    r["button"] = shown(button ? &button->gameObject() : nullptr);
    r["interactable"] = button && button->IsInteractable();
    // The label is the name of the active caption child, not its words. With several active the
    // last in the list wins: levelTxt and Text1 together give Text1. It stays empty when there is
    // no button or no active caption.
    std::string label;
    if (button)
        for (const char* name : {"levelTxt", "Text0", "Text1"})
            if (engine::Transform* child = button->transform().find(name); child && child->gameObject().activeSelf())
                label = name;
    r["label"] = label;
    return r;
}

// The result is null when the guide is absent or being destroyed, so a script can tell a closed
// guide from one at step 0.
Json guideJson() {
    engine::GameObject* object =
        catmerge::SDKUIManager::Instance().GetCommonView(catmerge::SceneCommonType::GuideView_PointsMall);
    auto* guide =
        object && !object->isDestroying() ? object->GetComponent<catmerge::QZGuideView_PointsMall>() : nullptr;
    if (!guide) return nullptr;
    return {{"step", guide->guideIndex},
            {"text", textOf(guide->guideText)},
            {"waiting", guide->isBreakClick},
            {"hand", shown(guide->guideHand.get())}};
}

Json mallResult(App& app) {
    Json out = Json::object();
    auto* mall = liveMall(app);
    out["open"] = mall != nullptr && !mall->isDestroying();
    // A closed mall reports only open and toast. The remaining keys are absent, not null, so a
    // reader must check open first.
    if (!mall || mall->isDestroying()) {
        out["toast"] = rewardToastJson();
        return out;
    }
    out["tab"] = tabName(mall->_pointsMallEnum);
    out["tabs"] = {{"gift", shown(mall->GiftBtn ? &mall->GiftBtn->gameObject() : nullptr)},
                   {"goods", shown(mall->GoodsBtn ? &mall->GoodsBtn->gameObject() : nullptr)}};
    Json tiles = Json::array();
    // Inactive tiles are skipped but keep their place in the numbering: with tiles 0 and 2 active
    // the positions are 0 and 2 and tileCount is 2. A tile number must therefore come from
    // position, not from the place in this array.
    for (std::size_t i = 0; i < mall->GroupItemList.size(); ++i)
        if (auto* tile = mall->GroupItemList[i].get(); tile && tile->gameObject().activeSelf())
            tiles.push_back(tileJson(static_cast<int>(i), *tile));
    // The count is taken before the array is moved on the next line, because a moved-from value
    // must not be relied on.
    out["tileCount"] = tiles.size();
    out["tiles"] = std::move(tiles);
    Json panel = Json::object();
    panel["shown"] = shown(mall->taskInfo.get());
    Json rows = Json::array();
    // Only active rows are listed, in list order. taskRow counts by the same rule, so index K in
    // this array is the row that the task command presses; the two loops must change together.
    for (const auto& row : mall->taskInfoItemList)
        if (auto* r = row.get(); r && r->gameObject().activeSelf()) rows.push_back(taskRowJson(*r));
    panel["rows"] = std::move(rows);
    // Stays at -1 when no arrow is active. If several are, the last one is reported, since each
    // match overwrites the one before.
    int arrow = -1;
    for (std::size_t a = 0; a < mall->arrows.size(); ++a)
        if (mall->arrows[a] && mall->arrows[a]->activeSelf()) arrow = static_cast<int>(a);
    panel["arrow"] = arrow;
    // The place of the panel among the children of its parent, or -1 when there is no panel.
    panel["sibling"] = mall->taskInfo ? mall->taskInfo->transform().siblingIndex() : -1;
    out["panel"] = std::move(panel);
    out["infoIndex"] = mall->infoIndex;
    out["showIndex"] = mall->_showIndex;
    out["convert"] = mall->convertBtn && mall->convertBtn->IsInteractable();
    out["points"] = textOf(mall->money);
    out["cash"] = textOf(mall->cash);
    out["recordBtn"] = shown(mall->recordBtn ? &mall->recordBtn->gameObject() : nullptr);
    out["creditCardBtn"] = shown(mall->creditCardBtn ? &mall->creditCardBtn->gameObject() : nullptr);
    // The text is reported only while the message is up; otherwise the key is null, so a text left
    // from an earlier message is not taken for a new one.
    out["message"] = mall->ToastShown() ? Json(mall->ToastText()) : Json(nullptr);
    out["toast"] = rewardToastJson();
    out["guide"] = guideJson();
    return out;
}

// The names are matched exactly, in lower case. fail() does not come back, which is why the
// function ends without a return.
PointsMallEnum tabOf(const Args& a, std::size_t i) {
    const std::string& name = a.text(i, "TAB");
    if (name == "money") return PointsMallEnum::Money;
    if (name == "gift") return PointsMallEnum::GiftCard;
    if (name == "goods") return PointsMallEnum::Goods;
    a.fail("no tab '" + name + "' (money, gift or goods)");
}

// The default covers the money tab as well as values without a button of their own. The result can
// be null; press() turns that into an error.
engine::ugui::Button* tabButton(catmerge::QZPointsMallView& mall, PointsMallEnum tab) {
    switch (tab) {
    case PointsMallEnum::GiftCard: return mall.GiftBtn.get();
    case PointsMallEnum::Goods: return mall.GoodsBtn.get();
    default: return mall.MoneyBtn.get();
    }
}

catmerge::PointsMallTaskInfoItem& taskRow(catmerge::QZPointsMallView& mall, std::size_t k) {
    // Counts active rows only. With rows hidden, active, active, K = 0 gives the second list entry
    // and K = 1 the third, because the counter moves on only after the row passed the test.
    std::size_t shownRow = 0;
    for (const auto& row : mall.taskInfoItemList) {
        auto* r = row.get();
        if (!r || !r->gameObject().activeSelf()) continue;
        if (shownRow++ == k) return *r;
    }
    throw CommandError("the task panel shows no row " + std::to_string(k));
}

Json recordResult() {
    Json out = Json::object();
    auto* page = pageOf<catmerge::QZPointsMallRecordView>(ExtendsSceneType::PointsMallRecord);
    out["open"] = page != nullptr;
    Json rows = Json::array();
    if (page && page->RecordItemContent) {
        engine::Transform& content = page->RecordItemContent->transform();
        // Counting starts at 1, so child 0 is never reported: a content with four children gives
        // at most three rows, and one with a single child gives none.
        for (int c = 1; c < content.childCount(); ++c) {
            engine::GameObject& row = content.getChild(c)->gameObject();
            // A row marked for destruction can still be among the children, and would otherwise be
            // listed beside the new ones.
            if (row.isDestroying()) continue;
            Json r = Json::object();
            for (const char* name : {"Time", "Count", "Type", "State"}) {
                engine::Transform* t = row.transform().find(name);
                auto* text = t ? t->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
                r[name] = textOf(text);
                // Only the State text carries a colour, and only when it exists, so color may be
                // absent from a row while the four text keys are there in any case.
                if (text && std::string_view(name) == "State") r["color"] = engine::gui::formatColor(text->color());
            }
            rows.push_back(std::move(r));
        }
    }
    out["count"] = rows.size();
    out["rows"] = std::move(rows);
    return out;
}

Json helpResult() {
    Json out = Json::object();
    out["question"] = pageOf<catmerge::QZQuestionView>(ExtendsSceneType::Question) != nullptr;
    auto* answer = pageOf<catmerge::QZAnswerView>(ExtendsSceneType::Answer);
    // Null means that the answer page is not open, while an open page with blank texts gives an
    // object with empty strings.
    out["answer"] =
        answer ? Json{{"question", textOf(answer->questionText)}, {"answer", textOf(answer->desText)}} : Json(nullptr);
    out["mails"] = catmerge::QZQuestionViewModel::QuestionCount();
    out["toast"] = rewardToastJson();
    return out;
}

Json confirmResult(App& app) {
    Json out = Json::object();
    auto* page = pageOf<catmerge::QZConfirmInformationView>(ExtendsSceneType::ConfirmInformation);
    out["open"] = page != nullptr;
    // The key is absent when the page is closed. On an open page it is false both for an empty
    // field and for a missing one, and the address itself is not put into the result.
    if (page) out["prefilled"] = page->mail && !page->mail->text().empty();
    // Whether an address is kept, never the address.
    out["stored"] = !engine::Prefs::current().GetString(catmerge::QZConfirmInformationView::kEmailKey).empty();
    out["toast"] = rewardToastJson();
    out["mall"] = mallResult(app);
    return out;
}

}  // namespace

// The handlers keep a reference to the session, so the session must outlive the driver's use of
// them. Each one asks it for the app when it runs, not when it is registered.
void addMallCommands(Driver& driver, Session& session) {
    driver.add("mall", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return mallResult(session.app());
               },
               {CommandGroup::Inspect,
                "the points mall as a player sees it: tab, tiles, task panel, points, cash, messages", "mall"});
    driver.add("mall tab", "money|gift|goods",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   // The name is read before the page is looked up, so a mistyped tab is reported
                   // as such even when the mall is closed.
                   PointsMallEnum tab = tabOf(a, 0);
                   press(tabButton(requireMall(app), tab), std::string(tabName(tab)) + " tab");
                   app.engine().runFrames(1);
                   return mallResult(app);
               },
               {CommandGroup::Play, "press a tab of the points mall", "mall tab gift"});
    driver.add("mall tile", "N",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   auto& mall = requireMall(app);
                   const std::int64_t n = a.integer(0, "N");
                   // The range is checked on the signed value before it is used as an index: with
                   // three tiles, -1 and 3 are refused and 0 to 2 pass. An empty slot within the
                   // range gets the same error.
                   if (n < 0 || n >= static_cast<std::int64_t>(mall.GroupItemList.size()) || !mall.GroupItemList[n])
                       throw CommandError("no tile " + std::to_string(n));
                   press(mall.GroupItemList[static_cast<std::size_t>(n)]->bg.get(), "tile " + std::to_string(n));
                   app.engine().runFrames(1);
                   return mallResult(app);
               },
               {CommandGroup::Play, "press tile N of the points mall (its position, from 0)", "mall tile 1"});
    driver.add("mall task", "K",
               [&session](const Args& a) {
                   a.expectCount(1);
                   App& app = session.app();
                   const std::int64_t k = a.integer(0, "K");
                   // A negative number must be stopped before the cast below, where -1 would
                   // become the largest std::size_t value.
                   if (k < 0) throw CommandError("K is a task row, from 0");
                   press(taskRow(requireMall(app), static_cast<std::size_t>(k)).taskBtn.get(),
                         "task row " + std::to_string(k));
                   // The button may send a request, so the result is read after the wait; one
                   // frame could show the page before the reply.
                   settle(app);
                   return mallResult(app);
               },
               {CommandGroup::Play, "press the button of task row K of the mall's task panel", "mall task 0"});
    driver.add(
        "mall clockin", "",
        [&session](const Args& a) {
            a.expectCount(0);
            App& app = session.app();
            auto& mall = requireMall(app);
            for (const auto& row : mall.taskInfoItemList) {
                auto* r = row.get();
                if (!r || !r->gameObject().activeSelf() || !r->taskBtn) continue;
                engine::Transform* label = r->taskBtn->transform().find("levelTxt");
                // A row whose levelTxt is active is passed over. The first active row with a
                // button and without that caption is taken as the clock-in row, whatever its
                // index, and later ones are not tried.
                if (label && label->gameObject().activeSelf()) continue;
                press(r->taskBtn.get(), "the clock-in button");
                app.engine().runFrames(1);
                return mallResult(app);
            }
            throw CommandError("the task panel shows no clock-in row");
        },
        {CommandGroup::Play, "press the clock-in button of the mall's task panel (a rewarded ad)", "mall clockin"});
    driver.add(
        "mall claim", "",
        [&session](const Args& a) {
            a.expectCount(0);
            App& app = session.app();
            // The press fails with an error unless the button is shown and takes taps; the convert
            // key of the mall's report tells the second part in advance.
            press(requireMall(app).convertBtn.get(), "convertBtn");
            settle(app);
            return mallResult(app);
        },
        {CommandGroup::Play, "press the mall's claim button (convertBtn) and wait for what it sends", "mall claim"});
    driver.add("mall record", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   press(requireMall(app).recordBtn.get(), "recordBtn");
                   // The list is read only after the wait, so that rows filled from a reply are
                   // there to be counted.
                   settle(app);
                   return recordResult();
               },
               {CommandGroup::Play, "open the points mall's records and list them", "mall record"});
    driver.add("mall rule", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   press(requireMall(app).question.get(), "question");
                   app.engine().runFrames(2);
                   Json out = Json::object();
                   // False here is a result and not an error: the press worked, but no rules page
                   // was found after the two frames.
                   out["open"] = pageOf<catmerge::QZPointsMallRuleView>(ExtendsSceneType::PointsMallRule) != nullptr;
                   return out;
               },
               {CommandGroup::Play, "open the points mall's rules", "mall rule"});
    driver.add("mall help", "[Q]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   App& app = session.app();
                   if (a.size() == 0) {
                       press(requireMall(app).sendEmailBtn.get(), "sendEmailBtn");
                   } else {
                       auto* list = pageOf<catmerge::QZQuestionView>(ExtendsSceneType::Question);
                       if (!list) throw CommandError("the help question list is not open (mall help)");
                       const std::int64_t q = a.integer(0, "Q");
                       // Holds pointers to the page's own references, so nothing is copied and the
                       // number picks the button directly. The range test that follows must stay
                       // ahead of the indexing, as the array has just five entries.
                       const engine::Ref<engine::ugui::Button>* buttons[] = {&list->Q0, &list->Q1, &list->Q2, &list->Q3,
                                                                             &list->Q4};
                       if (q < 0 || q > 4) throw CommandError("Q is 0 to 3 (a question) or 4 (the mail button)");
                       press(buttons[q]->get(), "Q" + std::to_string(q));
                   }
                   app.engine().runFrames(2);
                   return helpResult();
               },
               {CommandGroup::Play, "open the mall's help list, or press its question Q (4: mail)", "mall help 0"});
    driver.add("mall mail", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   App& app = session.app();
                   // The answer page is tried first, so when both pages are open its mail button
                   // is the one pressed.
                   if (auto* answer = pageOf<catmerge::QZAnswerView>(ExtendsSceneType::Answer)) {
                       press(answer->sendMall.get(), "sendMall");
                   } else if (auto* list = pageOf<catmerge::QZQuestionView>(ExtendsSceneType::Question)) {
                       press(list->Q4.get(), "Q4");
                   } else {
                       throw CommandError("neither help page is open (mall help)");
                   }
                   app.engine().runFrames(1);
                   return helpResult();
               },
               {CommandGroup::Play, "press the mail button of the open help page", "mall mail"});
    driver.add("mall guide", "[next]",
               [&session](const Args& a) {
                   a.expectCount(0, 1);
                   App& app = session.app();
                   if (a.size() == 1) {
                       // Without an argument the command presses nothing and only reports, so the
                       // word is checked before it counts as a request to move on.
                       if (a.text(0, "next") != "next") a.fail("mall guide takes only 'next'");
                       engine::GameObject* object = catmerge::SDKUIManager::Instance().GetCommonView(
                           catmerge::SceneCommonType::GuideView_PointsMall);
                       auto* guide = object ? object->GetComponent<catmerge::QZGuideView_PointsMall>() : nullptr;
                       if (!guide) throw CommandError("the points-mall guide is not open");
                       press(guide->nextBtn.get(), "the guide's next control");
                       app.engine().runFrames(1);
                   }
                   Json out = Json::object();
                   // Read after the frame that follows the press, so when the last step closes the
                   // guide this is null and completed tells whether the guide has been recorded as
                   // finished.
                   out["guide"] = guideJson();
                   out["completed"] = catmerge::QZGuideBaseView::isCompleted(catmerge::QZGuideView_PointsMall::kKind);
                   return out;
               },
               {CommandGroup::Inspect, "the points mall's guide; next presses its next control", "mall guide next"});
    driver.add(
        "confirm", "[EMAIL]",
        [&session](const Args& a) {
            a.expectCount(0, 1);
            App& app = session.app();
            auto* page = pageOf<catmerge::QZConfirmInformationView>(ExtendsSceneType::ConfirmInformation);
            if (!page)
                throw CommandError("the confirm-information page is not open (mall claim on a gift or goods offer)");
            engine::ugui::InputField* field = page->mail.get();
            if (!field || !shown(&field->gameObject())) throw CommandError("the confirm page has no mail field shown");
            // With no argument the field keeps the text it has, so a prefilled address can be
            // confirmed as it is.
            if (a.size() == 1) field->setText(a.text(0, "EMAIL"));
            press(page->ok.get(), "ok");
            // Waits for what the press itself starts. The clock is moved on only afterwards, so
            // that the pause has begun by then.
            settle(app);
            // The application waits a second before it goes (the withdraw service's pause).
            app.engine().tick(1.1f);
            // The step of 1.1 seconds carries the clock past the one-second pause, and only then
            // can the request start. Without this second wait the result would be read while that
            // request is still in flight.
            settle(app);
            return confirmResult(app);
        },
        {CommandGroup::Play, "type an e-mail address into the confirm page and press ok", "confirm cat@mail.com"});
}

}  // namespace app
