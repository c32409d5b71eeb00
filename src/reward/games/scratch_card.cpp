// SPDX-License-Identifier: MIT
#include "reward/games/scratch_card.h"

#include <random>

#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/tween.h"
#include "engine/ugui/animation.h"
#include "engine/ugui/canvas.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/layout.h"
#include "framework/node/utils.h"
#include "framework/ui/screen_fit.h"
#include "reward/boxes/box_models.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/ad_model.h"
#include "reward/core/frame_const.h"
#include "reward/core/languages_tool.h"
#include "reward/core/track_model.h"
#include "reward/core/zoziv.h"
#include "reward/games/game_round.h"
#include "reward/view/audio_manager.h"
#include "reward/view/sdk_res_config.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/settlement.h"
#include "reward/view/view_helpers.h"

namespace catmerge {

namespace tween = engine::tween;

namespace {

// Runs the scratch-card game from its opening to the next card. The model opens the view from
// built-in data and settles a finished game through a request. The view keeps two cards, one to
// scratch and one waiting, each with a rub-off cover over its symbol cells. When a cover ends,
// GameEnd plays the winning cells and opens the reward view; when the reward or settlement view
// closes, SettlementComplete swaps the two cards and deals again. The view's lock and the covers'
// locks hold back input between these steps.
constexpr const char* kSetSpacing = "SetSpacing";

// A uniform draw in [0, count - 1), upper bound excluded; 0 when one or two are left.
int drawBelowLast(std::mt19937& generator, std::size_t count) {
    // The distribution includes both ends, hence the - 2 below: a count of 5 draws from 0 to 3. A
    // count of 1 would give it the range 0 to -1, which is not allowed, so small counts return
    // early.
    if (count <= 2) return 0;
    return std::uniform_int_distribution<int>(0, static_cast<int>(count) - 2)(generator);
}

// A card number within a picture list: numbers beyond it start over at its first picture.
std::size_t wrapped(int number, std::size_t count) {
    // The count is made signed first, so that a negative number is not converted to a huge
    // unsigned one. With 3 pictures, 7 gives 1 and -1 gives 2. An empty list would divide by zero,
    // so callers test for it.
    const int n = static_cast<int>(count);
    return static_cast<std::size_t>(((number % n) + n) % n);
}

void setShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

void reportCards(const char* event, int cards, bool withPage) {
    TrackValues values{{"cards_num", std::to_string(cards)}};
    if (withPage) values["page_name"] = FrameConst::pageNameOf(SceneType::ScratchCard);
    TrackModel::ReportEventLogged(event, values);
}

}  // namespace

// ---- model ----

void ScratchCardModel::Show(ViewListener newListener) {
    ShowIfAdmitted(SceneType::ScratchCard, std::move(newListener));
}

void ScratchCardModel::ReqStar(Action success, Action fail) {
    auto data = BuiltInOpening(*this, SceneType::ScratchCard, std::move(success), std::move(fail));
    // BuiltInOpening has already logged the error and run the fail callback.
    if (!data) return;
    // The data goes in before the view opens, because the view's Start reads the play limit and
    // the ad gate from the model.
    SetCommonData(data->ads, data->award, data->userCoin);
    ShowView();
    ReqSuccessCallback();
}

void ScratchCardModel::ReqFinished(Action success, Action fail) {
    GameRequest request = FinishedRequest();
    // The lambdas hold a bare this, so the model has to outlive the request. An unreadable reply
    // is handed back as an error instead of being kept.
    request.read = [this](const Json& data) -> engine::Status {
        auto record = KeepReply<KDData_ScratchCard>(data, "the scratch card's data");
        if (!record) return engine::Error{record.error()};
        return {};
    };
    request.then = [this] {
        ShowSettlement();
        SyncCoin();
    };
    SendGameRequest(std::move(request), std::move(success), std::move(fail));
}

// ---- cells ----

void CardItem::Awake() {
    if (!cardIcon)
        if (engine::Transform* icon = transform().find("cardIcon"))
            cardIcon = engine::Ref<engine::ugui::Image>(icon->gameObject().GetComponent<engine::ugui::Image>());
}

void CardItem::SetIcon(int symbol, std::shared_ptr<engine::ugui::Sprite> sprite, const std::string& grayMat) {
    cardId = symbol;
    if (engine::ugui::Image* icon = cardIcon.get()) {
        icon->setSprite(std::move(sprite));
        icon->setMaterial(grayMat);
    }
}

engine::ugui::Animation* CardItem::Animation() {
    // Looked up on first use and then kept; true includes inactive children. A cell without an
    // animation is searched again at each call, and PlayAni and StopAni then do nothing.
    if (!ani)
        ani = engine::Ref<engine::ugui::Animation>(gameObject().GetComponentInChildren<engine::ugui::Animation>(true));
    return ani.get();
}

void CardItem::PlayAni() {
    if (auto* a = Animation()) a->Play();
}

void CardItem::StopAni() {
    if (auto* a = Animation()) a->Stop();
}

// Deals cells in random order: the first kWinners placements get the award symbol, and each later
// one takes a symbol out of tempIdList, so no losing symbol appears twice. This needs at least
// items.size() - kWinners symbols besides the award.
void CardLayout::Layout(int cardAwardId) {
    awardId = cardAwardId;
    cardDic.clear();
    tempIndexList.clear();
    tempIdList.clear();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) tempIndexList.push_back(i);
    for (int i = 0; i < static_cast<int>(randomImages.size()); ++i)
        if (i != awardId) tempIdList.push_back(i);
    std::mt19937 generator(static_cast<std::mt19937::result_type>(Utils::random()()));
    // Every draw keeps below the last entry, so the last symbol of the list is
    // never drawn and the last cell is always placed last (never a winner).
    for (std::size_t placed = 0; placed < items.size(); ++placed) {
        const int r = drawBelowLast(generator, tempIndexList.size());
        int symbol = awardId;
        if (placed >= kWinners) {
            if (tempIdList.empty()) {
                engine::Log::error("the scratch card has too few symbols for its cells");
                // No picture has number -1, so SetCardData gives this cell a null sprite, and it
                // cannot count as a winner.
                symbol = -1;
            } else {
                const int k = drawBelowLast(generator, tempIdList.size());
                symbol = tempIdList[static_cast<std::size_t>(k)];
                tempIdList.erase(tempIdList.begin() + k);
            }
        }
        // The draw r is a position in the list of free cells, not a cell number. With {0, 1, 3}
        // left, r = 1 fills cell 1 and r = 2 would fill cell 3. Erasing the entry gives each cell
        // exactly one symbol.
        cardDic.emplace_back(tempIndexList[static_cast<std::size_t>(r)], symbol);
        tempIndexList.erase(tempIndexList.begin() + r);
    }
    SetCardData();
}

