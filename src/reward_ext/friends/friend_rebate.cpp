// SPDX-License-Identifier: MIT
#include "reward_ext/friends/friend_rebate.h"

#include <cstdio>
#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ugui/graphic.h"
#include "engine/ugui/scroll_rect.h"
#include "engine/ugui/selectable.h"
#include "reward/boxes/qz_reward_view.h"
#include "reward/core/player_info.h"
#include "reward/view/sdk_ui_manager.h"
#include "reward/view/view_helpers.h"
#include "reward_ext/frame/sdk_extends_report.h"
#include "reward_ext/friends/friend_guides.h"
#include "reward_ext/friends/invitation_kit.h"

namespace catmerge {

// Drives four linked pages about invited friends: the period's rewards with a countdown and friend
// list, a ranking, a coin record and the rules. Show on a page's model checks whether it may open,
// fetches a record where one is needed, keeps it in commonData and then shows the view, whose
// Start or Awake copies that record into its own fields. Further pages of rows go straight from
// reply to view and leave commonData alone. Replies, clicks and scroll events arrive later, so
// they reach a view through engine::Ref and check that it still exists. The rules page takes its
// number from the main page's stored record.
CATMERGE_CAMPAIGN_PAGE_MODEL(QZFriendRebateModel, ExtendsSceneType::FriendRebate);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZFriendRebateRankModel, ExtendsSceneType::FriendRebateRank);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZFriendRebateRecordModel, ExtendsSceneType::FriendRebateRecord);
CATMERGE_CAMPAIGN_PAGE_MODEL(QZFriendRebateRuleModel, ExtendsSceneType::FriendRebateRule);

namespace {

// The reply handlers below keep these as bare pointers until an answer arrives, so a label has to
// outlive its request; string literals do.
constexpr const char* kStartLabel = "好友返利";
constexpr const char* kClaimLabel = "好友返利领取";
constexpr const char* kRankLabel = "好友返利排行";
constexpr const char* kRecordLabel = "好友返利记录";

// Reads the reply's data as a T, or logs the reason and gives an empty optional. It does not look
// at the reply's code, so callers test reply.ok() first.
template <class T>
std::optional<T> readData(const ServerReply& reply, const char* label) {
    auto record = readCampaignRecord<T>(reply.data);
    if (!record) {
        logRefusal(label, record.error());
        return std::nullopt;
    }
    return std::move(record).value();
}

// The overlay goes first; code 0 hands the reply's record to `success`; a
// refusal, a record that does not read and a transport failure are logged and
// end in `fail`.
template <class T>
InvitationReplyFn recordReply(const char* label, std::function<void(const T&)> success, ZOZIVExtends::Action fail) {
    return [label, success, fail](const ServerReply& reply) {
        ZOZIVExtends::HideLoading();
        if (!reply.ok()) logRefusal(label, reply.msg);
        // A refused reply leaves data empty just as an unreadable record does, so the two tests
        // below choose between success and fail and never run both. An unset callback is skipped.
        auto data = reply.ok() ? readData<T>(reply, label) : std::nullopt;
        if (data && success) success(*data);
        if (!data && fail) fail();
    };
}

// Pairs with recordReply: one request gets both, with the same label and fail, so the caller's
// fail is reached whether the request is refused or never gets through.
InvitationFailFn transportFailure(const char* label, ZOZIVExtends::Action fail) {
    return [label, fail](const std::string& error) {
        ZOZIVExtends::HideLoading();
        logRefusal(label, error);
        if (fail) fail();
    };
}

// Wires a button to a member function of the page. The handler looks the page up through a Ref at
// click time instead of keeping the raw pointer, and a button that is not set is passed over.
template <class F>
void bind(engine::ugui::Button* button, QZFriendRebateView* view, F f) {
    if (!button) return;
    engine::Ref<QZFriendRebateView> self(view);
    button->onClick.AddListener([self, f] {
        if (QZFriendRebateView* v = self.get()) (v->*f)();
    });
}

void report(const char* event) { SDKExtendsReport::Report(event); }

}  // namespace

// ---- models ----

const FriendRebate* QZFriendRebateModel::Data() const { return std::any_cast<FriendRebate>(&commonData); }

