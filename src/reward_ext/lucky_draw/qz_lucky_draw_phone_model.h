// SPDX-License-Identifier: MIT
// The page models of the lucky draw for a phone, and the campaign's state.
//
// QZLuckyDrawPhoneModel loads the campaign ("/api/game/config", code
// "lucky_draw"), asks the e-commerce partner for this player's campaign when
// the campaign text says so, and then opens the page. A load that is refused,
// fails, or brings a campaign that is not JSON or has no cells leaves the page
// closed; only the developer log records it (the listener of Show is not told).
//
// The campaign's state lives in the preferences store, one key per property,
// read and written at once: keys held, phone and partner keys of the run, the
// day's task claims and spins left, the run's first and over dates and the
// date of the last day roll-over. The run and day rules that change them
// (StartRunIfNew, RollDay) are the model's; the page applies them when it
// starts. The spin rules are the page's (qz_lucky_draw_phone_view.h).
//
// QZLuckyDrawPhoneRuleModel opens the rule page at once. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/lucky_draw/lucky_draw_records.h"

namespace catmerge {

class QZLuckyDrawPhoneModel : public ZOZIVExtends::ViewModel<QZLuckyDrawPhoneModel> {
public:
    static constexpr const char* kModelName = "QZLuckyDrawPhoneModel";
    static constexpr const char* kConfigPath = "/api/game/config";
    static constexpr const char* kPartnerCheckPath = "/api/game/lazada/query";
    static constexpr const char* kLoadFailLabel = "获取抽手机界面失败";
    static constexpr const char* kPartnerCheckFailLabel = "获取lazada广告配置失败";

    static constexpr const char* kPhoneKey = "LUCKY_DRAW_PHONE_KEY";
    static constexpr const char* kLazadaKey = "LUCKY_DRAW_LAZADA_KEY";
    static constexpr const char* kKeyCountKey = "LUCKY_DRAW_KEY";
    static constexpr const char* kSignKey = "LUCKY_DRAW_TASK_SIGN";
    static constexpr const char* kLazadaTaskKey = "LUCKY_DRAW_TASK_LAZADA";
    static constexpr const char* kTitleKey = "LUCKY_DRAW_PHONE_TITLE";
    static constexpr const char* kGuideKey = "LUCKY_DRAW_PHONE_GUIDE";
    static constexpr const char* kDrawCountKey = "EveryDayDrawCount";

    QZLuckyDrawPhoneModel();

    // Names of the two prizes once the page has started.
    std::string title1;
    std::string title2;

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    // The partner's campaign for this player; `finish` always runs, with a
    // bean whose show is false when there is none or the partner is not asked.
    void Lazada(bool isShowLazada, std::function<void(const LazadaBean&)> finish);
    // Asks the server whether the partner task is done (loading overlay shown);
    // `done` runs only when the answer is a count above 0.
    void QueryLazada(std::function<void()> done);

    // The data of the last successful load; null before one.
    LuckyDrawData* Data();
    const LuckyDrawData* Data() const;

    // The state, one preferences key each.
    int phonekey() const;
    void phonekey(int value);
    int lazadakey() const;
    void lazadakey(int value);
    int keyCount() const;
    void keyCount(int value);
    int signCount() const;
    void signCount(int value);
    int lazadaCount() const;
    void lazadaCount(int value);
    int EveryDayDrawCount() const;
    void EveryDayDrawCount(int value);
    // "_Year", "_Month", "_Day": the last day roll-over.
    lucky_draw::LocalDate SignDate() const;
    void SignDate(lucky_draw::LocalDate date);
    lucky_draw::LocalDate ActivityStart() const;
    void ActivityStart(lucky_draw::LocalDate date);
    lucky_draw::LocalDate ActivityOver() const;
    void ActivityOver(lucky_draw::LocalDate date);

    // A new run for a campaign title other than the stored one, or on the
    // stored over day: keys and tasks back to their start, dates from today.
    // True when a run started.
    bool StartRunIfNew(const std::string& title, lucky_draw::LocalDate today);
    enum class DayRoll { First, NewDay, None };
    // The day roll-over: the first date stored, or a later day's reset.
    DayRoll RollDay(lucky_draw::LocalDate today);
    // Stores today as the roll-over date; with `reset`, the day's counters too.
    void SaveSignTime(bool reset, lucky_draw::LocalDate today);

private:
    std::shared_ptr<int> m_alive;
};

class QZLuckyDrawPhoneRuleModel : public ZOZIVExtends::ViewModel<QZLuckyDrawPhoneRuleModel> {
public:
    static constexpr const char* kModelName = "QZLuckyDrawPhoneRuleModel";

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

}  // namespace catmerge