void CardLayout::SetCardData() {
    for (const auto& [cell, symbol] : cardDic) {
        CardItem* item = items[static_cast<std::size_t>(cell)].get();
        if (!item) continue;
        // The number is checked before it is used as an index, and the cell keeps it as its cardId
        // even when no picture belongs to it.
        const bool known = symbol >= 0 && symbol < static_cast<int>(randomImages.size());
        item->SetIcon(symbol, known ? randomImages[static_cast<std::size_t>(symbol)] : nullptr,
                      symbol == awardId ? std::string() : grayMat);
    }
}

int CardLayout::GetSameIdCount(int id) const {
    int count = 0;
    for (const auto& ref : items)
        if (const CardItem* item = ref.get(); item && item->cardId == id) ++count;
    return count;
}

void CardLayout::PlayAwardCardAni() {
    for (const auto& ref : items)
        if (CardItem* item = ref.get()) {
            // The cells are reused from card to card, so the losing ones are stopped explicitly in
            // case they were winners before.
            if (item->cardId == awardId)
                item->PlayAni();
            else
                item->StopAni();
        }
}

void CardLayout::ResetLayout() {
    for (const auto& ref : items)
        if (CardItem* item = ref.get()) item->StopAni();
}

// ---- card ----

ScratcherCard::ScratcherCard() {
    // Invoke and CancelInvoke find the method by this name, so it has to be exposed before
    // UpdateWinlayout schedules it.
    exposeMethod(kSetSpacing, [this] { SetSpacing(); });
}

void ScratcherCard::BindEraseEvent(std::function<void()> easerStart, std::function<void()> easerEnd,
                                   std::function<void(double)> easerProgressUpdate) {
    EraseMask* mask = scratchers.get();
    if (!mask) return;
    // Listeners are added and never removed here, so bind each card once; a second call would run
    // every handler twice for one scratch.
    mask->eraserStartEvent.add(std::move(easerStart));
    mask->eraserEndEvent.add(std::move(easerEnd));
    mask->eraserProgressEvent.add(std::move(easerProgressUpdate));
}