// The page appears from the success callback, once commonData holds the first page, because the
// view's Start copies its info from there. With no fail callback given, a failed request leaves
// the page unopened.
void QZFriendRebateModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::FriendRebate, std::move(given))) return;
    // A fresh opening starts over at page 1 with 10 friends a page, since ReqPage may have left
    // pageNum further on.
    pageNum = 1;
    pageSize = 10;
    ReqStar([] { Instance().ShowView(); }, {});
}

void QZFriendRebateModel::ShowWithLoading(ViewListener given) {
    isLoading = true;
    Show(std::move(given));
}

void QZFriendRebateModel::ShowWithoutLoading(ViewListener given) {
    isLoading = false;
    Show(std::move(given));
}

void QZFriendRebateModel::ReqStar(Action success, Action fail) {
    ShowLoading();
    // The record is stored before success runs: both callers rely on that, Show because the new
    // view reads Data() and the countdown reload because it copies Data() into the page.
    auto keep = [success](const FriendRebate& data) {
        Instance().commonData = data;
        if (success) success();
    };
    invitationGet(kStartPath, pageQuery(pageNum, pageSize), recordReply<FriendRebate>(kStartLabel, keep, fail),
                  transportFailure(kStartLabel, fail));
}

// Fetches a further page of friends and hands it to success without touching commonData, which
// keeps the record that ReqStar stored.
void QZFriendRebateModel::ReqPage(int page, std::function<void(const FriendRebate&)> success, Action fail) {
    // ReqStar builds its own query from this same field, so the page asked for here is also the
    // one a later ReqStar asks for, unless Show has set it back to 1.
    pageNum = page;
    ShowLoading();
    invitationGet(kStartPath, pageQuery(page, pageSize), recordReply<FriendRebate>(kStartLabel, success, fail),
                  transportFailure(kStartLabel, fail));
}

// Claims one of the two rewards, told apart by coinType. With kFriendAd the posted body is
// {"data": {"coinType": "friend_ad"}}. The claim record goes to success alone, so the view has to
// mark its own info as taken.
void QZFriendRebateModel::ReqClaim(const std::string& coinType, std::function<void(const FriendClaim&)> success,
                                   Action fail) {
    ShowLoading();
    invitationPost(kClaimPath, Json{{"data", {{"coinType", coinType}}}},
                   recordReply<FriendClaim>(kClaimLabel, success, fail), transportFailure(kClaimLabel, fail));
}

const std::vector<InvitedTotalAds>* QZFriendRebateRankModel::Data() const {
    return std::any_cast<std::vector<InvitedTotalAds>>(&commonData);
}

// Tests ViewIsShow instead of calling BeginShow, and so fills in listener and sceneType itself
// before the request. It passes no callbacks because ReqStar here shows the view on its own.
void QZFriendRebateRankModel::Show(ViewListener given) {
    if (ViewIsShow(ExtendsSceneType::FriendRebateRank)) return;
    listener = std::move(given);
    sceneType = ExtendsSceneType::FriendRebateRank;
    ReqStar({}, {});
}

void QZFriendRebateRankModel::ShowWithLoading(ViewListener given) {
    isLoading = true;
    Show(std::move(given));
}

// The flag outlives this call: a later plain Show also runs without the overlay until something
// sets isLoading again.
void QZFriendRebateRankModel::ShowWithoutLoading(ViewListener given) {
    isLoading = false;
    Show(std::move(given));
}

void QZFriendRebateRankModel::ReqStar(Action success, Action fail) {
    // The callbacks are kept in the model rather than captured by the reply handlers, which run
    // them through ReqSuccessCallback and ReqFailCallback.
    SetReqCallBack(std::move(success), std::move(fail));
    if (isLoading) ShowLoading();
    // Shared ending for a refusal, rows that do not read and a transport failure: log, tell the
    // model through Fail, then run the stored fail callback.
    auto refused = [](const std::string& message) {
        QZFriendRebateRankModel& m = Instance();
        logRefusal(kRankLabel, message);
        m.Fail(message);
        m.ReqFailCallback();
    };
    invitationGet(
        kPath, pageQuery(1, pageSize),
        [refused](const ServerReply& reply) {
            ZOZIVExtends::HideLoading();
            if (!reply.ok()) return refused(reply.msg);
            auto rows = readRankRows(reply.data);
            if (!rows) return refused(rows.error());
            QZFriendRebateRankModel& m = Instance();
            // Stored before ShowView, because the leaderboard's Awake copies its rows from Data().
            m.commonData = std::move(rows).value();
            m.ShowView();
            m.ReqSuccessCallback();
        },
        [refused](const std::string& error) {
            ZOZIVExtends::HideLoading();
            refused(error);
        });
}

