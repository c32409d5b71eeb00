// SPDX-License-Identifier: MIT
// The bonus pool's page and its rule page.
//
// The page shows yesterday's bonus (withdrawable today) and today's bonus
// (withdrawable tomorrow), in points and in money, from the record its model
// holds. A withdrawal pays yesterday's bonus through the withdraw page; on
// success the record is marked taken and told to the player-info store and
// to the icon. The record buttons lead a USD account to the virtual card.
#pragma once

#include "engine/object.h"
#include "reward/core/player_info.h"
#include "reward_ext/frame/qz_extends_view.h"

namespace engine::ugui {
class Button;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZBonusPoolView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::ugui::Button> helpBtn;
    engine::Ref<engine::ugui::Button> withdrawBtn;
    engine::Ref<engine::ugui::Button> tipBtn;
    engine::Ref<engine::ugui::Button> recordBtn;
    engine::Ref<engine::ugui::Text> todayCoin;
    engine::Ref<engine::ugui::Text> todayAmount;
    engine::Ref<engine::ugui::Text> tomorrowCoin;
    engine::Ref<engine::ugui::Text> tomorrowAmount;

    QZAdRebateCoinInfo _adRebateCoinInfo;
    bool isCanWithdraw = false;

    void Start() override;
    void CloseView();
    void OnWithdrawClick();
    void OnHelpClick();
    void OnRecordClick();
    void OnTipsClick();

private:
    void showTaken();
};

class QZBonusPoolRuleView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::ugui::Text> bonusPoolRule2;

    void Start() override;
    void CloseView();
};

// The one "Records" action of the pages that pay money: the virtual card for
// a USD account, else `open`.
void openRecordsOrCard(void (*open)());

}  // namespace catmerge