void ScratcherCard::Layout(int cardIndex, bool isCurrentCard) {
    cardId = cardIndex;
    isAwardCard = isCurrentCard;
    EraseMask* mask = scratchers.get();
    if (mask) mask->EraseInit(cards.empty() ? nullptr : cards[wrapped(cardIndex, cards.size())]);
    // The waiting card gets only a fresh cover. Its symbols are dealt when it becomes the current
    // card and is laid out again.
    if (isCurrentCard) {
        UpdateWinlayout();
        UpdateCardLayout();
    }
    if (CardLayout* layout = cardLayout.get()) layout->ResetLayout();
    // A cover hides itself when it ends, so a reused card has to show it again.
    if (mask) mask->gameObject().SetActive(true);
}

void ScratcherCard::UpdateWinlayout() {
    engine::ugui::HorizontalOrVerticalLayoutGroup* group = winLayout.get();
    if (!group) return;
    if (auto* rect = group->GetComponent<engine::ugui::RectTransform>())
        engine::ugui::LayoutRebuilder::ForceRebuildLayoutImmediate(*rect);
    // Drops a call still pending from an earlier layout, so that just one spacing change follows
    // the latest rebuild.
    CancelInvoke(kSetSpacing);
    Invoke(kSetSpacing, kSpacingDelay);
}

void ScratcherCard::UpdateCardLayout() {
    CardLayout* layout = cardLayout.get();
    if (!layout) return;
    if (layout->randomImages.empty()) {
        engine::Log::error("the scratch card has no symbol pictures");
        return;
    }
    // The card number, not chance, decides the winning symbol: card 7 with 5 pictures wins with
    // symbol 2. The number wraps apart from the cover pictures, whose list may have another
    // length.
    layout->Layout(static_cast<int>(wrapped(cardId, layout->randomImages.size())));
}

void ScratcherCard::SetSpacing() {
    if (auto* group = winLayout.get()) group->spacing = kWinSpacing;
}

void ScratcherCard::SetCurCardEraseLock(bool lock) {
    if (EraseMask* mask = scratchers.get()) mask->SetLock(lock);
}

void ScratcherCard::PlayCardAwardAni() {
    if (CardLayout* layout = cardLayout.get()) layout->PlayAwardCardAni();
}

// ---- view ----

void QZScratcherView::Start() {
    BindClick(closeBtn.get(), this, &QZScratcherView::CloseView);
    BindClick(videoBtn.get(), this, &QZScratcherView::VedioClick);
    if (ButtonCustom* b = videoBtn.get()) b->isOpenClickScale = true;
    // Both resting places are saved before the first swap, since the swap animation later moves
    // either card to either place.
    if (ScratcherCard* c = currentCard.get()) currentCardPos = c->transform().localPosition();
    if (ScratcherCard* c = nextCard.get()) nextCardPos = c->transform().localPosition();
    CardInit();
    UpdateLockView();
    GuideCheck(false);
    UpdateLeftCard();
}

// Either the settlement or the reward view may close after a game, and both lead to the next card.
// The returned ids are kept so that OnDisable can remove exactly these listeners.
void QZScratcherView::OnEnable() {
    engine::Ref<QZScratcherView> self(this);
    auto deal = [self] {
        if (QZScratcherView* v = self.get()) v->SettlementComplete();
    };
    m_settlementClosed = SettlementModel::closeCallback().add(deal);
    m_rewardClosed = QZRewardView::closeCallback().add(deal);
}

void QZScratcherView::OnDisable() {
    SettlementModel::closeCallback().remove(m_settlementClosed);
    QZRewardView::closeCallback().remove(m_rewardClosed);
    m_settlementClosed = m_rewardClosed = 0;
}

void QZScratcherView::CloseView() { QuitView(); }

void QZScratcherView::CardInit() {
    CurCardUpdate(curCardIndex, false);
    NextCardUpdate(nextCardIndex);
    // Bound once, after both cards have covers; later deals reuse the same objects and their
    // listeners.
    CardEventBind();
}

void QZScratcherView::CurCardUpdate(int cardId, bool isLockEaser) {
    ScratcherCard* card = currentCard.get();
    if (!card) return;
    card->Layout(cardId, true);
    const ScratchCardModel& model = ScratchCardModel::Instance();
    // The cover is locked when the caller asks, when the limit is reached or when an ad is due.
    // Passing false therefore does not promise an unlocked card.
    card->SetCurCardEraseLock(isLockEaser || model.IsUpLimit() || model.IsAdPlay());
}

void QZScratcherView::NextCardUpdate(int cardId) {
    ScratcherCard* card = nextCard.get();
    if (!card) return;
    card->Layout(cardId, false);
    card->SetCurCardEraseLock(true);
}