const FriendRebateRecords* QZFriendRebateRecordModel::Data() const {
    return std::any_cast<FriendRebateRecords>(&commonData);
}

// Like the main page, the record page opens from the success callback, so Start finds the first
// page already in commonData.
void QZFriendRebateRecordModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::FriendRebateRecord, std::move(given))) return;
    ReqStar([] { Instance().ShowView(); }, {});
}

void QZFriendRebateRecordModel::ReqStar(Action success, Action fail) {
    invitationGet(
        kPath, pageQuery(1, pageSize),
        [success, fail](const ServerReply& reply) {
            // Stays empty after a refusal as well as after a record that does not read, so one
            // branch below serves both.
            std::optional<FriendRebateRecords> data;
            if (!reply.ok())
                logRefusal(kRecordLabel, reply.msg);
            else
                data = readData<FriendRebateRecords>(reply, kRecordLabel);
            if (!data) {
                ZOZIVExtends::HideLoading();
                if (fail) fail();
                return;
            }
            Instance().commonData = std::move(*data);
            if (success) success();
        },
        [fail](const std::string& error) {
            logRefusal(kRecordLabel, error);
            ZOZIVExtends::HideLoading();
            if (fail) fail();
        });
}

// Hands a further page to success and leaves commonData with the first one. The view appends the
// rows itself.
void QZFriendRebateRecordModel::ReqPage(int page, std::function<void(const FriendRebateRecords&)> success,
                                        Action fail) {
    ShowLoading();
    invitationGet(kPath, pageQuery(page, pageSize), recordReply<FriendRebateRecords>(kRecordLabel, success, fail),
                  transportFailure(kRecordLabel, fail));
}

// The rules need no request of their own, so the view is shown at once.
void QZFriendRebateRuleModel::Show(ViewListener given) {
    if (!BeginShow(ExtendsSceneType::FriendRebateRule, std::move(given))) return;
    ShowView();
}

// An empty override, as there is nothing to fetch. Neither callback is run, so no caller should
// wait on one.
void QZFriendRebateRuleModel::ReqStar(Action, Action) {}

// ---- row ----

void FriendRebateItem::ShowContent(const InvitedAdRebates& info) {
    // Each label is set only if it is wired up, so a row layout may leave some out. The line is
    // split over two texts: 12 ads give a Number ending in ": 12 ≈ ", and the coin amount follows
    // in CountTxt.
    if (auto* t = Id.get()) t->setText(userIdLine(info.userId));
    if (auto* t = Number.get()) t->setText(textOf("Number of Ads") + ": " + std::to_string(info.num) + " ≈ ");
    if (auto* t = CountTxt.get()) t->setText(amountText(info.coin));
    gameObject().SetActive(true);
}

void FriendRebateItem::ShowContent(const OldInvitedAdRebates& info) {
    if (auto* t = Id.get()) t->setText(userIdLine(info.userId));
    if (auto* t = Number.get()) t->setText(textOf("Number of Ads") + ": " + std::to_string(info.num));
    // This overload shows no coin amount, so CountTxt is blanked instead of keeping whatever text
    // the row came with.
    if (auto* t = CountTxt.get()) t->setText("");
    gameObject().SetActive(true);
}

// ---- main page ----

QZFriendRebateView* QZFriendRebateView::Live() {
    engine::GameObject* page = SDKUIManager::Instance().GetExtendsView(ExtendsSceneType::FriendRebate);
    return page ? page->GetComponent<QZFriendRebateView>() : nullptr;
}

