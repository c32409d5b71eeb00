// SPDX-License-Identifier: MIT
// The scratch card: a grid of nine symbol cells under a rub-off cover.
//
// ScratchCardModel::Show opens it when its view is not up and the
// `LuckyScratch` switch is on. No request: the model takes the built-in
// activity data (the ad gate). The view holds two cards, the current one and
// the next one behind it. A card's cells are laid out by the client so that
// three carry the winning symbol (the card's number) and six others six
// different grey symbols, at random places. The cover is locked while an ad is
// due; once it is 70 % cleared the winners animate and one second later the
// pay-out runs through the reward popup's ad-rebate settle. With the built-in
// gate a card is first unlocked by a rewarded ad and one opening allows one
// card, after which the view closes (the pay-out still runs).
//
// With a larger round the next card is dealt when the result view or the
// reward popup closes while the view is enabled (the scratch card pays through
// the popup, so its closing deals too); the cards swap places in two 0.5 s
// steps. Card numbers count up and wrap within the round; a number beyond the
// cover or symbol pictures reuses them from the first on.
//
// A finger guide hand loops along an editor-made path until the player first
// scratches; "ScratcherFingerGuide" (1) remembers that for good.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "reward/core/multicast.h"
#include "reward/games/erase_mask.h"
#include "reward/games/game_records.h"
#include "reward/view/qz_view.h"
#include "reward/view/view_model.h"

namespace engine::ugui {
class Animation;
class Button;
class HorizontalOrVerticalLayoutGroup;
class Image;
class Text;
class Texture2D;
struct Sprite;
}  // namespace engine::ugui

namespace catmerge {

class ButtonCustom;

class ScratchCardModel : public ZOZIV::ViewModel<ScratchCardModel> {
public:
    static constexpr const char* kModelName = "ScratchCardModel";

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    // Not part of the scratch card's own flow.
    void ReqFinished(Action success, Action fail) override;
};

class CardItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Image> cardIcon;
    int cardId = -1;
    engine::Ref<engine::ugui::Animation> ani;

    // Keeps the symbol, shows its picture, applies `grayMat` (none when empty).
    void SetIcon(int symbol, std::shared_ptr<engine::ugui::Sprite> sprite, const std::string& grayMat);
    void PlayAni();
    void StopAni();

    void Awake() override;

private:
    engine::ugui::Animation* Animation();
};

class CardLayout : public engine::Component {
public:
    static constexpr int kWinners = 3;

    std::vector<std::shared_ptr<engine::ugui::Sprite>> randomImages;
    std::vector<engine::Ref<CardItem>> items;
    std::string grayMat;
    int awardId = 0;
    // Cell index -> symbol, in placement order.
    std::vector<std::pair<int, int>> cardDic;
    std::vector<int> tempIndexList;
    std::vector<int> tempIdList;

    void Layout(int cardAwardId);
    void SetCardData();
    int GetSameIdCount(int id) const;
    void PlayAwardCardAni();
    void ResetLayout();
};

class ScratcherCard : public engine::Component {
public:
    static constexpr float kWinSpacing = 20;
    static constexpr float kSpacingDelay = 0.1f;

    engine::Ref<CardLayout> cardLayout;
    engine::Ref<EraseMask> scratchers;
    engine::Ref<engine::ugui::HorizontalOrVerticalLayoutGroup> winLayout;
    std::vector<std::shared_ptr<engine::ugui::Texture2D>> cards;
    int cardId = 0;
    bool isAwardCard = false;

    ScratcherCard();

    void BindEraseEvent(std::function<void()> easerStart, std::function<void()> easerEnd,
                        std::function<void(double)> easerProgressUpdate);
    void Layout(int cardIndex, bool isCurrentCard);
    void UpdateWinlayout();
    void UpdateCardLayout();
    void SetSpacing();
    void SetCurCardEraseLock(bool lock);
    void PlayCardAwardAni();
};

class QZScratcherView : public QZView {
public:
    static constexpr const char* kGuideKey = "ScratcherFingerGuide";
    static constexpr float kGuideLoopSeconds = 2;
    static constexpr float kEndWait = 1;
    static constexpr float kSwapSeconds = 0.5f;
    static constexpr float kNextScale = 0.92f;

    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<ScratcherCard> currentCard;
    engine::Ref<ScratcherCard> nextCard;
    engine::Ref<engine::ugui::Text> cardsLeftText;
    engine::Ref<engine::GameObject> lockView;
    engine::Ref<ButtonCustom> videoBtn;
    engine::Ref<engine::ugui::Text> tipsText;
    engine::Ref<engine::GameObject> guideView;
    engine::Ref<engine::GameObject> handObj;
    std::vector<engine::Vec3> path;

    int curCardIndex = 0;
    int nextCardIndex = 1;
    int totalCardNum = 8;
    // Cards finished since the view opened.
    int playTimes = 0;
    // The round's limit; -1 until first computed.
    int levelMaxPerRound = -1;
    engine::Vec3 currentCardPos{};
    engine::Vec3 nextCardPos{};

    void CloseView();
    void VedioClick();
    void CardInit();
    void UpdateLockView();
    void GuideCheck(bool isAdBack);
    void UpdateLeftCard();
    void CurCardUpdate(int cardId, bool isLockEaser);
    void NextCardUpdate(int cardId);
    void CardEventBind();
    void EaserStart();
    void EaserEnd();
    void EaserProgressUpdate(double value);
    void SettlementComplete();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine UpdateFingerGuide();
    engine::Routine GameEnd();

    Multicast<>::Id m_settlementClosed = 0;
    Multicast<>::Id m_rewardClosed = 0;
};

}  // namespace catmerge
