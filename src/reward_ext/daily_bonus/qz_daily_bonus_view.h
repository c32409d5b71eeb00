// SPDX-License-Identifier: MIT
// QZDailyBonusView: the daily bonus's page, with three panels.
//
// noviceObj (the new-user envelope) shows first while the envelope is on and
// not taken; bonusRewardObj (the pop-up offering today's bonus) shows while
// the bonus is withdrawable; bonusObj (the ranking, the totals) otherwise.
// After the envelope is taken on the page the main panel shows with its own
// withdraw button, and the pop-up is not offered again on that page.
//
// An envelope of coins is taken through the envelope's own model
// (NoviceTaskModel::ReqCoin); an envelope of money through the withdraw page.
#pragma once

#include <functional>

#include "engine/object.h"
#include "reward_ext/daily_bonus/qz_daily_bonus_model.h"
#include "reward_ext/frame/qz_extends_view.h"

namespace engine::ugui {
class Button;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZDailyBonusView : public QZExtendsView {
public:
    engine::Ref<engine::GameObject> bonusObj;
    engine::Ref<engine::ugui::Text> totalBonus;
    engine::Ref<engine::ugui::Text> rankText;
    engine::Ref<engine::ugui::Text> todayBonusText;
    // The three leaders' rows.
    engine::Ref<engine::ugui::Text> otherRankText0;
    engine::Ref<engine::ugui::Text> otherRankText1;
    engine::Ref<engine::ugui::Text> otherRankText2;
    engine::Ref<engine::ugui::Button> recordBtn;
    engine::Ref<engine::ugui::Button> withdrawBtn;
    engine::Ref<engine::ugui::Button> noThanksBtn;

    engine::Ref<engine::GameObject> bonusRewardObj;
    engine::Ref<engine::ugui::Text> bonusAmountText;
    engine::Ref<engine::ugui::Button> bonusCloseBtn;
    engine::Ref<engine::ugui::Button> bonusWithdrawBtn;

    engine::Ref<engine::GameObject> noviceObj;
    engine::Ref<engine::ugui::Text> amountText;
    engine::Ref<engine::GameObject> light;
    engine::Ref<engine::ugui::Button> noNoviceThanksBtn;
    engine::Ref<engine::ugui::Button> noviceWithdrawBtn;

    QZDailyBonusConfigModel configModel;
    bool isNoviceShow = false;

    void Start() override;
    void FlushUI(const QZDailyBonusConfigModel& record);
    void OnWithdrawClick();
    void OnRecordClick();
    void OnNoviceWithdrawClick();
    void CloseView(bool isClickQuit);
    void OnNoThanksBtnClick();

    bool envelopeShown() const;

protected:
    void OnViewDisable() override;

private:
    void NoviceStart();
    void BonusRewardStart();
    void changed();
    void playAd(const char* placement, int video);
};

}  // namespace catmerge