// The order matters: info is copied from the model before Init, RefreshFriends and
// RefreshLeftTime, which all draw from it, and the guide comes last so that it is given a page
// already filled in.
void QZFriendRebateView::Start() {
    applyNotchOffset(gameObject());
    engine::Ref<QZFriendRebateView> self(this);
    // The id is kept because it is the handle by which the close button and OnDestroy take the
    // listener off again.
    m_balanceListener = PlayerInfo::scoreSyncListener.add([self](double amount, double bonus) {
        if (QZFriendRebateView* v = self.get()) v->DiamondCurrencyUpdate(amount, bonus);
    });
    if (const FriendRebate* data = QZFriendRebateModel::Instance().Data()) info = *data;
    bind(RankBtn.get(), this, &QZFriendRebateView::RankBtnOnClick);
    bind(RuleBtn.get(), this, &QZFriendRebateView::RuleBtnOnClick);
    bind(CloseBtn.get(), this, &QZFriendRebateView::CloseBtnOnClick);
    bind(AdBtn.get(), this, &QZFriendRebateView::AdBtnOnClick);
    bind(FriendBtn.get(), this, &QZFriendRebateView::FriendBtnOnClick);
    bind(InvitedBtn.get(), this, &QZFriendRebateView::InvitedBtnOnClick);
    bind(RecordBtn.get(), this, &QZFriendRebateView::RecordBtnOnClick);
    if (auto* control = ScrollRectControl.get())
        control->OnBottom = [self] {
            if (QZFriendRebateView* v = self.get()) v->SetNextPage();
        };
    if (auto* t = TodayTxt.get()) t->setText(textOf("today") + ":");
    if (auto* t = MyIDTxt.get()) t->setText(userIdLine());
    if (auto* t = DiamondTxt.get())
        t->setText(PlayerInfo::PlayerWithdrawInfo ? amountText(PlayerInfo::PlayerWithdrawInfo->coin) : "0");
    Init();
    RefreshFriends();
    RefreshLeftTime();
    QZGuideView_FriendRebate::ShowView(*this);
}

void QZFriendRebateView::OnDestroy() {
    // However the page goes (its close button, the registry, a restart), the
    // balance listener goes with it.
    PlayerInfo::scoreSyncListener.remove(m_balanceListener);
    m_balanceListener = 0;
}

// Draws everything that depends on info except the friend rows and the time. It is safe to repeat,
// and the reload does so after replacing info.
void QZFriendRebateView::Init() {
    if (auto* t = RewardTxt.get()) t->setText(amountText(info.adCoin));
    if (auto* t = FriendCountTxt.get())
        t->setText(formatText(textOf("Number of friends") + ": {0}", {std::to_string(info.invitedUserNum)}));
    // The translated text for "Yesterday" supplies the sentence and its placeholder; the count
    // goes in already coloured, so 3 becomes <color=#E8F95C>3</color>.
    if (auto* t = InvitationCountTxt.get())
        t->setText(formatText(textOf("Yesterday"),
                              {"<color=#E8F95C>" + std::to_string(info.yesterdayInviteNum) + "</color>"}));
    if (auto* t = Get.get()) t->setText(textOf("GET") + ":");
    if (auto* t = FriendRewardTxt.get()) t->setText(amountText(info.inviteCoin));
    // CountDown and TodayTxt are opposites: once the ad reward is taken the countdown replaces the
    // "today" label. AdBtnOnClick makes the same switch by hand after a claim.
    if (auto* t = CountDown.get()) t->gameObject().SetActive(info.adCoinTake);
    if (auto* t = TodayTxt.get()) t->gameObject().SetActive(!info.adCoinTake);
    // A reward can be claimed while it is untaken and above zero, so an amount of 0 leaves its
    // button disabled even though nothing was claimed.
    setPressable(AdBtn.get(), !info.adCoinTake && info.adCoin > 0, color1, color2);
    setPressable(FriendBtn.get(), !info.inviteCoinTake && info.inviteCoin > 0, color1, color2);
}

void QZFriendRebateView::RefreshFriends() {
    // The old rows go first, so a reload replaces the list instead of adding to it. A record
    // without a friend list leaves it cleared.
    clearRowsButFirst(ItemP.get());
    if (info.invitedAdRebates)
        for (const auto& f : *info.invitedAdRebates) AddFriendItem(f);
}