void QZScratcherView::CardEventBind() {
    engine::Ref<QZScratcherView> self(this);
    // Both cards are bound now because SettlementComplete swaps their roles without binding again.
    for (const auto* ref : {&currentCard, &nextCard})
        if (ScratcherCard* card = ref->get())
            card->BindEraseEvent(
                [self] {
                    if (QZScratcherView* v = self.get()) v->EaserStart();
                },
                [self] {
                    if (QZScratcherView* v = self.get()) v->EaserEnd();
                },
                [self](double value) {
                    if (QZScratcherView* v = self.get()) v->EaserProgressUpdate(value);
                });
}

void QZScratcherView::UpdateLockView() {
    const ScratchCardModel& model = ScratchCardModel::Instance();
    const LanguagesTool& texts = LanguagesTool::Ins();
    // The limit is tested before the ad: once it is reached no ad can unlock a card, so the button
    // is hidden as well.
    if (model.IsUpLimit()) {
        setShown(lockView, true);
        if (ButtonCustom* b = videoBtn.get()) b->gameObject().SetActive(false);
        if (auto* t = tipsText.get()) t->setText(texts.GetTextByKey("ComeBackTomorrow"));
    } else if (model.IsAdPlay()) {
        setShown(lockView, true);
        if (ButtonCustom* b = videoBtn.get()) b->gameObject().SetActive(true);
        if (auto* t = tipsText.get()) t->setText(texts.GetTextByKey("UnlockThisCard"));
    } else {
        setShown(lockView, false);
    }
}

void QZScratcherView::UpdateLeftCard() {
    // The value -1 means not computed yet; RoundLimit never returns a negative number, so this
    // runs once per view. With a round of 5 and no plays, card index 2 shows 3 left.
    if (levelMaxPerRound == -1) {
        levelMaxPerRound = RoundLimit(ScratchCardModel::Instance().commonData);
        totalCardNum = levelMaxPerRound - playTimes;
    }
    if (auto* t = cardsLeftText.get()) t->setText(std::to_string(totalCardNum - curCardIndex));
}

void QZScratcherView::VedioClick() {
    if (isLockView) return;
    // Set before the ad is requested, so a second click cannot start another one while it loads or
    // shows.
    isLockView = true;
    engine::Ref<QZScratcherView> self(this);
    auto unlock = [self] {
        if (QZScratcherView* v = self.get()) v->isLockView = false;
    };
    RewardedAdHandlers handlers;
    handlers.loadFail = [unlock] {
        unlock();
        TrackModel::ReportEventLogged("scratch_buttom_click", TrackValues{{"is_sucessful", "0"}});
    };
    handlers.showFail = unlock;
    handlers.close = [self, unlock](bool earned) {
        // Unlocked before the checks, so that an ad closed without earning leaves the button
        // usable for another try.
        unlock();
        QZScratcherView* v = self.get();
        if (!v || !earned) return;
        if (auto* b = v->closeBtn.get()) b->gameObject().SetActive(false);
        setShown(v->lockView, false);
        if (ScratcherCard* card = v->currentCard.get()) card->SetCurCardEraseLock(false);
        // Passing true skips the gate test, because the model may still report an ad as due
        // although it was just watched.
        v->GuideCheck(true);
        TrackModel::ReportEventLogged("scratch_buttom_click", TrackValues{{"is_sucessful", "1"}});
    };
    AdModel::PlayRewarded(std::string(toString(SceneType::ScratchCard)), std::move(handlers));
}

void QZScratcherView::GuideCheck(bool isAdBack) {
    const ScratchCardModel& model = ScratchCardModel::Instance();
    if (!isAdBack && (model.IsUpLimit() || model.IsAdPlay())) return;
    // EaserStart stores this key, so the guide comes back at each opening until the player has
    // scratched once.
    if (engine::Prefs::current().HasKey(kGuideKey)) {
        setShown(guideView, false);
        return;
    }
    StartCoroutine(UpdateFingerGuide());
}

engine::Routine QZScratcherView::UpdateFingerGuide() {
    setShown(guideView, true);
    setShown(handObj, false);
    co_await engine::EndOfFrame{};
    // The hand is fetched only after the wait, so one destroyed during that frame ends the guide
    // here.
    engine::GameObject* hand = handObj.get();
    if (!hand) co_return;
    engine::Vec3 shift{};
    if (engine::ugui::Camera* camera = SDKUIManager::Instance().UICamera()) shift = camera->transform().position();
    std::vector<engine::Vec3> points;
    // The path is given relative to the UI camera and flattened to z 0: point (1, 2) with the
    // camera at (10, 0) becomes (11, 2, 0).
    for (const engine::Vec3& p : path) points.push_back(engine::Vec3{p.x + shift.x, p.y + shift.y, 0});
    if (points.empty()) co_return;
    hand->transform().setPosition(points.front());
    hand->SetActive(true);
    // A single point gives no path to follow, so the hand just stays there.
    if (points.size() < 2) co_return;
    tween::path(hand->transform(), points, kGuideLoopSeconds, tween::PathType::CatmullRom)
        .setEase(tween::Ease::Linear)
        .setLoops(tween::kEndless);
}

