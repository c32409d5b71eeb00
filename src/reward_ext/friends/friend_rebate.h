// SPDX-License-Identifier: MIT
// The friend rebate: points for the ads the invited friends watch and for the
// friends invited, claimed once per period, with the leaderboard of inviters,
// the coin record and the rules.
//
// The main page (key FriendRebate) shows the period's two claimable amounts,
// the countdown to the next period, one page of friends at a time (more as
// the list is scrolled to its bottom) and the points balance, which it
// follows through PlayerInfo::scoreSyncListener for as long as it lives,
// however it goes. When the countdown reaches 0 the page reloads the period;
// a reload that fails leaves isLoading clear and tries again a second later.
// Every request hides the loading overlay on every outcome.
//
// The leaderboard (FriendRebateRank, not gated) pages 20 rows at a time while
// it sits at its bottom, at most one request a second, until 50 rows or a
// short page. The coin record (FriendRebateRecord) pages on scroll. Main
// thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "reward/core/multicast.h"
#include "reward_ext/frame/qz_extends_view.h"
#include "reward_ext/frame/zoziv_extends.h"
#include "reward_ext/friends/friend_records.h"

namespace engine::ugui {
class Button;
class Text;
class ScrollRect;
}  // namespace engine::ugui

namespace catmerge {

class QZScrollRectControl;

class QZFriendRebateModel : public ZOZIVExtends::ViewModel<QZFriendRebateModel> {
public:
    static constexpr const char* kModelName = "QZFriendRebateModel";
    static constexpr const char* kStartPath = "/api/invitation_ad/coin_start";
    static constexpr const char* kClaimPath = "/api/invitation_ad/take_coin";
    static constexpr const char* kFriendAd = "friend_ad";
    static constexpr const char* kFriendInvite = "friend_invite";

    int pageNum = 1;
    int pageSize = 1;
    bool isLoading = false;

    // The last period record (commonData), if any.
    const FriendRebate* Data() const;

    void Show(ViewListener listener) override;
    void ShowWithLoading(ViewListener listener);
    void ShowWithoutLoading(ViewListener listener);
    // `fail` runs on a refusal or a transport failure (the page's countdown
    // reload needs to know); nothing else fails.
    void ReqStar(Action success, Action fail) override;
    void ReqPage(int page, std::function<void(const FriendRebate&)> success, Action fail);
    void ReqClaim(const std::string& coinType, std::function<void(const FriendClaim&)> success, Action fail);
};

class QZFriendRebateRankModel : public ZOZIVExtends::ViewModel<QZFriendRebateRankModel> {
public:
    static constexpr const char* kModelName = "QZFriendRebateRankModel";
    static constexpr const char* kPath = "/api/invitation_ad/rank";

    int pageSize = 20;
    bool isLoading = true;

    const std::vector<InvitedTotalAds>* Data() const;

    void Show(ViewListener listener) override;
    void ShowWithLoading(ViewListener listener);
    void ShowWithoutLoading(ViewListener listener);
    void ReqStar(Action success, Action fail) override;
};

class QZFriendRebateRecordModel : public ZOZIVExtends::ViewModel<QZFriendRebateRecordModel> {
public:
    static constexpr const char* kModelName = "QZFriendRebateRecordModel";
    static constexpr const char* kPath = "/api/invitation_ad/coin_record";

    int pageSize = 20;
    bool isLoading = true;

    const FriendRebateRecords* Data() const;

    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
    void ReqPage(int page, std::function<void(const FriendRebateRecords&)> success, Action fail);
};

class QZFriendRebateRuleModel : public ZOZIVExtends::ViewModel<QZFriendRebateRuleModel> {
public:
    static constexpr const char* kModelName = "QZFriendRebateRuleModel";
    void Show(ViewListener listener) override;
    void ReqStar(Action success, Action fail) override;
};

// One friend row (also the old-invited page's).
class FriendRebateItem : public engine::Component {
public:
    engine::Ref<engine::ugui::Text> Id;
    engine::Ref<engine::ugui::Text> Number;
    engine::Ref<engine::ugui::Text> CountTxt;

    void ShowContent(const InvitedAdRebates& info);
    void ShowContent(const OldInvitedAdRebates& info);
};

class QZFriendRebateView : public QZExtendsView {
public:
    static constexpr const char* color1 = "#DB8120";
    static constexpr const char* color2 = "#616161";

    static QZFriendRebateView* Live();

    FriendRebate info;
    engine::Ref<engine::ugui::Text> DiamondTxt, MyIDTxt, RewardTxt, FriendCountTxt, InvitationCountTxt, Get,
        FriendRewardTxt, TodayTxt, CountDown;
    engine::Ref<engine::ugui::Button> RankBtn, RuleBtn, CloseBtn, AdBtn, FriendBtn, InvitedBtn, RecordBtn;
    engine::Ref<engine::GameObject> ItemP;
    engine::Ref<engine::GameObject> Item;
    engine::Ref<QZScrollRectControl> ScrollRectControl;
    int friendsPage = 2;
    bool hasNextPage = true;
    float accumulator = 0;
    int timeLeft = 0;
    bool isLoading = false;

    void Init();
    void RefreshFriends();
    void RefreshLeftTime();
    void SetNextPage();
    engine::GameObject* AddFriendItem(const InvitedAdRebates& info);
    static std::string TimeText(int time, bool flag = false);
    void DiamondCurrencyUpdate(double amount, double bonus);
    // The friend rows made so far, in order.
    std::vector<engine::GameObject*> FriendRows() const;

    void RankBtnOnClick();
    void RuleBtnOnClick();
    void CloseBtnOnClick();
    void AdBtnOnClick();
    void FriendBtnOnClick();
    void InvitedBtnOnClick();
    void RecordBtnOnClick();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void reload();
    Multicast<double, double>::Id m_balanceListener = 0;
};

class QZFriendRebateRankView : public QZExtendsView {
public:
    static constexpr int kMaxRows = 50;

    engine::Ref<engine::ugui::Button> closeBtn;
    engine::Ref<engine::GameObject> item;
    engine::Ref<engine::GameObject> itemParent;
    engine::Ref<engine::ugui::ScrollRect> scroll;
    double lastTimer = 0;
    // A page asked for and not answered yet: the list still ends where it did, so
    // the bottom would ask again for the page after it.
    bool pageLoading = false;
    int pageIndex = 1;
    int pageSize = 20;
    int count = 0;
    std::vector<InvitedTotalAds> inviteInfo;

    void Page();
    void SetData(engine::GameObject& row, int index);
    void CloseView();
    std::vector<engine::GameObject*> Rows() const;

    void Awake() override;
    void Start() override;
    void Update() override;
};

class QZFriendRebateRecordView : public QZExtendsView {
public:
    FriendRebateRecords info;
    engine::Ref<engine::ugui::Button> close;
    engine::Ref<engine::GameObject> RecordItem;
    engine::Ref<engine::GameObject> RecordItemContent;
    engine::Ref<QZScrollRectControl> ScrollRectControl;
    int friendsPage = 2;
    bool hasNextPage = true;

    void RefreshView();
    void SetNextPage();
    void AddFriendItem(const FriendRebateRecord& record);
    void OnClose();
    std::vector<engine::GameObject*> Rows() const;

    void Start() override;
};

class QZFriendRebateRuleView : public QZExtendsView {
public:
    engine::Ref<engine::ugui::Text> des0, des1, des2, des3, des4, des5;
    engine::Ref<engine::ugui::Button> close;
    void OnClose();
    void Start() override;
};

}  // namespace catmerge