// Returns the new row, or null if none could be made. A row without a FriendRebateItem is still
// returned, just not filled in.
engine::GameObject* QZFriendRebateView::AddFriendItem(const InvitedAdRebates& friendInfo) {
    engine::GameObject* row = addRow(Item.get(), ItemP.get());
    if (auto* item = row ? row->GetComponent<FriendRebateItem>() : nullptr) item->ShowContent(friendInfo);
    return row;
}

std::vector<engine::GameObject*> QZFriendRebateView::FriendRows() const { return madeRows(ItemP.get()); }

void QZFriendRebateView::RefreshLeftTime() {
    // One second more than the record says, so that the first tick lands on its value: a timeLeft
    // of 59 is shown as 00:01:00 and then as 00:00:59.
    timeLeft = info.timeLeft + 1;
    if (auto* t = CountDown.get()) t->setText(TimeText(timeLeft));
    if (auto* t = RewardTxt.get()) t->setText(amountText(info.adCoin));
}

// Formats seconds as hours, minutes and seconds, or with flag as minutes and seconds with the
// hours dropped. 3725 gives 01:02:05, or 02:05 with flag. Negative times count as 0, and hours
// above 99 simply take more digits.
std::string QZFriendRebateView::TimeText(int time, bool flag) {
    if (time < 0) time = 0;
    char out[32];
    if (flag)
        std::snprintf(out, sizeof out, "%02d:%02d", time / 60 % 60, time % 60);
    else
        std::snprintf(out, sizeof out, "%02d:%02d:%02d", time / 3600, time / 60 % 60, time % 60);
    return out;
}

void QZFriendRebateView::Update() {
    accumulator += engine().time().deltaTime;
    // While a reload is pending no tick is counted; otherwise timeLeft, already at 0 or below,
    // would start another reload every second.
    if (accumulator < 1 || isLoading) return;
    // Starts again from 0 instead of carrying the remainder, so one frame counts at most one
    // second however long it took.
    accumulator = 0;
    --timeLeft;
    if (auto* t = CountDown.get()) t->setText(TimeText(timeLeft));
    if (timeLeft <= 0) reload();
}

// Fetches the period again and rebuilds the page from it. isLoading holds the countdown until one
// of the two callbacks clears it, so both have to do so.
void QZFriendRebateView::reload() {
    isLoading = true;
    engine::Ref<QZFriendRebateView> self(this);
    QZFriendRebateModel::Instance().ReqStar(
        [self] {
            QZFriendRebateView* v = self.get();
            if (!v) return;
            // info has to be replaced first, since the three calls after it draw from it.
            if (const FriendRebate* data = QZFriendRebateModel::Instance().Data()) v->info = *data;
            v->Init();
            v->RefreshFriends();
            v->RefreshLeftTime();
            // Scrolling continues with the page after the one just loaded, and hasNextPage is
            // raised again because the earlier list may have run out.
            v->friendsPage = QZFriendRebateModel::Instance().pageNum + 1;
            v->hasNextPage = true;
            v->isLoading = false;
        },
        [self] {
            // Tried again at the next second: timeLeft stays at 0.
            if (QZFriendRebateView* v = self.get()) {
                // The next tick takes this from 1 to 0, which is what makes Update call reload
                // again.
                v->timeLeft = 1;
                v->isLoading = false;
            }
        });
}

// Runs when the list is scrolled to its bottom. friendsPage starts at 2, because the record that
// opened the page already brought page 1.
void QZFriendRebateView::SetNextPage() {
    if (!hasNextPage) {
        engine::Log::info("friend rebate: no more friends to load");
        return;
    }
    engine::Ref<QZFriendRebateView> self(this);
    QZFriendRebateModel::Instance().ReqPage(
        friendsPage,
        [self](const FriendRebate& page) {
            QZFriendRebateView* v = self.get();
            // takeNextPage is given the paging state along with the list. The loop dereferences
            // that list, so it counts on a true result meaning the list is there.
            if (v && takeNextPage(page.invitedAdRebates, v->hasNextPage, v->friendsPage))
                for (const auto& f : *page.invitedAdRebates) v->AddFriendItem(f);
        },
        {});
}

// Called with each balance the listener reports; the second value, the bonus, is not shown.
void QZFriendRebateView::DiamondCurrencyUpdate(double amount, double) {
    if (auto* t = DiamondTxt.get()) t->setText(amountText(amount));
}