void QZScratcherView::EaserStart() {
    setShown(guideView, false);
    // The hand's path loops endlessly, so hiding the guide is not enough to end it.
    if (engine::GameObject* hand = handObj.get()) tween::killTweensOf(&hand->transform());
    engine::Prefs::current().SetInt(kGuideKey, 1);
    reportCards("scratch_start", curCardIndex, false);
}

void QZScratcherView::EaserEnd() {
    StartCoroutine(GameEnd());
    reportCards("scartch_finished", curCardIndex, true);
}

void QZScratcherView::EaserProgressUpdate(double) {}

engine::Routine QZScratcherView::GameEnd() {
    isLockView = true;
    AudioManager::Play(SoundName::GameScratchComplete, 1);
    if (ScratcherCard* card = currentCard.get()) card->PlayCardAwardAni();
    co_await engine::WaitForSeconds(kEndWait);
    isLockView = false;
    ++playTimes;
    // With a round of 3, the third finished card makes playTimes 3 and closes the view. The limit
    // was set by UpdateLeftCard in Start.
    if (playTimes >= levelMaxPerRound) CloseView();
    // The pay-out runs also when the view just closed.
    QZRewardView::ShowView(std::string(), false);
}

void QZScratcherView::SettlementComplete() {
    ScratcherCard* front = currentCard.get();
    ScratcherCard* back = nextCard.get();
    if (!front || !back) return;
    isLockView = true;
    curCardIndex = nextCardIndex;
    nextCardIndex = nextCardIndex + 1;
    // Numbers run from 0 to totalCardNum - 1 and then start over: with 5 cards, current 4 is
    // followed by next 0.
    if (nextCardIndex > totalCardNum - 1) nextCardIndex -= totalCardNum;
    std::swap(currentCard, nextCard);
    std::swap(front, back);  // front: the card now current; back: the card now next
    // Locked for the length of the swap; the completion callback below unlocks it if the gate
    // allows.
    CurCardUpdate(curCardIndex, true);

    engine::Transform& now = front->transform();
    engine::Transform& behind = back->transform();
    // The angles are saved before the turn, so the old card can swing out by 90 degrees and come
    // back to exactly this rotation.
    const engine::Vec3 turned = behind.localEulerAngles();
    engine::Ref<QZScratcherView> self(this);
    engine::Ref<ScratcherCard> frontRef(front);
    engine::Ref<ScratcherCard> backRef(back);
    tween::sequence()
        .append(tween::localRotate(behind, turned + engine::Vec3{0, 0, 90}, kSwapSeconds))
        .appendCallback([frontRef, backRef] {
            if (frontRef && backRef) frontRef->transform().setSiblingIndex(backRef->transform().siblingIndex());
        })
        .append(tween::scale(now, 1.0f, kSwapSeconds))
        .join(tween::localMove(now, currentCardPos, kSwapSeconds))
        .join(tween::scale(behind, kNextScale, kSwapSeconds))
        .join(tween::localRotate(behind, turned, kSwapSeconds))
        .join(tween::localMove(behind, nextCardPos, kSwapSeconds))
        .setTarget(this, *this)
        .onComplete([self, frontRef, backRef] {
            QZScratcherView* v = self.get();
            if (!v) return;
            if (frontRef) tween::killTweensOf(&frontRef->transform());
            if (backRef) tween::killTweensOf(&backRef->transform());
            // The old card gets its new cover only now that it rests behind, so the player does
            // not see it change in mid-swap.
            v->NextCardUpdate(v->nextCardIndex);
            v->UpdateLockView();
            const ScratchCardModel& model = ScratchCardModel::Instance();
            if (!model.IsUpLimit() && !model.IsAdPlay())
                if (ScratcherCard* card = v->currentCard.get()) card->SetCurCardEraseLock(false);
            v->UpdateLeftCard();
            // Released last, once the cards, the lock cover and the count all match the new card.
            v->isLockView = false;
        });
}

}  // namespace catmerge
