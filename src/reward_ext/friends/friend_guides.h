// SPDX-License-Identifier: MIT
// The stepping guides of the friend-rebate and old-invited pages, on the
// guide base (reward/guides/qz_guide_view.h). Each opens when its page starts,
// unless its completion key is 1, and walks the player through the page; the
// last step writes the key. The friend-rebate guide adds three sample friend
// rows to the page and takes away exactly those rows (the page's row template
// and real rows stay); the old-invited guide points at the invite and the
// cash-out buttons. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "reward/guides/qz_guide_view.h"

namespace engine::ugui {
class RectTransform;
class Text;
}  // namespace engine::ugui

namespace catmerge {

class QZFriendRebateView;
class QZOldInvitedView;

class QZGuideView_FriendRebate : public QZGuideBaseView {
public:
    static constexpr const char* kKind = "FriendRebate";

    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<engine::ugui::RectTransform> guideTextBg;
    engine::Ref<engine::ugui::Text> guideText;
    engine::Ref<QZFriendRebateView> rebateView;
    int guideIndex = 0;
    bool isBreakClick = false;
    engine::Ref<engine::GameObject> showItem;
    std::vector<engine::Ref<engine::GameObject>> sampleRows;

    // Opens over `page` unless the guide was completed; null when not opened.
    static QZGuideView_FriendRebate* ShowView(QZFriendRebateView& page);
    static QZGuideView_FriendRebate* Live();
    // The sample rows' coins by the account currency.
    static std::vector<double> SampleCoins(const std::string& currency);

    void OnNextGuideClick() override;
    void Start() override;

    void after();

private:
    void setText(const std::string& key);
    void moveTextBox(float y);
    void lift(engine::GameObject* go);
    void unlift();
};

class QZGuideView_OldInvited : public QZGuideBaseView {
public:
    static constexpr const char* kKind = "OldInvited";

    engine::Ref<engine::GameObject> guideHand;
    engine::Ref<engine::ugui::RectTransform> guideTextBg;
    engine::Ref<engine::ugui::Text> guideText;
    engine::Ref<QZOldInvitedView> invitedView;
    int guideIndex = 0;
    bool isBreakClick = false;
    engine::Ref<engine::GameObject> showItem;

    static QZGuideView_OldInvited* ShowView(QZOldInvitedView& page);
    static QZGuideView_OldInvited* Live();

    void OnNextGuideClick() override;
    void Start() override;

    void after();

protected:
    void onGuideAwake() override;
};

}  // namespace catmerge