void QZFriendRebateView::AdBtnOnClick() {
    engine::Ref<QZFriendRebateView> self(this);
    QZFriendRebateModel::Instance().ReqClaim(QZFriendRebateModel::kFriendAd,
                                             [self](const FriendClaim& claim) {
                                                 // The claim may be answered after the page has
                                                 // closed. The reward view and the balance update
                                                 // still run then, and just the changes to the page
                                                 // are left out.
                                                 QZFriendRebateView* v = self.get();
                                                 if (v) {
                                                     if (auto* t = v->CountDown.get()) t->gameObject().SetActive(true);
                                                     if (auto* t = v->TodayTxt.get()) t->gameObject().SetActive(false);
                                                     // Kept in info as well as on screen, so that a later
                                                     // Init from the same info does not enable the button
                                                     // again.
                                                     v->info.adCoinTake = true;
                                                 }
                                                 QZRewardView::ShowView(claim.addCoin);
                                                 PlayerInfo::UpdateScore(claim.coin);
                                                 if (v) setPressable(v->AdBtn.get(), false, color1, color2);
                                             },
                                             {});
}

void QZFriendRebateView::FriendBtnOnClick() {
    engine::Ref<QZFriendRebateView> self(this);
    QZFriendRebateModel::Instance().ReqClaim(QZFriendRebateModel::kFriendInvite,
                                             [self](const FriendClaim& claim) {
                                                 // The reward and the new balance do not depend on
                                                 // the page, so they come before the check that it
                                                 // still exists. addCoin is what this claim gave,
                                                 // coin is the balance passed on to PlayerInfo.
                                                 QZRewardView::ShowView(claim.addCoin);
                                                 PlayerInfo::UpdateScore(claim.coin);
                                                 if (QZFriendRebateView* v = self.get()) {
                                                     v->info.inviteCoinTake = true;
                                                     setPressable(v->FriendBtn.get(), false, color1, color2);
                                                 }
                                             },
                                             {});
}

void QZFriendRebateView::InvitedBtnOnClick() {
    shareInvitation([] { SDKExtendsReport::TrackInviteClick(); });
}

void QZFriendRebateView::RankBtnOnClick() {
    report(SDKExtendsReportEvent::friend_rebate_rank_click);
    QZFriendRebateRankModel::Instance().Show(nullptr);
}

void QZFriendRebateView::RuleBtnOnClick() {
    report(SDKExtendsReportEvent::friend_rebate_rule_click);
    QZFriendRebateRuleModel::Instance().Show(nullptr);
}

void QZFriendRebateView::RecordBtnOnClick() {
    report(SDKExtendsReportEvent::friend_rebate_record_click);
    QZFriendRebateRecordModel::Instance().Show(nullptr);
}

void QZFriendRebateView::CloseBtnOnClick() {
    PlayerInfo::scoreSyncListener.remove(m_balanceListener);
    // Clearing the id means that OnDestroy, which follows from Destroy, passes 0 and not an id
    // that was already removed.
    m_balanceListener = 0;
    Destroy();
    ReportEvent_pageQuitClick();
}

// ---- leaderboard ----

void QZFriendRebateRankView::Awake() {
    engine::Ref<QZFriendRebateRankView> self(this);
    if (auto* b = closeBtn.get())
        b->onClick.AddListener([self] {
            if (QZFriendRebateRankView* v = self.get()) v->CloseView();
        });
    QZFriendRebateRankModel& model = QZFriendRebateRankModel::Instance();
    // The view works on its own copy, since Update appends later pages to inviteInfo and the
    // model's rows should stay as they were fetched.
    if (const auto* rows = model.Data()) inviteInfo = *rows;
    pageSize = model.pageSize;
    // count is the size of the newest page, not of the whole list; Page uses it to draw just that
    // page's rows.
    count = static_cast<int>(inviteInfo.size());
    SDKExtendsReport::TrackInvitePageShow();
    // Starts the one-second spacing at opening, so a list already at its bottom does not ask for
    // more straight away.
    lastTimer = engine().time().realtimeSinceStartup;
    setChildText(gameObject(), "Root/Bg0/TitleBg/Title", textOf("Leaderbaoard"));
    setChildText(gameObject(), "Root/Bg1/Rank", textOf("Ranking"));
    setChildText(gameObject(), "Root/Bg1/AdsTotal", textOf("Total number of ads"));
    pageIndex = 1;
    Page();
}

