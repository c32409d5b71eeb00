// SPDX-License-Identifier: MIT
#include "app/bonus_pool_commands.h"

#include <string>
#include <vector>

#include "app/platform.h"
#include "backend/backend.h"
#include "engine/engine.h"
#include "engine/gui/types.h"
#include "engine/prefs.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/selectable.h"
#include "reward/boxes/ad_rebate.h"
#include "reward/core/player_info.h"
#include "reward/view/overlays.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_entrance.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_model.h"
#include "reward_ext/bonus_pool/qz_bonus_pool_view.h"
#include "reward_ext/bonus_pool_record/qz_bonus_pool_record.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_entrance.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_view.h"

namespace app {

namespace {

using catmerge::ExtendsSceneType;

// Reads what the bonus-pool and daily-bonus icons and pages show, and presses their buttons. Icons
// are found by searching the loaded scenes, pages by their key through SDKUIManager; both lookups
// pass over objects being destroyed. A button command needs its page open, presses, runs one frame
// and returns the same JSON as the matching inspect command. `pool settle` goes to the ad-rebate
// model instead and needs no page. No view is kept between commands; each looks it up afresh.
template <class T>
T* findComponent(Session& session) {
    for (engine::Scene* scene : session.app().engine().loadedScenes())
        for (const auto& root : scene->rootObjects())
            if (!root->isDestroying())
                for (T* found : root->GetComponentsInChildren<T>(true))
                    if (!found->isDestroying()) return found;
    return nullptr;
}

// Null covers three cases: no object under the key, an object without a T, and a view already
// being destroyed. Callers treat them alike, as a page that is not open.
template <class T>
T* page(ExtendsSceneType key) {
    engine::GameObject* object = catmerge::SDKUIManager::Instance().GetExtendsView(key);
    T* view = object ? object->GetComponent<T>() : nullptr;
    return view && !view->isDestroying() ? view : nullptr;
}

// A missing label gives null, which tells it from a label whose text is empty.
Json textOf(const engine::Ref<engine::ugui::Text>& ref) {
    auto* t = ref.get();
    return t ? Json(t->text()) : Json();
}

// An empty reference counts as not shown. activeInHierarchy also needs every parent to be active,
// so a part on a hidden panel is not shown either.
bool shown(const engine::Ref<engine::GameObject>& ref) { return ref && ref->activeInHierarchy(); }
bool shown(const engine::Ref<engine::ugui::Button>& ref) { return ref && ref->gameObject().activeInHierarchy(); }
bool shown(const engine::Ref<engine::ugui::Text>& ref) { return ref && ref->gameObject().activeInHierarchy(); }

// Gives the text that the toast view holds; whether the toast is visible is not tested, so the
// text may be from an earlier message.
Json toastJson() {
    catmerge::QZToastView* view = catmerge::QZToastView::Instance();
    if (!view || !view->contentText) return nullptr;
    return view->contentText->text();
}

// Copies the record's fields as they are, except `withdrawable`, which isWithdrawable works out
// from the record on each call.
Json coinInfoJson(const catmerge::QZAdRebateCoinInfo& i) {
    return {{"coin", i.coin},
            {"take", i.take},
            {"todayBonus", i.todayBonus},
            {"yesterdayBonus", i.yesterdayBonus},
            {"minAmount", i.minAmount},
            {"rate", i.rate},
            {"curTime", i.curTime},
            {"isLocalZone", i.isLocalZone},
            {"withdrawable", catmerge::isWithdrawable(i)}};
}

// Icon, page, rule and player record are read independently: one that is missing gives null and
// does not stop the others.
Json poolResult(Session& session) {
    Json out = Json::object();
    Json icon = nullptr;
    // The search takes in inactive objects too, so an icon can be found and still report `shown`
    // as false; null means there is no icon at all.
    if (auto* e = findComponent<catmerge::QZBonusPoolEntrance>(session)) {
        icon = Json::object();
        icon["shown"] = e->gameObject().activeInHierarchy();
        icon["enabled"] = e->buttonEnabled();
        icon["bonus"] = textOf(e->bonusTxt);
        // The label is reported only while the countdown is shown, but `seconds` is given either
        // way.
        icon["countdown"] = e->countdownShown() ? textOf(e->timeTex) : Json();
        icon["seconds"] = e->updateTime();
        icon["info"] = e->info() ? coinInfoJson(*e->info()) : Json();
    }
    out["icon"] = std::move(icon);
    Json view = nullptr;
    // `take` here comes from the record the page holds, and `playerInfo` below from PlayerInfo, so
    // the two can be compared.
    if (auto* v = page<catmerge::QZBonusPoolView>(ExtendsSceneType::BonusPool)) {
        view = {{"todayCoin", textOf(v->todayCoin)},       {"todayAmount", textOf(v->todayAmount)},
                {"tomorrowCoin", textOf(v->tomorrowCoin)}, {"tomorrowAmount", textOf(v->tomorrowAmount)},
                {"withdrawShown", shown(v->withdrawBtn)},  {"isCanWithdraw", v->isCanWithdraw},
                {"take", v->_adRebateCoinInfo.take}};
    }
    out["page"] = std::move(view);
    auto* rule = page<catmerge::QZBonusPoolRuleView>(ExtendsSceneType::BonusPoolRule);
    out["rule"] = rule ? textOf(rule->bonusPoolRule2) : Json();
    const auto& held = catmerge::PlayerInfo::PlayerWithdrawInfo;
    out["playerInfo"] = held ? coinInfoJson(*held) : Json();
    // Gives 0 both for a key that was not saved and for a saved 0.
    out["lastAutoShow"] = engine::Prefs::current().GetInt(catmerge::QZBonusPoolEntrance::kAutoShowKey, 0);
    out["toast"] = toastJson();
    return out;
}

// The daily-bonus counterpart of poolResult, with the same use of null for a missing icon or page.
Json bonusResult(Session& session) {
    Json out = Json::object();
    Json icon = nullptr;
    if (auto* e = findComponent<catmerge::QZDailyBonusEntrance>(session)) {
        icon = Json::object();
        icon["shown"] = e->gameObject().activeInHierarchy();
        icon["tips"] = e->BadgeShown();
        icon["countdown"] = e->countdownShown() ? textOf(e->timeTex) : Json();
        icon["seconds"] = e->updateTime();
    }
    out["icon"] = std::move(icon);
    Json view = nullptr;
    if (auto* v = page<catmerge::QZDailyBonusView>(ExtendsSceneType::DailyBonus)) {
        // The envelope is tested first, so it wins if both panels are active; "main" means that
        // neither is.
        const char* panel = shown(v->noviceObj) ? "envelope" : shown(v->bonusRewardObj) ? "popup" : "main";
        // `todayBonusText` is null while its label is hidden. The other texts are given even when
        // their panel is not the one showing.
        view = {{"panel", panel},
                {"totalBonus", textOf(v->totalBonus)},
                {"rankText", textOf(v->rankText)},
                {"todayBonusText", shown(v->todayBonusText) ? textOf(v->todayBonusText) : Json()},
                {"ranks", {textOf(v->otherRankText0), textOf(v->otherRankText1), textOf(v->otherRankText2)}},
                {"withdrawShown", shown(v->withdrawBtn)},
                {"bonusAmount", textOf(v->bonusAmountText)},
                {"envelopeAmount", textOf(v->amountText)},
                {"isTakeBonus", v->configModel.isTakeBonus},
                {"isTakeEnvelope", v->configModel.isTakeEnvelope}};
    }
    out["page"] = std::move(view);
    out["lastAutoShow"] = engine::Prefs::current().GetInt(catmerge::QZDailyBonusEntrance::kAutoShowKey, 0);
    out["toast"] = toastJson();
    return out;
}

// Both record pages use the same view class, so the key alone decides which one is read. An
// unknown name is an argument error, while a known page that is not open is a CommandError.
Json recordsResult(const Args& a) {
    const std::string& name = a.text(0, "KEY");
    ExtendsSceneType key = name == "BonusPoolRecord"    ? ExtendsSceneType::BonusPoolRecord
                           : name == "DailyBonusRecord" ? ExtendsSceneType::DailyBonusRecord
                                                        : ExtendsSceneType::None;
    if (key == ExtendsSceneType::None) a.fail("KEY is BonusPoolRecord or DailyBonusRecord");
    auto* view = page<catmerge::QZBonusPoolRecordView>(key);
    if (view == nullptr) throw CommandError(name + " is not open");
    Json rows = Json::array();
    engine::GameObject* content = view->RecordItemContent.get();
    // Without a content object the count is 0 and the reply has an empty `rows`.
    const int count = content ? content->transform().childCount() : 0;
    // Child 0 is left out: with four children, the rows come from children 1, 2 and 3.
    for (int i = 1; i < count; ++i) {
        engine::GameObject& row = content->transform().getChild(i)->gameObject();
        // A row marked for destruction can still be among the children, and would show up as a
        // stale entry.
        if (row.isDestroying()) continue;
        // Finds a named part of the row and its Text. Null stands for a missing part as well as
        // for a part without a Text; the callers turn it into an empty string.
        auto child = [&row](const char* part) -> engine::ugui::Text* {
            engine::Transform* t = row.transform().find(part);
            return t ? t->gameObject().GetComponent<engine::ugui::Text>() : nullptr;
        };
        auto* state = child("State");
        rows.push_back({{"time", child("Time") ? child("Time")->text() : std::string()},
                        {"count", child("Count") ? child("Count")->text() : std::string()},
                        {"state", state ? state->text() : std::string()},
                        {"colour", state ? engine::gui::formatColor(state->color()) : std::string()}});
    }
    return {{"key", name}, {"rows", std::move(rows)}};
}

// Throws for a hidden button, so a script cannot press what a player could not see. The same test
// covers an empty reference, which makes the call through `button` below valid.
void press(const engine::Ref<engine::ugui::Button>& button, const char* what) {
    if (!shown(button)) throw CommandError(std::string(what) + " is not shown");
    button->Press();
}

}  // namespace

// The handlers hold `session` by reference, so it must outlive their use by the driver.
void addBonusPoolCommands(Driver& driver, Session& session) {
    driver.add("pool", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return poolResult(session);
               },
               {CommandGroup::Inspect, "the bonus-pool icon, its countdown, the page and the record it holds", "pool"});
    driver.add("pool withdraw", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   auto* view = page<catmerge::QZBonusPoolView>(ExtendsSceneType::BonusPool);
                   if (!view) throw CommandError("the bonus pool is not open");
                   // Calls the view's handler directly and does not go through press(), so the
                   // button being hidden does not stop it; `withdrawShown` in the reply tells
                   // whether it is shown.
                   view->OnWithdrawClick();
                   // One frame runs between the click and the reading, so changes made in that
                   // frame are in the reply.
                   session.app().engine().runFrames(1);
                   return poolResult(session);
               },
               {CommandGroup::Play, "press the bonus pool's withdraw button", "pool withdraw"});
    driver.add(
        "pool settle", "[N]",
        [&session](const Args& a) {
            a.expectCount(0, 1);
            const std::int64_t count = a.size() == 1 ? a.integer(0, "N") : 1;
            // The count is checked before the first request, so a bad N settles nothing. Without
            // an argument it is 1.
            if (count < 1 || count > 100) a.fail("N is 1 to 100");
            session.app();
            // The callback ignores its answer, so `settles` is the number of requests made, not of
            // answers received.
            for (std::int64_t i = 0; i < count; ++i)
                catmerge::AdRebateModel::ReqFinished([](const catmerge::AdRebateInfo&) {});
            return Json{{"settles", count}};
        },
        {CommandGroup::Test, "settle rewarded ads through the ad-rebate model: today's bonus grows", "pool settle 2"});
    driver.add("pool tips", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   auto* view = page<catmerge::QZBonusPoolView>(ExtendsSceneType::BonusPool);
                   if (!view) throw CommandError("the bonus pool is not open");
                   // press() refuses a hidden button, so this fails with a message instead of
                   // opening the rules from a page that does not offer them.
                   press(view->tipBtn, "the tips button");
                   session.app().engine().runFrames(1);
                   return poolResult(session);
               },
               {CommandGroup::Play, "press the bonus pool's tips button", "pool tips"});
    driver.add("bonus", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   return bonusResult(session);
               },
               {CommandGroup::Inspect, "the daily-bonus icon, its countdown and the page's panels", "bonus"});
    driver.add("bonus withdraw", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   auto* view = page<catmerge::QZDailyBonusView>(ExtendsSceneType::DailyBonus);
                   if (!view) throw CommandError("the daily bonus is not open");
                   // The envelope panel has its own withdraw button, so the page's handler is not
                   // called while that panel is up.
                   if (shown(view->noviceObj)) throw CommandError("the envelope panel is up: use `bonus envelope`");
                   view->OnWithdrawClick();
                   session.app().engine().runFrames(1);
                   return bonusResult(session);
               },
               {CommandGroup::Play, "press the daily bonus's withdraw button", "bonus withdraw"});
    driver.add("bonus envelope", "",
               [&session](const Args& a) {
                   a.expectCount(0);
                   auto* view = page<catmerge::QZDailyBonusView>(ExtendsSceneType::DailyBonus);
                   if (!view) throw CommandError("the daily bonus is not open");
                   // Works in the opposite case to `bonus withdraw`: it throws unless the
                   // envelope's button is showing.
                   press(view->noviceWithdrawBtn, "the envelope's withdraw button");
                   session.app().engine().runFrames(1);
                   return bonusResult(session);
               },
               {CommandGroup::Play, "press the envelope panel's withdraw button", "bonus envelope"});
    driver.add("records", "KEY",
               [](const Args& a) {
                   // This handler captures no session and runs no frame; it reads a page that is
                   // already open.
                   a.expectCount(1);
                   return recordsResult(a);
               },
               {CommandGroup::Inspect, "the rows of an open withdraw record page: time, count, state, colour",
                "records BonusPoolRecord"});
}

}  // namespace app
