// SPDX-License-Identifier: MIT
#include "reward_ext/friends/friend_guides.h"

#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/rect_transform.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward_ext/friends/friend_rebate.h"
#include "reward_ext/friends/invitation_kit.h"
#include "reward_ext/friends/old_invited.h"

namespace catmerge {

namespace {

constexpr float kTextBoxHigh = 230;
constexpr float kTextBoxLow = -230;

// Sets both coordinates: x always becomes 0, whatever the template had.
void moveBox(engine::ugui::RectTransform* box, float y) {
    if (box) box->setAnchoredPosition({0, y});
}

// Null for a missing component and for one at the root; lift accepts that null and then raises
// nothing.
engine::GameObject* parentOf(engine::Component* c) {
    if (!c) return nullptr;
    engine::Transform* p = c->gameObject().transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// Points the hand at the page's `button` (lifted by 1) and takes over its
// next tap, after which `after` runs. False when the page has no such button.
template <class Guide>
bool waitForTap(Guide& guide, engine::ugui::Button* button, void (Guide::*after)()) {
    // A false answer leaves the guide and the hand untouched, so the caller has to undo its own
    // waiting state and move on.
    if (!button) return false;
    if (engine::GameObject* hand = guide.guideHand.get()) guide.showHand(hand, button->gameObject(), 1);
    // The callback holds a Ref and not the raw pointer, because the guide may be destroyed before
    // the player taps; the tap then does nothing here.
    guide.ShowButton(button, [self = engine::Ref<Guide>(&guide), after] {
        if (Guide* g = self.get()) (g->*after)();
    });
    return true;
}

template <class Guide, class Page>
Guide* openGuide(SceneCommonType key, const char* kind, Page& page, engine::Ref<Page> Guide::*slot) {
    // Completion is tested before the registry is called, so a finished guide creates no view at
    // all.
    if (QZGuideBaseView::isCompleted(kind)) return nullptr;
    engine::GameObject* view = SDKUIManager::Instance().ShowView(key, nullptr);
    auto* guide = view ? view->GetComponent<Guide>() : nullptr;
    if (!guide) {
        if (view) engine::Log::error(std::string("the ") + kind + " guide's template has no guide component");
        return nullptr;
    }
    // The page has to be stored before the guide's Start runs: Start reads this slot, and with an
    // empty one the friend-rebate guide would add no sample rows.
    guide->*slot = engine::Ref<Page>(&page);
    return guide;
}

}  // namespace

// ---- friend rebate ----

QZGuideView_FriendRebate* QZGuideView_FriendRebate::ShowView(QZFriendRebateView& page) {
    return openGuide<QZGuideView_FriendRebate>(SceneCommonType::GuideView_FriendRebate, kKind, page,
                                               &QZGuideView_FriendRebate::rebateView);
}

// Asks the registry each time instead of keeping a pointer, so a closed guide cannot be returned
// from a stale copy.
QZGuideView_FriendRebate* QZGuideView_FriendRebate::Live() {
    engine::GameObject* view = SDKUIManager::Instance().GetCommonView(SceneCommonType::GuideView_FriendRebate);
    return view ? view->GetComponent<QZGuideView_FriendRebate>() : nullptr;
}

// Every list must hold three values, since Start indexes it with 0 to 2. The first is twice the
// others, in step with the 200, 100 and 100 ads of the rows. An unlisted currency gets the last
// list.
std::vector<double> QZGuideView_FriendRebate::SampleCoins(const std::string& currency) {
    if (currency == "IDR") return {300000, 150000, 150000};
    if (currency == "BRL") return {100, 50, 50};
    if (currency == "THB") return {600, 300, 300};
    if (currency == "RUB") return {2000, 1000, 1000};
    if (currency == "NGN") return {8000, 4000, 4000};
    return {200, 100, 100};
}

// Shows the opening step without touching guideIndex. The texts therefore run Guide2, Guide1,
// Guide3 and onwards, with Guide1 coming from step 0 at the first tap.
void QZGuideView_FriendRebate::Start() {
    setText("Guide2");
    hideHand(guideHand.get());
    QZFriendRebateView* page = rebateView.get();
    if (!page) return;
    const std::vector<double> coins = SampleCoins(accountCurrency());
    const int ads[] = {200, 100, 100};
    // For THB the rows are 200 ads with 600 coins, then twice 100 ads with 300 coins, and the ids
    // differ in their last digit.
    for (int i = 0; i < 3; ++i) {
        InvitedAdRebates sample;
        sample.userId = "100000000000000" + std::to_string(i);
        sample.num = ads[i];
        sample.coin = coins[static_cast<std::size_t>(i)];
        // Only rows the page really made are remembered, so step 1 can remove exactly these.
        if (engine::GameObject* row = page->AddFriendItem(sample)) sampleRows.emplace_back(row);
    }
    lift(parentOf(page->ScrollRectControl.get()));
}

void QZGuideView_FriendRebate::setText(const std::string& key) { catmerge::setText(guideText, textOf(key)); }

void QZGuideView_FriendRebate::moveTextBox(float y) { moveBox(guideTextBg.get(), y); }

// Only one object is remembered at a time, so unlift must run before the next lift; otherwise the
// earlier object's canvas could no longer be found and removed. A null still overwrites showItem,
// so the next unlift does not act on an old object.
void QZGuideView_FriendRebate::lift(engine::GameObject* go) {
    showItem = engine::Ref<engine::GameObject>(go);
    if (go) ShowObject(go, 1);
}

void QZGuideView_FriendRebate::unlift() { RemoveCanvasComponent(showItem.get()); }

// Each call plays the step numbered guideIndex and then raises it, so the number always names the
// step to come. Steps 0 to 3 advance by a tap on the guide, step 4 by a tap on the page's invite
// button, and any later number finishes the guide.
void QZGuideView_FriendRebate::OnNextGuideClick() {
    // While step 4 waits for the invite button, other taps are ignored until after() clears the
    // flag.
    if (isBreakClick) return;
    QZFriendRebateView* page = rebateView.get();
    switch (guideIndex) {
    case 0: setText("Guide1"); break;
    case 1:
        // Only the sample rows go: the row template and the real rows stay.
        for (auto& row : sampleRows)
            if (engine::GameObject* r = row.get()) {
                // Detaching first takes the row out of the page's list at once, whenever the
                // destruction itself takes effect.
                r->transform().setParent(nullptr);
                engine::Destroy(r);
            }
        sampleRows.clear();
        unlift();
        setText("Guide3");
        lift(page ? parentOf(page->FriendCountTxt.get()) : nullptr);
        break;
    case 2:
        unlift();
        setText("Guide4");
        moveTextBox(kTextBoxLow);
        lift(page && page->TodayTxt ? &page->TodayTxt->gameObject() : nullptr);
        break;
    case 3:
        unlift();
        setText("Guide5");
        // TodayTxt is hidden while the countdown is pointed out; step 4 shows it again.
        if (page && page->TodayTxt) page->TodayTxt->gameObject().SetActive(false);
        lift(page && page->CountDown ? &page->CountDown->gameObject() : nullptr);
        break;
    case 4: {
        // Leaves TodayTxt visible and CountDown hidden, whatever state they had before the guide.
        if (page && page->TodayTxt) page->TodayTxt->gameObject().SetActive(true);
        if (page && page->CountDown) page->CountDown->gameObject().SetActive(false);
        unlift();
        isBreakClick = true;
        setText("Guide6");
        moveTextBox(kTextBoxHigh);
        // Without an invite button no tap could ever clear the flag and the guide would hang. The
        // step is skipped instead: guideIndex goes from 4 to 5 and the nested call lands in the
        // default case. Otherwise guideIndex stays 4 until after() runs.
        if (!waitForTap(*this, page ? page->InvitedBtn.get() : nullptr, &QZGuideView_FriendRebate::after)) {
            isBreakClick = false;
            ++guideIndex;
            return OnNextGuideClick();
        }
        return;
    }
    default:
        // The key is written only at this point, so a guide abandoned earlier opens again the next
        // time.
        markCompleted(kKind);
        close();
        return;
    }
    ++guideIndex;
}

// Runs after the tap on the invite button. The flag must be cleared before OnNextGuideClick, which
// would otherwise return at once; with guideIndex raised from 4 to 5 that call completes and
// closes the guide.
void QZGuideView_FriendRebate::after() {
    RemoveCanvasComponent(guideHand.get());
    hideHand(guideHand.get());
    isBreakClick = false;
    ++guideIndex;
    OnNextGuideClick();
}

// ---- old invited ----

QZGuideView_OldInvited* QZGuideView_OldInvited::ShowView(QZOldInvitedView& page) {
    return openGuide<QZGuideView_OldInvited>(SceneCommonType::QZGuideView_OldInvited, kKind, page,
                                             &QZGuideView_OldInvited::invitedView);
}

QZGuideView_OldInvited* QZGuideView_OldInvited::Live() {
    engine::GameObject* view = SDKUIManager::Instance().GetCommonView(SceneCommonType::QZGuideView_OldInvited);
    return view ? view->GetComponent<QZGuideView_OldInvited>() : nullptr;
}

void QZGuideView_OldInvited::onGuideAwake() {
    engine::Ref<QZGuideView_OldInvited> self(this);
    // Start schedules the step by this name through Invoke, so the two strings must match and this
    // hook must run before the delayed call is due.
    exposeMethod("OnNextGuideClick", [self] {
        if (QZGuideView_OldInvited* g = self.get()) g->OnNextGuideClick();
    });
}

void QZGuideView_OldInvited::Start() {
    catmerge::setText(guideText, textOf("OldInvited_tips1"));
    hideHand(guideHand.get());
    // The first step follows by itself after 0.1 seconds. If a tap has already started step 0 and
    // it is waiting for the invite button, isBreakClick makes this delayed call do nothing.
    Invoke("OnNextGuideClick", 0.1f);
}

void QZGuideView_OldInvited::OnNextGuideClick() {
    if (isBreakClick) return;
    // Takes down what the previous step raised. Only step 1 sets showItem, so this matters when
    // the last tap arrives.
    RemoveCanvasComponent(showItem.get());
    QZOldInvitedView* page = invitedView.get();
    const OldInvitedConfig* data = QZOldInvitedModel::Instance().Data();
    switch (guideIndex) {
    case 0: {
        isBreakClick = true;
        // Without loaded data the text shows an amount of 0, and the guide still runs.
        const double single = data ? data->singleInviteAmount : 0;
        catmerge::setText(
            guideText, formatText(textOf("OldInvited_guide1"), {"<color=#961010>" + moneyText(single) + "</color>"}));
        moveBox(guideTextBg.get(), kTextBoxHigh);
        // With no invite button the guide goes straight on to step 1, as no tap could release it.
        if (!waitForTap(*this, page ? page->InvitedBtn.get() : nullptr, &QZGuideView_OldInvited::after)) {
            isBreakClick = false;
            ++guideIndex;
            return OnNextGuideClick();
        }
        return;
    }
    case 1: {
        catmerge::setText(guideText,
                          formatText(textOf("OldInvited_guide2"),
                                     {"<color=#961010>" + std::to_string(data ? data->needAdNum : 0) + "</color>"}));
        engine::ugui::Button* claim = page ? page->FriendBtn.get() : nullptr;
        // This step takes over no button tap: the hand only points at the cash-out button, and the
        // next call of OnNextGuideClick ends the guide.
        if (engine::GameObject* hand = guideHand.get(); hand && claim) showHand(hand, claim->gameObject(), 2);
        moveBox(guideTextBg.get(), kTextBoxLow);
        if (claim) {
            showItem = engine::Ref<engine::GameObject>(&claim->gameObject());
            ShowObject(&claim->gameObject(), 1);
        }
        break;
    }
    default:
        markCompleted(kKind);
        ++guideIndex;
        close();
        return;
    }
    ++guideIndex;
}

// Moves guideIndex from 0 to 1 and plays that step at once, so the tap on the invite button leads
// directly to the cash-out hint.
void QZGuideView_OldInvited::after() {
    hideHand(guideHand.get());
    isBreakClick = false;
    ++guideIndex;
    OnNextGuideClick();
}

}  // namespace catmerge