void QZFriendRebateRankView::Start() { report("ad_leaderboard_page_show"); }

// Adds rows for the page at pageIndex, whose entries must already be in inviteInfo. With 20 a
// page, page 2 covers indexes 20 to 39 and names its rows item21 to item40; the bounds test ends
// the loop early when fewer entries exist.
void QZFriendRebateRankView::Page() {
    for (int i = 0; i < count; ++i) {
        const int k = i + pageSize * (pageIndex - 1);
        if (k < 0 || k >= static_cast<int>(inviteInfo.size())) break;
        engine::GameObject* row = addRow(item.get(), itemParent.get());
        if (!row) return;
        row->transform().setLocalScale({1, 1, 1});
        row->setName("item" + std::to_string(k + 1));
        SetData(*row, k);
    }
}

// index counts from 0 over the whole list. Indexes 0 to 2 show one trophy each and hide the
// number; index 3 shows the number 4. The other trophies are switched off explicitly, as a copied
// row may have them on.
void QZFriendRebateRankView::SetData(engine::GameObject& row, int index) {
    static constexpr const char* kTrophies[] = {"Trophy1", "Trophy2", "Trophy3"};
    for (int t = 0; t < 3; ++t) setChildActive(row, kTrophies[t], index == t);
    setChildActive(row, "Index", index >= 3);
    if (index >= 3) setChildText(row, "Index", std::to_string(index + 1));
    if (index < 0 || index >= static_cast<int>(inviteInfo.size())) return;
    setChildText(row, "UseId", inviteInfo[static_cast<std::size_t>(index)].userId);
    setChildText(row, "AdsCount", std::to_string(inviteInfo[static_cast<std::size_t>(index)].num));
}

std::vector<engine::GameObject*> QZFriendRebateRankView::Rows() const { return madeRows(itemParent.get()); }

void QZFriendRebateRankView::Update() {
    const double now = engine().time().realtimeSinceStartup;
    auto* view = scroll.get();
    // The limit is tested before asking, not after, so full pages of 20 give 20, 40 and then 60
    // rows before it stops. A total below one page means the first page was already short, and
    // nothing more is asked for.
    if (static_cast<int>(inviteInfo.size()) >= kMaxRows || static_cast<int>(inviteInfo.size()) < pageSize) return;
    // At its bottom: the position the scroll watcher takes for one (a float
    // scrolled to 0 lands a hair above it).
    if (pageLoading || !view || view->verticalNormalizedPosition() >= QZScrollRectControl::kBottom ||
        now - lastTimer <= 1)
        return;
    lastTimer = now;
    // Set before the request goes out and cleared by both handlers, so that Update, which runs
    // every frame, has one page request open at a time.
    pageLoading = true;
    ++pageIndex;
    const int asked = pageIndex;
    engine::Ref<QZFriendRebateRankView> self(this);
    ZOZIVExtends::ShowLoading();
    invitationGet(
        QZFriendRebateRankModel::kPath, pageQuery(asked, pageSize),
        [self](const ServerReply& reply) {
            ZOZIVExtends::HideLoading();
            QZFriendRebateRankView* v = self.get();
            if (!v) return;
            // Cleared ahead of the early returns below; a refusal or unreadable rows would
            // otherwise end paging for as long as the view is open.
            v->pageLoading = false;
            if (!reply.ok()) return logRefusal(kRankLabel, reply.msg);
            auto rows = readRankRows(reply.data);
            if (!rows) return logRefusal(kRankLabel, rows.error());
            v->count = static_cast<int>(rows->size());
            if (rows->empty()) {
                engine::Log::error("friend rebate leaderboard: page " + std::to_string(v->pageIndex) + " is empty");
                return;
            }
            const std::size_t before = v->inviteInfo.size();
            // The rows are appended before Page runs, because Page looks them up in inviteInfo by
            // their position in the whole list.
            v->inviteInfo.insert(v->inviteInfo.end(), rows->begin(), rows->end());
            if (v->inviteInfo.size() > before) v->Page();
        },
        [self](const std::string& error) {
            ZOZIVExtends::HideLoading();
            if (QZFriendRebateRankView* v = self.get()) v->pageLoading = false;
            logRefusal(kRankLabel, error);
        });
}

void QZFriendRebateRankView::CloseView() {
    // A locked view ignores the close button altogether, so no quit event is reported either.
    if (isLockView) return;
    Destroy();
    ReportEvent_pageQuitClick();
}

// ---- coin record ----

void QZFriendRebateRecordView::Start() {
    if (const FriendRebateRecords* data = QZFriendRebateRecordModel::Instance().Data()) info = *data;
    engine::Ref<QZFriendRebateRecordView> self(this);
    if (auto* b = close.get())
        b->onClick.AddListener([self] {
            if (QZFriendRebateRecordView* v = self.get()) v->OnClose();
        });
    report(SDKExtendsReportEvent::friend_rebate_record_show);
    if (auto* control = ScrollRectControl.get())
        control->OnBottom = [self] {
            if (QZFriendRebateRecordView* v = self.get()) v->SetNextPage();
        };
    RefreshView();
}

void QZFriendRebateRecordView::RefreshView() {
    // Clearing first lets this be called again without doubling the rows; a record without a list
    // shows none.
    clearRowsButFirst(RecordItemContent.get());
    if (info.coinRecordList)
        for (const auto& r : *info.coinRecordList) AddFriendItem(r);
}

void QZFriendRebateRecordView::AddFriendItem(const FriendRebateRecord& record) {
    engine::GameObject* row = addRow(RecordItem.get(), RecordItemContent.get());
    if (!row) return;
    setChildText(*row, "Time", record.ctime);
    setChildText(*row, "Count", "+" + amountText(record.changeCoin));
    // Two labels cover every record: kFriendAd reads as friends ads, and any other operate value
    // reads as friend invited.
    setChildText(*row, "Type", record.operate == QZFriendRebateModel::kFriendAd ? "friends ads" : "friend invited");
}

std::vector<engine::GameObject*> QZFriendRebateRecordView::Rows() const { return madeRows(RecordItemContent.get()); }

// Works as on the main page: page 1 came with the opening request, so the first scroll to the
// bottom asks for page 2, and new rows are added after the existing ones.
void QZFriendRebateRecordView::SetNextPage() {
    if (!hasNextPage) {
        engine::Log::info("friend rebate record: no more records to load");
        return;
    }
    engine::Ref<QZFriendRebateRecordView> self(this);
    QZFriendRebateRecordModel::Instance().ReqPage(
        friendsPage,
        [self](const FriendRebateRecords& page) {
            QZFriendRebateRecordView* v = self.get();
            if (v && takeNextPage(page.coinRecordList, v->hasNextPage, v->friendsPage))
                for (const auto& r : *page.coinRecordList) v->AddFriendItem(r);
        },
        {});
}

void QZFriendRebateRecordView::OnClose() {
    if (!isLockView) Destroy();
}

// ---- rules ----

void QZFriendRebateRuleView::Start() {
    engine::Ref<QZFriendRebateRuleView> self(this);
    if (auto* b = close.get())
        b->onClick.AddListener([self] {
            if (QZFriendRebateRuleView* v = self.get()) v->OnClose();
        });
    // The rules model fetches nothing, so the number of ads needed comes from the main page's last
    // record, with 0 standing in when there is none. It is filled into the third rule; the other
    // texts are shown as translated.
    const FriendRebate* data = QZFriendRebateModel::Instance().Data();
    const std::string needAds = std::to_string(data ? data->needAdNum : 0);
    if (auto* t = des0.get()) t->setText(textOf("ActivityRule1"));
    if (auto* t = des1.get()) t->setText(textOf("ActivityRule2"));
    if (auto* t = des2.get()) t->setText(formatText(textOf("ActivityRule3"), {needAds}));
    if (auto* t = des3.get()) t->setText(textOf("ActivityRule4"));
    if (auto* t = des4.get()) t->setText(textOf("ActivityRule5"));
    if (auto* t = des5.get()) t->setText(textOf("ActivityRule6"));
}

void QZFriendRebateRuleView::OnClose() {
    if (!isLockView) Destroy();
}

}  // namespace catmerge
